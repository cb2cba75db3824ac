# SPDX-License-Identifier: MIT
# The Windows DLL and what a Windows host needs to use it, the same for each
# architecture; the toolchain file (cmake/i686-w64-mingw32.cmake or
# cmake/x86_64-w64-mingw32.cmake) picks the architecture.
#
# kvrn_windows_library(<dll> <objects> <static>) makes of the shared library
# <dll>, built from the object library <objects> (which the static library
# <static> of the tests shares):
# - a DLL that needs nothing of the C++ runtime: no exceptions, no RTTI, so no
#   exception pool, handler, TLS callback or emulated TLS at load;
# - its export table, the 34 decorated names of KVRNimage/frame/exports.txt,
#   each mapped to our function;
# - a version resource and image version from the project's version;
# - the release DLL stripped, its debug information kept beside it in
#   KVRNimage.dll.debug, which the DLL names in a debug link, and its public
#   symbols in KVRNimage.pdb, which its debug directory names; both are
#   installed in debug/, apart from the DLL;
# - the same DLL and import libraries from every build of the same sources;
# - import libraries for both toolchains: KVRNimage.lib for hosts of the
#   platform's usual ABI (made by llvm-dlltool), libKVRNimage.dll.a for MinGW
#   hosts (made by the MinGW dlltool; the one the MinGW linker writes would
#   look our functions up by their own symbols, which the DLL does not
#   export);
# - the module-definition file for hosts, lib/KVRNimage.def.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/KVRNexports.cmake)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KVRN_WINDOWS_BITS 64)
  set(KVRN_WINDOWS_MACHINE i386:x86-64)
else()
  set(KVRN_WINDOWS_BITS 32)
  set(KVRN_WINDOWS_MACHINE i386)
endif()

