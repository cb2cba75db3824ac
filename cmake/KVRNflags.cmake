# SPDX-License-Identifier: MIT
# Compiler flags shared by every target of the project.
#
# Results must be the same bits on every build, so floating point is never
# contracted into fused multiply-adds and never computed on the x87 stack:
# float code in a 32-bit x86 build uses SSE2 scalar arithmetic instead
# (KVRN_FLOAT_FLAGS, applied to the folders that do float work).

add_compile_options(-Wall -Wextra -ffp-contract=off)

set(KVRN_X86_32 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|X86)$" OR
   (CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4))
  set(KVRN_X86_32 ON)
endif()

if(KVRN_X86_32)
  # The float code names its processor, the compilers' usual one for 32-bit
  # x86 (i686, generic tuning) with SSE2, so that it stays the same where the
  # rest of a build is compiled for an older processor (the 32-bit DLL).
  set(KVRN_FLOAT_FLAGS -march=i686 -mtune=generic -msse2 -mfpmath=sse)
  # The plain kernels run on every processor of the platform, so they are
  # compiled for the first one (no CMOV, no MMX, no SSE), as is all other
  # code of the 32-bit DLL that asks for nothing else (cmake/KVRNwindows.cmake);
  # the MMX kernels add MMX to that and are the only code that may use it.
  set(KVRN_BASE_FLAGS -march=pentium)
  set(KVRN_MMX_FLAGS -march=pentium-mmx)
else()
  set(KVRN_FLOAT_FLAGS "")
  set(KVRN_BASE_FLAGS "")
  set(KVRN_MMX_FLAGS "")
endif()

# KVRN_SANITIZE=address,undefined (or thread, ...) builds everything with
# those sanitizers; any finding stops the program, so a test cannot pass past
# one. Used by tools/sanitize.sh in build directories of their own.
set(KVRN_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize takes them")
if(KVRN_SANITIZE)
  add_compile_options(-fsanitize=${KVRN_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${KVRN_SANITIZE})
endif()

# The instruction-set level of the vector code (KVRN_LEVEL, KVRN_SIMD_FLAGS).
include(${CMAKE_CURRENT_LIST_DIR}/KVRNlevels.cmake)
