# SPDX-License-Identifier: MIT
# Cross build of the 64-bit Windows DLL with Debian's MinGW-w64 compilers:
#   cmake -S . -B build-windows64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
# Programs built for the target (tests, examples) run under 64-bit Wine,
# which Debian's wine command starts for a 64-bit program.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(KVRN_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
