# SPDX-License-Identifier: MIT
# cmake -DSOURCE=<source tree> -DBUILD=<build folder> -DWORK=<another folder>
#       -DTOOLCHAIN=<toolchain file> -DBUILD_TYPE=<type> -DLEVEL=<level>
#       -P check_reproducible.cmake
# Builds the DLL again in another folder, with the same settings, and checks
# that the DLL, its debug file and both import libraries are the same bytes
# as the build's: what two builds of the kit give does not depend on where
# they ran or when.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}
  -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DKVRN_LEVEL=${LEVEL}
  -DKVRN_BUILD_TESTS=OFF -DKVRN_BUILD_BENCHMARKS=OFF -DKVRN_BUILD_TOOL=OFF
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target KVRNimage --parallel 4
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

set(differing "")
foreach(file KVRNimage.dll KVRNimage.dll.debug KVRNimage.lib libKVRNimage.dll.a)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    ${BUILD}/KVRNimage/${file} ${WORK}/KVRNimage/${file} RESULT_VARIABLE different)
  if(different)
    string(APPEND differing " ${file}")
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "two builds of the same sources differ in:${differing}")
endif()
file(REMOVE_RECURSE ${WORK})
