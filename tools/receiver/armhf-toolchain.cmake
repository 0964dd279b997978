# Cross-building the modules for 32-bit ARM (hard-float, as the receivers run) with Debian's
# arm-linux-gnueabihf-g++. Python is found through the variables the build script passes
# (Python3_EXECUTABLE: the target's interpreter; ZEL_PYTHON_INCLUDE_DIR: its headers alone).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# Programs (the build tools) are this machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
