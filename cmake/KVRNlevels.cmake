# SPDX-License-Identifier: MIT
# Instruction-set levels of the x86-64 library.
#
# The library never asks the processor what it can do: each build is compiled
# for one level, and on Linux the system's loader chooses among builds. glibc
# (2.33 and later) looks in lib/glibc-hwcaps/x86-64-v4/ and x86-64-v3/ before
# the library folder itself and takes the first build the processor can run,
# so the baseline goes into the library folder and the others beside it, each
# with the same SONAME and the same exports, computing the same bits.
#
#   KVRN_LEVEL       the level of this build's library, tests and benchmarks:
#                    baseline (-march=x86-64, SSE2), x86-64-v3 (AVX2, FMA,
#                    BMI2, ...) or x86-64-v4 (AVX-512 F, BW, DQ, VL); or
#                    scalar, on any architecture: no vector path at all
#                    (KVRN_NO_SIMD, the switch in simd/path.h), the plain rows
#                    a port to another processor starts from, giving the same
#                    bits. The loader never chooses it.
#   KVRN_ALL_LEVELS  also build the shared library at the other levels, for
#                    install (on by default in a top-level x86-64 Linux build
#                    at the baseline that neither sanitizes nor fuzzes).
#
# The level's flags go on the vector code only, through KVRN_SIMD_FLAGS. It
# is a generator expression that reads the property KVRN_SIMD_FLAGS of the
# target being compiled, so the same source, with the same source
# properties, compiles at a different level in each of the libraries; a
# target without the property (a test that must see the build's level, say)
# gets KVRN_LEVEL's flags.

include(GNUInstallDirs)

# The levels the loader chooses among.
set(KVRN_LEVELS baseline x86-64-v3 x86-64-v4)
set(KVRN_LEVEL baseline CACHE STRING "Instruction-set level of the build: ${KVRN_LEVELS} scalar")
set_property(CACHE KVRN_LEVEL PROPERTY STRINGS ${KVRN_LEVELS} scalar)
if(NOT KVRN_LEVEL IN_LIST KVRN_LEVELS AND NOT KVRN_LEVEL STREQUAL "scalar")
  message(FATAL_ERROR "KVRN_LEVEL is ${KVRN_LEVEL}; it must be one of: ${KVRN_LEVELS} scalar")
endif()

set(KVRN_X86_64 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KVRN_X86_64 ON)
endif()
if(NOT KVRN_X86_64 AND NOT KVRN_LEVEL MATCHES "^(baseline|scalar)$")
  message(FATAL_ERROR "KVRN_LEVEL=${KVRN_LEVEL} needs an x86-64 target")
endif()
# Everything of a scalar build sees the switch, the tests' expectations too.
if(KVRN_LEVEL STREQUAL "scalar")
  add_compile_definitions(KVRN_NO_SIMD)
endif()

set(kvrn_all_levels_default OFF)
if(PROJECT_IS_TOP_LEVEL AND KVRN_X86_64 AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
   AND KVRN_LEVEL STREQUAL "baseline" AND NOT KVRN_SANITIZE AND NOT KVRN_FUZZ)
  set(kvrn_all_levels_default ON)
endif()
option(KVRN_ALL_LEVELS "Also build the library at every other instruction-set level, installed to lib/glibc-hwcaps/"
       ${kvrn_all_levels_default})
if(KVRN_ALL_LEVELS AND NOT KVRN_X86_64)
  message(FATAL_ERROR "KVRN_ALL_LEVELS needs an x86-64 target")
endif()

# The compiler flags of a level; a 32-bit or non-x86 build has none (its
# flags are KVRN_BASE_FLAGS and friends).
function(kvrn_level_flags level out)
  if(NOT KVRN_X86_64)
    set(${out} "" PARENT_SCOPE)
  elseif(level MATCHES "^(baseline|scalar)$")
    set(${out} -march=x86-64 PARENT_SCOPE)
  else()
    set(${out} -march=${level} PARENT_SCOPE)
  endif()
endfunction()

kvrn_level_flags(${KVRN_LEVEL} kvrn_build_level_flags)
set(KVRN_SIMD_FLAGS
    "$<IF:$<BOOL:$<TARGET_PROPERTY:KVRN_SIMD_FLAGS>>,$<TARGET_PROPERTY:KVRN_SIMD_FLAGS>,${kvrn_build_level_flags}>")
message(STATUS "KVRNimage: instruction-set level ${KVRN_LEVEL}")

# One library at `level`: the sources of KVRNimage_objects compiled again,
# in an object library made as that one is (kvrn_object_library), with the
# level's flags, made into the library as KVRNimage is
# (kvrn_add_library) and written to glibc-hwcaps/<level>/ of the build and
# install trees. The global property KVRN_LEVEL_LIBRARIES lists these targets.
function(kvrn_add_level_library level)
  string(MAKE_C_IDENTIFIER "${level}" id)
  set(objects KVRNimage_objects_${id})
  set(library KVRNimage_${id})
  get_target_property(sources KVRNimage_objects SOURCES)
  kvrn_object_library(${objects})
  target_sources(${objects} PRIVATE ${sources})
  kvrn_level_flags(${level} flags)
  set_property(TARGET ${objects} PROPERTY KVRN_SIMD_FLAGS ${flags})

  kvrn_add_library(${library} ${objects})
  set_property(TARGET ${library} PROPERTY LIBRARY_OUTPUT_DIRECTORY
               ${CMAKE_BINARY_DIR}/glibc-hwcaps/${level})
  set_property(GLOBAL APPEND PROPERTY KVRN_LEVEL_LIBRARIES ${library})
  if(KVRN_INSTALL)
    # The loader opens the library by its SONAME: no link name here. Part of
    # the runtime, as the baseline library is.
    install(TARGETS ${library}
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/glibc-hwcaps/${level}
            COMPONENT runtime NAMELINK_SKIP)
  endif()
endfunction()

# Gives KVRNimage_objects the flags of KVRN_LEVEL and, with KVRN_ALL_LEVELS,
# adds the library at every other level. Called once every source and
# property of KVRNimage_objects and KVRNimage is set.
function(kvrn_add_level_libraries)
  kvrn_level_flags(${KVRN_LEVEL} flags)
  set_property(TARGET KVRNimage_objects PROPERTY KVRN_SIMD_FLAGS ${flags})
  get_target_property(type KVRNimage TYPE)
  if(NOT KVRN_ALL_LEVELS OR NOT type STREQUAL "SHARED_LIBRARY")
    return()
  endif()
  if(NOT KVRN_LEVEL STREQUAL "baseline")
    message(FATAL_ERROR "KVRN_ALL_LEVELS needs KVRN_LEVEL=baseline: the baseline is the "
                        "library folder's build, the others go to glibc-hwcaps/")
  endif()
  foreach(level IN LISTS KVRN_LEVELS)
    if(NOT level STREQUAL "baseline")
      kvrn_add_level_library(${level})
    endif()
  endforeach()
endfunction()
