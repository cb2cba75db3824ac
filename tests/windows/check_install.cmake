# SPDX-License-Identifier: MIT
# cmake -DBUILD=<build dir> -DPREFIX=<empty folder> -P check_install.cmake
# Installs the cross build into PREFIX, emptied first, and checks that it
# holds what a Windows host developer needs (the DLL, both import libraries,
# the module-definition file, the headers, the text on linking) and none of
# the build's internals.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)

set(wanted
  bin/KVRNimage.dll
  debug/KVRNimage.dll.debug
  debug/KVRNimage.pdb
  lib/KVRNimage.lib
  lib/libKVRNimage.dll.a
  lib/KVRNimage.def
  lib/cmake/KVRNimage/KVRNimageConfig.cmake
  lib/cmake/KVRNimage/KVRNimageWindows.cmake
  include/KVRNimage/KVRNimage.h
  include/KVRNimage/frame/KVRNimage.h
  include/KVRNimage/frame/KVRNimage_c.h
  include/KVRNimage/platform/platform.h
  share/doc/KVRNimage/examples/host.c
  README-windows.txt)
set(missing ${wanted})
list(REMOVE_ITEM missing ${installed})
set(internal ${installed})
list(FILTER internal INCLUDE REGEX "\\.exe$|_static|windows_build\\.h|/soft/|link\\.def$|mingw\\.def$")
if(missing OR internal)
  message(FATAL_ERROR "install layout in ${PREFIX}:\n  missing: ${missing}\n  internal files: ${internal}")
endif()
list(LENGTH installed count)
message(STATUS "${count} files installed, the host's kit among them")
