# SPDX-License-Identifier: MIT
# Install rules: the library, its headers, a CMake package configuration
# (find_package(KVRNimage) gives KVRNimage::KVRNimage), pkg-config files and
# the licence, all under the GNUInstallDirs paths. Components: runtime (the
# shared library, the licence), development (headers, the library's link
# name, the static library, the package files) and tool (kvrn).
#
# A prefix may hold the shared and the static library, from two builds: each
# installs its own targets file, and the configuration file picks one.
include(CMakePackageConfigHelpers)

set(KVRN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KVRNimage)
get_target_property(kvrn_library_type KVRNimage TYPE)
if(kvrn_library_type STREQUAL "SHARED_LIBRARY")
  set(kvrn_kind shared)
else()
  set(kvrn_kind static)
endif()

install(TARGETS KVRNimage EXPORT KVRNimage-${kvrn_kind}
  RUNTIME COMPONENT runtime
  LIBRARY COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE COMPONENT development
  FILE_SET HEADERS COMPONENT development
  FILE_SET generated_headers COMPONENT development)
install(EXPORT KVRNimage-${kvrn_kind}
  NAMESPACE KVRNimage::
  FILE KVRNimage-${kvrn_kind}-targets.cmake
  DESTINATION ${KVRN_CMAKE_DIR}
  COMPONENT development)

configure_package_config_file(cmake/KVRNimageConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KVRNimageConfig.cmake
  INSTALL_DESTINATION ${KVRN_CMAKE_DIR})
# Programs built for one major version keep working with every later minor
# version of it, as the shared library's SONAME says.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KVRNimageConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/KVRNimageConfig.cmake
  ${PROJECT_BINARY_DIR}/KVRNimageConfigVersion.cmake
  DESTINATION ${KVRN_CMAKE_DIR}
  COMPONENT development)

# The pkg-config files: KVRNimage.pc for the shared library,
# KVRNimage-static.pc for the static one (a prefix may hold both, and one
# file beside both libraries could not make the linker take the .a). Under
# /usr they name plain paths, which pkg-config leaves out as the system's
# own; elsewhere each finds the prefix from its own place, so that the prefix
# given to `cmake --install --prefix` (or a moved tree) holds.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(KVRN_PC_PREFIX /usr)
else()
  file(RELATIVE_PATH kvrn_pc_up ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" kvrn_pc_up "${kvrn_pc_up}")
  set(KVRN_PC_PREFIX "\${pcfiledir}/${kvrn_pc_up}")
endif()
file(RELATIVE_PATH KVRN_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH KVRN_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
if(kvrn_kind STREQUAL "shared")
  set(kvrn_pc_name KVRNimage)
else()
  set(kvrn_pc_name KVRNimage-static)
endif()
configure_file(cmake/${kvrn_pc_name}.pc.in ${PROJECT_BINARY_DIR}/${kvrn_pc_name}.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${kvrn_pc_name}.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)

install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
