# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM Linux with Debian's cross compiler and the
# arm64 packages of Debian's multiarch (tools/aarch64-deps.sh):
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Programs built for the target run under qemu-user, which finds the arm64
# loader and libraries in the multiarch folders of the host.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# The root as qemu's prefix: the arm64 loader is then the multiarch one
# (libc6:arm64), of the same glibc build as the libc.so.6 and the other
# libraries it loads from the multiarch folders. glibc's loader and libc work
# only as one build, and the cross compiler's folder /usr/aarch64-linux-gnu
# has a loader of another: with it, programs that start threads hung, and
# the thread_local destructor of a library that dlclose had unmapped ran at
# exit. Given explicitly, since qemu's default prefix
# (/etc/qemu-binfmt/aarch64) may be set up to name another folder.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/)
# pkg-config reads the target's .pc files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
