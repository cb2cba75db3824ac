# SPDX-License-Identifier: MIT
# Every source, build and script file of the project names its licence in an
# SPDX line near its top, so that a file copied out of the tree still says
# under which terms it may be used.
#   cmake -DROOT=<source tree> -P check_licence_lines.cmake
set(folders KVRNimage cli tests bench fuzz tools examples cmake .ci)
set(patterns *.cpp *.h *.c *.cmake *.sh *.py *.bash CMakeLists.txt run)
set(files "${ROOT}/CMakeLists.txt")
foreach(folder IN LISTS folders)
  foreach(pattern IN LISTS patterns)
    file(GLOB_RECURSE found "${ROOT}/${folder}/${pattern}")
    list(APPEND files ${found})
  endforeach()
endforeach()
list(FILTER files EXCLUDE REGEX "/corpus/")
set(missing "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" head LIMIT_COUNT 3)
  if(NOT head MATCHES "SPDX-License-Identifier: MIT")
    file(RELATIVE_PATH name "${ROOT}" "${file}")
    list(APPEND missing "${name}")
  endif()
endforeach()
list(LENGTH files total)
if(missing)
  list(JOIN missing "\n  " listed)
  message(FATAL_ERROR "no SPDX licence line in the first three lines of:\n  ${listed}")
endif()
message(STATUS "${total} files name their licence")
