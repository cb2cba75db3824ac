# SPDX-License-Identifier: MIT
# Writes a help2man include file with a COMMANDS section, each subcommand's
# own --help, verbatim, so that the manual page shows every option, and a
# SEE ALSO section.
#   cmake -DKVRN=<kvrn> -DCOMMANDS=fill,mask,... -DOUTPUT=<file> -P manual_commands.cmake
string(REPLACE "," ";" commands "${COMMANDS}")
set(text "[COMMANDS]\n")
foreach(command IN LISTS commands)
  execute_process(COMMAND ${KVRN} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "kvrn ${command} --help failed")
  endif()
  # roff: a backslash is written \e, and a line may not start with . or '.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS ${command}\n.nf\n${help}.fi\n")
endforeach()
string(APPEND text "[SEE ALSO]
.B kvrn
.I COMMAND
.B \\-\\-help
for the options of one command.
The library's reference is in the documentation comments of its headers,
.IR /usr/include/KVRNimage/ ,
in the package libkvrnimage-dev.
")
file(WRITE ${OUTPUT} "${text}")
