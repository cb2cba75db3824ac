# SPDX-License-Identifier: MIT
# Part of the Windows kit's CMake package, read by KVRNimageConfig.cmake once
# the targets are defined: the import library for the consumer's toolchain.
# The targets name libKVRNimage.dll.a, MinGW's; a consumer of the platform's
# usual ABI (MSVC, clang-cl, clang for an MSVC target) links KVRNimage.lib,
# beside it.
if(MSVC OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC")
  get_target_property(_kvrn_configurations KVRNimage::KVRNimage IMPORTED_CONFIGURATIONS)
  foreach(_kvrn_configuration IN LISTS _kvrn_configurations)
    get_target_property(_kvrn_implib KVRNimage::KVRNimage IMPORTED_IMPLIB_${_kvrn_configuration})
    if(_kvrn_implib)
      get_filename_component(_kvrn_libdir "${_kvrn_implib}" DIRECTORY)
      set_property(TARGET KVRNimage::KVRNimage
        PROPERTY IMPORTED_IMPLIB_${_kvrn_configuration} "${_kvrn_libdir}/KVRNimage.lib")
    endif()
  endforeach()
  unset(_kvrn_configurations)
  unset(_kvrn_configuration)
  unset(_kvrn_implib)
  unset(_kvrn_libdir)
endif()
