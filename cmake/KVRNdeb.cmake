# SPDX-License-Identifier: MIT
# Debian packages, made by `cpack -G DEB` in a build configured with
# CMAKE_INSTALL_PREFIX=/usr (tools/deb.sh): one per install component.
#   libkvrnimage<major>  the shared library (runtime), named for its SONAME
#   libkvrnimage-dev     headers, link name, CMake and pkg-config files (development)
#   kvrn                 the command-line tool (tool)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvrnimage)
set(CPACK_PACKAGE_VENDOR "The KVRNimage authors")
set(CPACK_PACKAGE_CONTACT "KVRNimage developers <kvrnimage@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# Descriptions: a summary line, then the text every package shares.
set(kvrn_about "KVRNimage draws image effects into 32-bit pixel buffers and the bitmaps
of device contexts: semi-transparent colour fills, masked fills and fade
steps, a 3 x 3 blur, a resampling stretch and background placements. On
Linux it carries its own software implementation of the drawing surfaces.")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "image effects for pixel buffers and device contexts\n${kvrn_about}")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "image effects for pixel buffers and device contexts (development files)\n${kvrn_about}
.
This package holds the headers, the CMake package configuration and the
pkg-config file.")
set(CPACK_COMPONENT_TOOL_DESCRIPTION "image effects for PNG files from the command line\n${kvrn_about}
.
This package holds kvrn, which applies the effects to PNG files.")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
if(TARGET kvrn)
  list(APPEND CPACK_COMPONENTS_ALL tool)
endif()
set(kvrn_runtime_package libkvrnimage${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${kvrn_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkvrnimage-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME kvrn)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The development files and the tool need the library of the same version.
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_TOOL_DEPENDS runtime)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The other libraries come from dpkg-shlibdeps, which finds ours in the build
# tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
get_target_property(kvrn_library_dir KVRNimage BINARY_DIR)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${kvrn_library_dir})

# Every package carries the licence as its copyright file and a changelog,
# in its own documentation folder. These files are only for the packages:
# `cmake --install` of the whole project leaves them out.
string(TIMESTAMP kvrn_release_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(kvrn_doc_files ${PROJECT_BINARY_DIR}/deb)
file(WRITE ${kvrn_doc_files}/changelog "kvrnimage (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- ${CPACK_PACKAGE_CONTACT}  ${kvrn_release_date}
")
file(ARCHIVE_CREATE OUTPUT ${kvrn_doc_files}/changelog.gz PATHS ${kvrn_doc_files}/changelog
  FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} component_upper)
  install(FILES ${kvrn_doc_files}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${component_upper}_PACKAGE_NAME}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE RENAME copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${component_upper}_PACKAGE_NAME}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# The runtime package holds the library at every instruction-set level, all
# with one SONAME. CPack's look at its files stays off: it would write a
# shlibs line per library, repeats that lintian rejects, and postinst and
# postrm scripts calling ldconfig, which the trigger below does the Debian
# way. In its place: the package's dependencies from dpkg-shlibdeps over the
# built libraries, at cpack time (cmake/KVRNdebDepends.cmake), and the shlibs
# file written here.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS OFF)
set(kvrn_runtime_libraries "$<TARGET_FILE:KVRNimage>\n")
get_property(kvrn_level_libraries GLOBAL PROPERTY KVRN_LEVEL_LIBRARIES)
foreach(library IN LISTS kvrn_level_libraries)
  string(APPEND kvrn_runtime_libraries "$<TARGET_FILE:${library}>\n")
endforeach()
set(CPACK_KVRN_RUNTIME_LIBRARIES ${kvrn_doc_files}/runtime-libraries)
file(GENERATE OUTPUT ${CPACK_KVRN_RUNTIME_LIBRARIES} CONTENT "${kvrn_runtime_libraries}")
set(CPACK_KVRN_SHLIBDEPS_DIR ${kvrn_doc_files}/shlibdeps)
file(WRITE ${CPACK_KVRN_SHLIBDEPS_DIR}/debian/control "")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/KVRNdebDepends.cmake)

# Programs built now work with every later minor version of the same SONAME;
# the library registers itself with the dynamic linker's cache by trigger.
get_target_property(kvrn_library_name KVRNimage OUTPUT_NAME)
get_target_property(kvrn_soversion KVRNimage SOVERSION)
file(WRITE ${kvrn_doc_files}/shlibs
  "lib${kvrn_library_name} ${kvrn_soversion} ${kvrn_runtime_package} (>= ${PROJECT_VERSION})\n")
file(WRITE ${kvrn_doc_files}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${kvrn_doc_files}/shlibs ${kvrn_doc_files}/triggers)

include(CPack)
