# Cross-building the modules for 32-bit little-endian MIPS (Debian's mipsel: MIPS32 release 2,
# hard-float o32) with Debian's mipsel-linux-gnu-g++. Python is found through the variables the
# build script passes (Python3_EXECUTABLE: the target's interpreter; ZEL_PYTHON_INCLUDE_DIR: its
# headers alone).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(CMAKE_C_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mipsel-linux-gnu-g++)
# Programs (the build tools) are this machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
