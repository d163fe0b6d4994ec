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
# programs run during the build are Linux ones. The sysroot is the folder
# above the one where the compiler finds Windows' own libraries.
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libkernel32.a
                OUTPUT_VARIABLE thok_kernel32 OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE thok_found)
if(NOT thok_found EQUAL 0 OR NOT IS_ABSOLUTE "${thok_kernel32}")
    message(FATAL_ERROR "${CMAKE_C_COMPILER} finds no Windows libraries")
endif()
file(REAL_PATH "${thok_kernel32}" thok_kernel32)
cmake_path(GET thok_kernel32 PARENT_PATH thok_sysroot)
cmake_path(GET thok_sysroot PARENT_PATH thok_sysroot)
list(APPEND CMAKE_FIND_ROOT_PATH ${thok_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Built twice from the same source, anywhere, the executables and libraries
# are the same bytes: no time of linking in their headers, and no folder of
# the build in what the compiler writes.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")
endforeach()
set(thok_prefix_maps "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
set(CMAKE_C_FLAGS_INIT "${thok_prefix_maps}")
set(CMAKE_CXX_FLAGS_INIT "${thok_prefix_maps}")