find_program(KVRN_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
if(NOT CMAKE_DLLTOOL)
  message(FATAL_ERROR "the MinGW toolchain's dlltool was not found")
endif()

# <file> gets <content>, written only when it changes (so the DLL is not
# relinked after every configure).
function(_kvrn_write file content)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${content}")
endfunction()

function(kvrn_windows_library dll objects static)
  set(dir ${CMAKE_CURRENT_BINARY_DIR})
  kvrn_read_exports(${PROJECT_SOURCE_DIR}/KVRNimage/frame/exports.txt)
  set(names "${KVRN_EXPORT_DECORATED_${KVRN_WINDOWS_BITS}}")

  # Export lists: for our link (decorated name = our symbol), for hosts
  # (the names), for the MinGW import library (our symbol, found in the DLL
  # under the decorated name), and one name a line for the checks.
  set(link_def "LIBRARY KVRNimage.dll\nEXPORTS\n")
  set(host_def "; The exports of KVRNimage.dll, by the names hosts link and look up.\nLIBRARY KVRNimage.dll\nEXPORTS\n")
  set(mingw_def "LIBRARY KVRNimage.dll\nEXPORTS\n")
  set(list "")
  foreach(name symbol IN ZIP_LISTS names KVRN_EXPORT_SYMBOLS)
    string(APPEND link_def "  \"${name}\"=${symbol}\n")
    string(APPEND host_def "  \"${name}\"\n")
    string(APPEND mingw_def "  ${symbol} == \"${name}\"\n")
    string(APPEND list "${name}\n")
  endforeach()
  _kvrn_write(${dir}/KVRNimage-link.def "${link_def}")
  _kvrn_write(${dir}/KVRNimage.def "${host_def}")
  _kvrn_write(${dir}/KVRNimage-mingw.def "${mingw_def}")
  _kvrn_write(${dir}/exported-names.txt "${list}")
  set(KVRN_EXPORTED_NAMES_FILE ${dir}/exported-names.txt PARENT_SCOPE)
  set(KVRN_LINK_DEF_FILE ${dir}/KVRNimage-link.def PARENT_SCOPE)

  # Nothing of the C++ runtime: the library throws and catches nothing and
  # asks no type at run time. Debug information for the separate debug file.
  # The settings for <windows.h> that the library's sources (and the tests,
  # through the static library) rely on come first.
  set(settings -include ${PROJECT_SOURCE_DIR}/KVRNimage/platform/windows_build.h)
  target_compile_options(${objects} PRIVATE -fno-exceptions -fno-rtti -g ${settings})
  target_compile_options(${static} INTERFACE ${settings})
  # Every export outside the MMX and float families runs on any x86
  # processor, so the 32-bit DLL's code is compiled for the first one (no
  # CMOV, no MMX, no SSE) wherever its sources ask for nothing else: the
  # placements, the version query and whatever they reach. The flags of the
  # MMX and float sources come after these and take their place.
  if(KVRN_WINDOWS_BITS EQUAL 32)
    target_compile_options(${objects} PRIVATE ${KVRN_BASE_FLAGS})
  endif()

  set(patch 0)
  if(PROJECT_VERSION_PATCH)
    set(patch ${PROJECT_VERSION_PATCH})
  endif()
  set(KVRN_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${patch},0")
  # The copyright line of the licence, and its holder as the company.
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE KVRN_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  string(REGEX REPLACE "^Copyright \\([cC]\\) [0-9, -]+ " "" KVRN_COMPANY "${KVRN_COPYRIGHT}")
  configure_file(${PROJECT_SOURCE_DIR}/KVRNimage/frame/version.rc.in ${dir}/version.rc @ONLY)

  target_sources(${dll} PRIVATE ${dir}/KVRNimage-link.def ${dir}/version.rc)
  # The image version, from the project's version.
  set_target_properties(${dll} PROPERTIES PREFIX ""
    VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  # DllMain itself is the entry point, without the C runtime's start-up code
  # around it: that code would register a TLS callback, run constructors and
  # frame tables, and allocate, on every load. The library has no constructors
  # and imports no data, so nothing needs it.
  if(KVRN_WINDOWS_BITS EQUAL 32)
    set(entry _DllMain@12)
  else()
    set(entry DllMain)
  endif()
  target_link_options(${dll} PRIVATE -nostartfiles -Wl,--entry,${entry}
    -Wl,--disable-runtime-pseudo-reloc)
  # The same DLL from every build of the same sources: no time stamp in the
  # image, and no build folder in its debug information (whose checksum the
  # debug link holds). The image base that the linker derives from the
  # DLL's name is the same too.
  target_link_options(${dll} PRIVATE -Wl,--no-insert-timestamp)
  target_compile_options(${objects} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  # A PDB for Windows debuggers: public symbols, no line information (which
  # would take clang's CodeView output and lld). The DLL's debug directory
  # names it without a folder.
  target_link_options(${dll} PRIVATE -Wl,--pdb=KVRNimage.pdb)
  # The 32-bit DLL raises and handles no structured exception: NO_SEH says
  # so, as there is no handler table.
  if(KVRN_WINDOWS_BITS EQUAL 32)
    target_link_options(${dll} PRIVATE -Wl,--no-seh)
  endif()

  add_custom_command(TARGET ${dll} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy KVRNimage.dll KVRNimage.dll.debug
    # --preserve-dates keeps the image's time stamp, 0, where objcopy would
    # write the time of the copy.
    COMMAND ${CMAKE_OBJCOPY} --preserve-dates --strip-all
            --add-gnu-debuglink=KVRNimage.dll.debug KVRNimage.dll
    COMMAND ${CMAKE_DLLTOOL} -m ${KVRN_WINDOWS_MACHINE} -d ${dir}/KVRNimage-mingw.def
            -D KVRNimage.dll -l $<TARGET_LINKER_FILE_NAME:${dll}> --temp-prefix KVRNimage
    COMMAND ${KVRN_LLVM_DLLTOOL} -m ${KVRN_WINDOWS_MACHINE} -d ${dir}/KVRNimage.def
            -D KVRNimage.dll -l KVRNimage.lib
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${dll}>
    BYPRODUCTS ${dir}/KVRNimage.lib ${dir}/KVRNimage.dll.debug ${dir}/KVRNimage.pdb
    VERBATIM)

  # The text for host developers: linking, loading, instruction sets.
  list(GET names 1 KVRN_EXAMPLE_DECORATED_NAME)
  if(KVRN_WINDOWS_BITS EQUAL 32)
    set(KVRN_README_INSTRUCTION_SETS [=[
- the MMX variants (DrawSemiTrans_subMMX, DrawSemiTransMJump_subMMX,
  FeedInMMX, FeedOutMMX): MMX;
- the blurs and stretches (BokashiBitmap, BokashiBitmap2, OrgStretchBlt,
  OrgStretchBlt2): SSE2, because their single-precision arithmetic must
  round the same way on every build, which the x87 unit cannot promise;
- every other export: the base instruction set of any x86 processor.]=])
  else()
    set(KVRN_README_INSTRUCTION_SETS [=[
- every export: SSE2, the platform's base instruction set. The MMX variants
  compute the MMX rule exactly, with SSE2 or plain integer code: 64-bit
  compilers for Windows have no MMX instructions, and the rule, not the
  instruction set, is what a host relies on.]=])
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/examples/windows/README-windows.txt.in
    ${dir}/README-windows.txt @ONLY)

  if(KVRN_INSTALL)
    # The debug files apart from bin/, which a host's installer copies.
    install(FILES ${dir}/KVRNimage.dll.debug ${dir}/KVRNimage.pdb DESTINATION debug
      COMPONENT runtime)
    install(FILES ${dir}/KVRNimage.lib ${dir}/KVRNimage.def DESTINATION ${CMAKE_INSTALL_LIBDIR}
      COMPONENT development)
    # The CMake package's choice of import library (KVRNimageConfig.cmake).
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/KVRNimageWindows.cmake
      DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KVRNimage COMPONENT development)
    install(FILES ${dir}/README-windows.txt DESTINATION . COMPONENT development)
  endif()
endfunction()
