# SPDX-License-Identifier: MIT
# cmake -DCOMMANDS=compile_commands.json -DOBJECTS=<object>|<object>|... -DNM=nm
#       -DWORK=<folder> -P check_inline_code.cmake
# Checks that no inline code of the library's own is shared between its code
# of different instruction sets. Each object of the library is compiled for
# one instruction set (the 32-bit DLL's base code for the first x86
# processor, the MMX kernels with MMX, the float code with SSE2); an inline
# function or template that objects of two of them define is one symbol, and
# the linker keeps one copy for both, perhaps the newer processor's where the
# older one runs. The library's headers give each instruction set's inline
# code a namespace of its own (KVRNimage/simd/target_namespace.h), so no such
# symbol may remain.
#
# The objects are grouped by the compiler's target: two objects are of one
# instruction set when their flags give the compiler the same predefined
# macros. Their symbols are compared twice: as built, and compiled again
# without optimisation (-O0), where every inline function that an object
# calls is a symbol of its own, whatever the optimiser would have inlined.
#
# Tolerated, since no namespace of the library's can hold them: the standard
# library's inline code (std::, its internals in __gnu_cxx:: and __pstl::,
# placement new and delete), which the instruction check of the
# DLL (check_instructions.cmake) follows instead. Nothing else: the Windows
# headers' inline functions would be the platform's, but the library calls
# none of them, so none appears even without optimisation.
cmake_minimum_required(VERSION 3.25)

set(tolerated
  # std::..., and its abbreviations for std::allocator, std::basic_string and the streams
  "^_?_ZN?K?S[tabsiod]"
  "^_?_ZN?K?9__gnu_cxx"
  "^_?_ZN?K?6__pstl"
  # operator new(size_t, void*), operator new[](size_t, void*), and the deletes
  "^_?_Zn[wa][jmy]Pv$"
  "^_?_Zd[la]PvS_$"
  # std::__is_constant_evaluated(), which the 64-bit <windows.h> declares
  # inside extern "C" (its intrinsics headers include <cstdlib> there), so
  # that it has a C name
  "^__is_constant_evaluated$")

file(READ ${COMMANDS} commands)
string(JSON entries LENGTH "${commands}")
string(REPLACE "|" ";" objects "${OBJECTS}")
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/empty.cpp "")

# Each object of the library: its compile command, its group (a digest of the
# compiler's predefined macros under its flags) and its unoptimised copy.
set(built "")
set(unoptimised "")
set(groups "")
set(index 0)
math(EXPR last "${entries} - 1")
foreach(entry RANGE ${last})
  string(JSON directory GET "${commands}" ${entry} directory)
  string(JSON command GET "${commands}" ${entry} command)
  string(JSON source GET "${commands}" ${entry} file)
  separate_arguments(arguments UNIX_COMMAND "${command}")
  list(FIND arguments "-o" at)
  if(at LESS 0)
    continue()
  endif()
  math(EXPR at_object "${at} + 1")
  list(GET arguments ${at_object} object)
  cmake_path(ABSOLUTE_PATH object BASE_DIRECTORY ${directory} NORMALIZE)
  if(NOT object IN_LIST objects)
    continue()
  endif()
  list(REMOVE_AT arguments ${at_object})
  list(REMOVE_AT arguments ${at})
  list(REMOVE_ITEM arguments -c ${source})

  execute_process(COMMAND ${arguments} -dM -E -x c++ ${WORK}/empty.cpp
    WORKING_DIRECTORY ${directory} OUTPUT_VARIABLE macros COMMAND_ERROR_IS_FATAL ANY)
  string(SHA1 group "${macros}")
  string(SUBSTRING ${group} 0 12 group)
  # The flags that name the target, for the report.
  set(target_flags "")
  foreach(argument IN LISTS arguments)
    if(argument MATCHES "^-(march|m(no-)?(mmx|sse|avx|fpu|80387))")
      list(APPEND target_flags ${argument})
    endif()
  endforeach()
  list(JOIN target_flags " " target_flags)
  set(flags_${group} "${target_flags}")
  list(APPEND groups ${group})

  set(copy ${WORK}/${index}.o)
  execute_process(COMMAND ${arguments} -O0 -c ${source} -o ${copy}
    WORKING_DIRECTORY ${directory} COMMAND_ERROR_IS_FATAL ANY)
  cmake_path(GET object FILENAME name)
  set(name_${index} ${name})
  list(APPEND built "${group}|${object}|${index}")
  list(APPEND unoptimised "${group}|${copy}|${index}")
  math(EXPR index "${index} + 1")
endforeach()

list(LENGTH objects wanted)
if(NOT index EQUAL wanted)
  message(FATAL_ERROR "${COMMANDS} has the commands of ${index} of the ${wanted} objects")
endif()
list(REMOVE_DUPLICATES groups)
list(LENGTH groups group_count)
if(group_count LESS 2)
  message(FATAL_ERROR "the objects are of one instruction set: nothing to compare")
endif()

# The symbols that objects of more than one group define, not tolerated.
function(shared_symbols objects out)
  set(symbols "")
  foreach(item IN LISTS objects)
    string(REPLACE "|" ";" item "${item}")
    list(GET item 0 group)
    list(GET item 1 object)
    list(GET item 2 index)
    execute_process(COMMAND ${NM} -g --defined-only ${object}
      OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[^\n]+" lines "${listing}")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^.* " "" symbol "${line}")
      string(MAKE_C_IDENTIFIER "${symbol}" id)
      if(NOT DEFINED groups_${id})
        list(APPEND symbols ${symbol})
        set(groups_${id} "")
        set(where_${id} "")
      endif()
      list(APPEND groups_${id} ${group})
      list(APPEND where_${id} "${name_${index}} [${flags_${group}}]")
    endforeach()
  endforeach()
  set(report "")
  foreach(symbol IN LISTS symbols)
    string(MAKE_C_IDENTIFIER "${symbol}" id)
    set(in_groups ${groups_${id}})
    list(REMOVE_DUPLICATES in_groups)
    list(LENGTH in_groups count)
    if(count LESS 2)
      continue()
    endif()
    set(ok OFF)
    foreach(pattern IN LISTS tolerated)
      if(symbol MATCHES "${pattern}")
        set(ok ON)
      endif()
    endforeach()
    if(NOT ok)
      list(REMOVE_DUPLICATES where_${id})
      list(JOIN where_${id} ", " where)
      string(APPEND report "    ${symbol} (${where})\n")
    endif()
  endforeach()
  set(${out} "${report}" PARENT_SCOPE)
endfunction()

shared_symbols("${built}" shared_built)
shared_symbols("${unoptimised}" shared_unoptimised)
if(shared_built OR shared_unoptimised)
  message(FATAL_ERROR "Inline code shared between instruction sets, the objects that "
    "define it, and their target flags:\n  as built:\n${shared_built}"
    "  compiled with -O0:\n${shared_unoptimised}")
endif()
message(STATUS "${index} objects of ${group_count} instruction sets share no inline code of the library's")
