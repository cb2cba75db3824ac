# SPDX-License-Identifier: MIT
# Cross build of the 32-bit Windows DLL with Debian's MinGW-w64 compilers:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake
# Programs built for the target (tests, examples) run under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KVRN_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
