# SPDX-License-Identifier: MIT
# cmake -DOBJDUMP=objdump -DDLL=KVRNimage.dll -DLIST=exported-names.txt -P check_exports.cmake
# Checks the DLL that hosts load:
# - it exports exactly the decorated names of LIST (one a line, generated
#   from KVRNimage/frame/exports.txt), and nothing else;
# - it imports from the system's own DLLs only.
# That each name is the one a host's compiler gives the function is shown by
# the hosts that link the DLL through its import libraries (link_host.cmake).
cmake_minimum_required(VERSION 3.25)

set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

function(compare what expected actual)
  set(absent "${expected}")
  list(REMOVE_ITEM absent ${actual})
  set(extra "${actual}")
  list(REMOVE_ITEM extra ${expected})
  list(LENGTH expected expected_count)
  list(LENGTH actual actual_count)
  if(absent OR extra OR NOT expected_count EQUAL actual_count)
    string(REPLACE ";" " " absent "${absent}")
    string(REPLACE ";" " " extra "${extra}")
    set(failures "${failures}  ${what}: ${actual_count} names, ${expected_count} expected; absent: ${absent}; extra: ${extra}\n"
        PARENT_SCOPE)
  endif()
endfunction()

file(STRINGS ${LIST} wanted)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([^\n]+\n)*)" _ "${headers}")
# One "[ index] name" line per export; the brackets go before the text is
# made a list, where they would group its items.
string(REGEX REPLACE "[ \t]*\\[ *[0-9]+\\] ([^\n]+)\n" "\\1;" exported "${CMAKE_MATCH_1}")
string(REGEX REPLACE ";$" "" exported "${exported}")
compare("export table of ${DLL}" "${wanted}" "${exported}")

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
list(TRANSFORM imports REPLACE "^DLL Name: " "")
foreach(import IN LISTS imports)
  string(TOUPPER "${import}" import)
  if(NOT import MATCHES "^(KERNEL32|USER32|GDI32|MSVCRT)\\.DLL$")
    fail("${DLL} imports ${import}, which is not one of the system's DLLs")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "The DLL's exports are wrong:\n${failures}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exports as listed; imports: ${imports}")
