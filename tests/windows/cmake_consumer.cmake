# SPDX-License-Identifier: MIT
# cmake -DTOOLCHAIN=msvc|mingw -DPREFIX=<installed tree> -DWORK=<folder>
#       -DBITS=32|64 -DMINGW_ROOT=/usr/<mingw prefix> -DSOURCE=link_host.cpp
#       -DCOMPILER=<clang-cl> -DLINKER=<lld-link> -DMINGW_TOOLCHAIN=<toolchain file>
#       -DEMULATOR=wine -P cmake_consumer.cmake
# Configures and builds the project cmake_consumer/ against the installed
# kit's CMake package, as a Windows developer's project would: with clang-cl
# and lld-link for the platform's usual ABI (standing in for Visual Studio;
# MinGW's headers and import libraries are the only ones at hand, and there
# is no C runtime, so CMake's checks build static libraries only), or with
# MinGW. Then runs the program beside the installed DLL.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${PREFIX}/bin/KVRNimage.dll DESTINATION ${WORK}/build)
set(arguments -S ${CMAKE_CURRENT_LIST_DIR}/cmake_consumer -B ${WORK}/build
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${PREFIX} -DKVRN_HOST_SOURCE=${SOURCE})

if(TOOLCHAIN STREQUAL "msvc")
  if(BITS EQUAL 32)
    set(processor x86)
    set(target "--target=i686-pc-windows-msvc -D_X86_")
    set(machine x86)
  else()
    set(processor AMD64)
    set(target "--target=x86_64-pc-windows-msvc")
    set(machine x64)
  endif()
  # MinGW's Windows headers, told to take their GCC paths, which clang
  # understands.
  file(WRITE ${WORK}/clang-cl.cmake "set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${COMPILER})
set(CMAKE_CXX_COMPILER ${COMPILER})
set(CMAKE_LINKER ${LINKER})
set(CMAKE_C_FLAGS_INIT \"${target} /clang:-fgnuc-version=12 -imsvc ${MINGW_ROOT}/include\")
set(CMAKE_CXX_FLAGS_INIT \"\${CMAKE_C_FLAGS_INIT}\")
set(CMAKE_EXE_LINKER_FLAGS_INIT \"/machine:${machine} /MANIFEST:NO\")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
")
  list(APPEND arguments -DCMAKE_TOOLCHAIN_FILE=${WORK}/clang-cl.cmake
    -DCMAKE_CXX_STANDARD_LIBRARIES=
    "-DKVRN_SYSTEM_LIBRARIES=${MINGW_ROOT}/lib/libkernel32.a\;${MINGW_ROOT}/lib/libgdi32.a")
elseif(TOOLCHAIN STREQUAL "mingw")
  # The cross toolchain file looks for packages under MinGW's root only.
  list(APPEND arguments -DCMAKE_TOOLCHAIN_FILE=${MINGW_TOOLCHAIN}
    -DKVRNimage_DIR=${PREFIX}/lib/cmake/KVRNimage
    "-DKVRN_SYSTEM_LIBRARIES=kernel32\;gdi32\;gcc")
else()
  message(FATAL_ERROR "TOOLCHAIN is msvc or mingw, not '${TOOLCHAIN}'")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} ${arguments} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${EMULATOR} ${WORK}/build/link_host.exe WORKING_DIRECTORY ${WORK}/build
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
message("${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "link_host.exe built by CMake (${TOOLCHAIN}) failed (${result}):\n${errors}")
endif()
