# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which C++ threads and Qt need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(thok_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${thok_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${thok_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${thok_mingw}-windres)

# Headers and libraries come from the MinGW sysroot only, never from Linux;
# programs run during the build are Linux ones.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${thok_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
