# SPDX-License-Identifier: MIT
# cmake -DOBJDUMP=objdump -DDLL=KVRNimage.dll -DVERSION=3.53 -DBITS=32|64 -P check_image.cmake
# (KVRNimage.dll.debug, the unstripped copy, beside it)
# Checks what loading the DLL can set going, and how it ships:
# - no TLS directory (no callback runs at load or at a thread's start), and
#   no constructor or destructor lists (DllMain is the entry point, without
#   the C runtime's start-up code, so nothing would run them);
# - no imports of thread, TLS, fiber or exception-handling functions (an
#   exception runtime registers handlers and pools at load);
# - the image version is the project's;
# - it is stripped, and a debug link names its debug file, KVRNimage.dll.debug;
#   its debug directory names its PDB, KVRNimage.pdb, by name alone;
# - it has a base-relocation directory, as an image marked movable should;
#   the 32-bit DLL is marked NO_SEH;
# - its time stamp is 0, for builds that do not depend on when they ran.
cmake_minimum_required(VERSION 3.25)

set(failures "")
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${OBJDUMP} -h ${DLL} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)

if(NOT headers MATCHES "Entry 9 0+ 0+ Thread Storage Directory")
  string(APPEND failures "  it has a TLS directory\n")
endif()

if(sections MATCHES "\n +[0-9]+ +\\.(CRT|tls) ")
  string(APPEND failures "  it has the C runtime's start-up or TLS sections\n")
endif()
# The linker merges constructor lists into the code; the unstripped copy
# still names each object's contribution.
execute_process(COMMAND ${OBJDUMP} -t ${DLL}.debug OUTPUT_VARIABLE debug_symbols
  COMMAND_ERROR_IS_FATAL ANY)
if(debug_symbols MATCHES " \\.[cd]tors[.0-9]*\n")
  string(APPEND failures "  it has constructors or destructors, which nothing would run\n")
endif()

# Import lines: "<hint address> <ordinal> <name>" below each "DLL Name:".
string(REGEX MATCHALL "\n\t[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z0-9_]+" imported "${headers}")
list(TRANSFORM imported REPLACE "^\n\t[0-9a-f]+[ \t]+[0-9]+[ \t]+" "")
foreach(function IN LISTS imported)
  if(function MATCHES "Tls|Fls|Thread|Exception|Unwind|FunctionTable")
    string(APPEND failures "  it imports ${function}\n")
  endif()
endforeach()
if(NOT imported)
  string(APPEND failures "  no imports found in the headers\n")
endif()

string(REPLACE "." ";" version "${VERSION}")
list(GET version 0 major)
list(GET version 1 minor)
if(NOT headers MATCHES "MajorImageVersion\t${major}\n" OR NOT headers MATCHES "MinorImageVersion\t${minor}\n")
  string(APPEND failures "  its image version is not ${major}.${minor}\n")
endif()

if(sections MATCHES "\\.debug_")
  string(APPEND failures "  it carries debug sections\n")
endif()
execute_process(COMMAND ${OBJDUMP} -t ${DLL} OUTPUT_VARIABLE symbols ERROR_QUIET)
if(symbols MATCHES "\n\\[ *[0-9]+\\]")
  string(APPEND failures "  it carries a symbol table\n")
endif()
execute_process(COMMAND ${OBJDUMP} -s -j .gnu_debuglink ${DLL}
  OUTPUT_VARIABLE link RESULT_VARIABLE no_link ERROR_QUIET)
# The section's dump shows the file name in its text column.
if(no_link OR NOT link MATCHES "KVRNimage\\.dll\\.de")
  string(APPEND failures "  no debug link to KVRNimage.dll.debug\n")
endif()

if(NOT headers MATCHES "\\(format RSDS signature [0-9a-f]+ age 1 pdb KVRNimage\\.pdb\\)")
  string(APPEND failures "  its debug directory names no KVRNimage.pdb\n")
endif()
if(NOT headers MATCHES "Entry 5 0*[1-9a-f][0-9a-f]* 0*[1-9a-f][0-9a-f]* Base Relocation Directory")
  string(APPEND failures "  it has no base-relocation directory\n")
endif()
if(BITS EQUAL 32 AND NOT headers MATCHES "DllCharacteristics[^\n]*\n([\t ]+[A-Z_]+\n)*[\t ]+NO_SEH\n")
  string(APPEND failures "  it is not marked NO_SEH\n")
endif()
if(NOT headers MATCHES "\nTime/Date\t+Thu Jan  1 00:00:00 1970\n")
  string(APPEND failures "  its time stamp is not 0\n")
endif()

if(failures)
  message(FATAL_ERROR "The DLL as shipped:\n${failures}")
endif()
list(LENGTH imported count)
message(STATUS "no TLS directory, ${count} imports and none for threads or exceptions, "
               "image version ${major}.${minor}, stripped with a debug link and a PDB, "
               "base relocations, time stamp 0")
