# SPDX-License-Identifier: MIT
# cmake -DTOOLCHAIN=msvc|mingw -DPREFIX=<installed tree> -DSOURCE=link_host.cpp
#       -DWORK=<folder> -DBITS=32|64 -DMINGW_ROOT=/usr/<mingw prefix>
#       -DCOMPILER=<clang++ or MinGW g++> -DLINKER=<lld-link> -DOBJDUMP=...
#       -DEMULATOR=wine [-DEXTRA=<compiler flags>] -P link_host.cmake
# Builds the host SOURCE as a Windows developer would, from the installed
# tree only: its header and, for the platform's usual ABI, KVRNimage.lib
# (compiled by clang, linked by lld-link), or for MinGW libKVRNimage.dll.a
# (MinGW g++). Checks that the program imports only KERNEL32, GDI32 and the
# DLL, then runs it beside the installed DLL.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${PREFIX}/bin/KVRNimage.dll DESTINATION ${WORK})
set(program ${WORK}/link_host.exe)
# No C runtime: the program has its own entry point and needs no exceptions.
set(flags -std=c++20 -O2 -fno-exceptions -fno-rtti -fno-builtin -I${PREFIX}/include ${EXTRA})

if(TOOLCHAIN STREQUAL "msvc")
  # The platform's usual ABI, with MinGW's Windows headers as the only ones
  # at hand: told to take their GCC paths, which clang understands, and on
  # 32-bit the architecture macro that they derive from GCC's own.
  if(BITS EQUAL 32)
    set(target --target=i686-pc-windows-msvc -D_X86_)
    set(machine -machine:x86 -safeseh:no)
  else()
    set(target --target=x86_64-pc-windows-msvc)
    set(machine -machine:x64)
  endif()
  execute_process(COMMAND ${COMPILER} ${target} -fgnuc-version=12 ${flags}
    -isystem ${MINGW_ROOT}/include -c ${SOURCE} -o ${WORK}/link_host.obj
    COMMAND_ERROR_IS_FATAL ANY)
  # MinGW's import libraries of the system DLLs carry no SEH tables, which
  # the 32-bit linker would otherwise ask of every object.
  execute_process(COMMAND ${LINKER} -nologo -nodefaultlib -subsystem:console ${machine}
    -out:${program} ${WORK}/link_host.obj ${PREFIX}/lib/KVRNimage.lib
    ${MINGW_ROOT}/lib/libkernel32.a ${MINGW_ROOT}/lib/libgdi32.a
    COMMAND_ERROR_IS_FATAL ANY)
elseif(TOOLCHAIN STREQUAL "mingw")
  execute_process(COMMAND ${COMPILER} ${flags} ${SOURCE} -nostdlib -o ${program}
    -L${PREFIX}/lib -lKVRNimage -lkernel32 -lgdi32 -lgcc
    COMMAND_ERROR_IS_FATAL ANY)
else()
  message(FATAL_ERROR "TOOLCHAIN is msvc or mingw, not '${TOOLCHAIN}'")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
list(TRANSFORM imports REPLACE "^DLL Name: " "")
list(TRANSFORM imports TOUPPER)
list(SORT imports)
if(NOT imports STREQUAL "GDI32.DLL;KERNEL32.DLL;KVRNIMAGE.DLL")
  message(FATAL_ERROR "${program} imports ${imports}, not just GDI32, KERNEL32 and KVRNimage")
endif()

execute_process(COMMAND ${EMULATOR} ${program} WORKING_DIRECTORY ${WORK}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
message("${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${program} failed (${result}):\n${errors}")
endif()
