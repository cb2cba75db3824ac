# SPDX-License-Identifier: MIT
# What the Windows cross builds share, with Debian's MinGW-w64 compilers;
# included by each architecture's toolchain file, which sets
# KVRN_MINGW_PREFIX and CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model, because the tests use std::thread and GCC 12's
# win32 model has none.
set(CMAKE_C_COMPILER ${KVRN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KVRN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KVRN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KVRN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime (libgcc, libstdc++, winpthread) is linked in, so the
# DLL and the programs need only the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
