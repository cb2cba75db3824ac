# cmake -DNM=nm -DLIBRARY=lib.a -DDEF=in.def -DOUT=out.def -P defined_exports.cmake
# Writes the module-definition file DEF without the exports whose function
# LIBRARY does not define, and names those left out.
execute_process(COMMAND ${NM} --defined-only --extern-only ${LIBRARY}
  OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
file(READ ${DEF} text)
string(REGEX MATCHALL "\n[ \t]*\"[^\"\n]+\"=[A-Za-z0-9_]+" exports "${text}")
set(kept "LIBRARY KVRNimage.dll\nEXPORTS")
set(missing "")
foreach(line IN LISTS exports)
  string(REGEX MATCH "=([A-Za-z0-9_]+)$" _ "${line}")
  # 32-bit Windows symbols carry a leading underscore.
  string(FIND "${symbols}" " T _${CMAKE_MATCH_1}\n" at)
  if(at EQUAL -1)
    set(symbol "${CMAKE_MATCH_1}")
    string(REGEX MATCH "^_Z([0-9]+)" prefix "${symbol}")
    string(LENGTH "${prefix}" skip)
    string(SUBSTRING "${symbol}" ${skip} ${CMAKE_MATCH_1} function)
    list(APPEND missing "${function}")
  else()
    string(APPEND kept "${line}")
  endif()
endforeach()
if(missing)
  list(LENGTH missing count)
  string(REPLACE ";" " " missing "${missing}")
  message(STATUS "Not in the library yet, so not exported (${count}): ${missing}")
endif()
file(WRITE ${OUT} "${kept}\n")
