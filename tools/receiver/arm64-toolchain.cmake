# Cross-building the modules for 64-bit ARM (a box with a 64-bit userland) with Debian's
# aarch64-linux-gnu-g++. Python is found through the variables the build script passes
# (Python3_EXECUTABLE: the target's interpreter; ZEL_PYTHON_INCLUDE_DIR: its headers alone).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Programs (the build tools) are this machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
