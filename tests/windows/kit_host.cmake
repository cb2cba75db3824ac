# SPDX-License-Identifier: MIT
# cmake -DCOMPILER=<MinGW gcc or g++> -DSOURCE=<host source> -DPREFIX=<installed tree>
#       -DWORK=<folder> -DFLAGS=<flags, separated by |> [-DLIBS=<libraries>]
#       -DEMULATOR=wine -P kit_host.cmake
# Builds a host program from the installed tree only (its headers, and its
# import libraries that LIBS names), warnings as errors, then runs it
# beside the installed DLL; the program checks what it draws.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${PREFIX}/bin/KVRNimage.dll DESTINATION ${WORK})
get_filename_component(name ${SOURCE} NAME_WE)
set(program ${WORK}/${name}.exe)
string(REPLACE "|" ";" FLAGS "${FLAGS}")
execute_process(COMMAND ${COMPILER} ${FLAGS} -Wall -Wextra -Werror -I${PREFIX}/include
  ${SOURCE} -o ${program} -static-libgcc -L${PREFIX}/lib ${LIBS} -lgdi32
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${EMULATOR} ${program} WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${program} (${FLAGS}) failed (${result}):\n${output}${errors}")
endif()
