# SPDX-License-Identifier: MIT
# The Windows host kit as a zip (cpack in the cross build's folder): what
# `cmake --install` gives, i.e. bin/KVRNimage.dll, its debug file and PDB in
# debug/, the import libraries, module-definition file, CMake package and
# pkg-config file in lib/, the headers, the C sample host in
# share/doc/KVRNimage/examples/, and README-windows.txt on linking and
# loading the DLL.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME KVRNimage)
set(CPACK_PACKAGE_VENDOR KVRNimage)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KVRNimage image effects, DLL for Windows hosts")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME win32)
endif()
set(CPACK_PACKAGE_FILE_NAME KVRNimage-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
