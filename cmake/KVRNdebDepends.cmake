# SPDX-License-Identifier: MIT
# Read by cpack before it makes packages (CPACK_PROJECT_CONFIG_FILE of
# cmake/KVRNdeb.cmake), when the libraries are built. For the Debian
# packages: the runtime package's dependencies are the ones dpkg-shlibdeps
# finds for the library at every level, run in a folder holding the empty
# debian/control it asks for.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(STRINGS ${CPACK_KVRN_RUNTIME_LIBRARIES} kvrn_libraries)
execute_process(COMMAND dpkg-shlibdeps -O ${kvrn_libraries}
  WORKING_DIRECTORY ${CPACK_KVRN_SHLIBDEPS_DIR}
  OUTPUT_VARIABLE kvrn_shlibdeps ERROR_VARIABLE kvrn_shlibdeps_errors
  RESULT_VARIABLE kvrn_shlibdeps_result)
if(NOT kvrn_shlibdeps_result EQUAL 0 OR NOT kvrn_shlibdeps MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${kvrn_libraries}: ${kvrn_shlibdeps_errors}")
endif()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
