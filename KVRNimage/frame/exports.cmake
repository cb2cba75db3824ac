# The DLL's export table. KVRNimage.def maps each decorated name that hosts
# look up (exports.txt) to our function; nothing else is exported. The table
# the DLL is linked with holds the lines whose function the library defines,
# so the DLL builds while effects are still being written.
set(KVRN_EXPORTS_DEF ${CMAKE_CURRENT_LIST_DIR}/KVRNimage.def)
set(KVRN_EXPORTS_LIST ${CMAKE_CURRENT_LIST_DIR}/exports.txt)
set(KVRN_EXPORTS_DEF_LINKED ${CMAKE_CURRENT_BINARY_DIR}/KVRNimage.def)
add_custom_command(OUTPUT ${KVRN_EXPORTS_DEF_LINKED}
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:KVRNimage_static>
          -DDEF=${KVRN_EXPORTS_DEF} -DOUT=${KVRN_EXPORTS_DEF_LINKED}
          -P ${CMAKE_CURRENT_LIST_DIR}/defined_exports.cmake
  DEPENDS KVRNimage_static ${KVRN_EXPORTS_DEF} ${CMAKE_CURRENT_LIST_DIR}/defined_exports.cmake
  COMMENT "Export table of the functions defined so far"
  VERBATIM)
target_sources(KVRNimage PRIVATE ${KVRN_EXPORTS_DEF_LINKED})
set_target_properties(KVRNimage PROPERTIES KVRN_EXPORTS_DEF ${KVRN_EXPORTS_DEF_LINKED})
