# SPDX-License-Identifier: MIT
# The exports' names, all derived from the one list KVRNimage/frame/exports.txt,
# whose lines give each export's result, name and parameter types as the
# header spells them. From a line come:
# - the decorated name that the platform's usual compiler gives the function
#   on 32-bit and on 64-bit Windows: the name a Windows host looks up, and the
#   name in the DLL's export table;
# - the symbol our own compiler gives it (the Itanium C++ ABI's mangling),
#   which the DLL's module-definition file maps each decorated name to;
# - its signature as a demangler prints it, which the Linux version script
#   lists.
# Only the types that the exports take are known; an unknown one stops the
# configure step.

# Records the exports point to: T a union, U a struct, then the tag, then
# whether the platform declares it (the library's own types are global; the
# platform's are in the software platform's namespace off Windows). The
# handle types are pointers to the platform's tagged structs.
set(_KVRN_RECORD_PXDATA_ "T;PXDATA;own")
set(_KVRN_RECORD_BGIMAGE_ "U;BGIMAGE;own")
set(_KVRN_RECORD_RECT_ "U;tagRECT;platform")
set(_KVRN_RECORD_HDC "U;HDC__;platform")
set(_KVRN_RECORD_HWND "U;HWND__;platform")
# Built-in types: Itanium code, decorated code. unsigned long is 32 bits on
# both Windows targets and its code is the same everywhere.
set(_KVRN_BUILTIN_void "v;X")
set(_KVRN_BUILTIN_int "i;H")
set(_KVRN_BUILTIN_float "f;M")
set(_KVRN_BUILTIN_unsigned_long "m;K")

function(_kvrn_type type kind_out code_out)
  string(MAKE_C_IDENTIFIER "${type}" key)
  if(DEFINED _KVRN_BUILTIN_${key})
    set(${kind_out} builtin PARENT_SCOPE)
    set(${code_out} "${_KVRN_BUILTIN_${key}}" PARENT_SCOPE)
  elseif(DEFINED _KVRN_RECORD_${key})
    set(${kind_out} record PARENT_SCOPE)
    set(${code_out} "${_KVRN_RECORD_${key}}" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "exports.txt: no name encoding known for the type '${type}'")
  endif()
endfunction()

# The Itanium substitution for candidate `index`: S_, S0_, S1_, ...
function(_kvrn_itanium_substitution index out)
  if(index EQUAL 0)
    set(${out} "S_" PARENT_SCOPE)
  else()
    math(EXPR digit "${index} - 1")
    string(SUBSTRING "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" ${digit} 1 digit)
    set(${out} "S${digit}_" PARENT_SCOPE)
  endif()
endfunction()

# _Z<length><name><parameters>; a record and a pointer to it become
# substitution candidates when first written and are referred to after that.
function(_kvrn_itanium name parameters out)
  string(LENGTH "${name}" length)
  set(code "_Z${length}${name}")
  if(NOT parameters)
    string(APPEND code "v")
  endif()
  set(candidates "")
  foreach(type IN LISTS parameters)
    _kvrn_type("${type}" kind encoding)
    if(kind STREQUAL "builtin")
      list(GET encoding 0 part)
    else()
      list(GET encoding 1 tag)
      list(FIND candidates "${tag}*" pointer)
      list(FIND candidates "${tag}" record)
      if(pointer GREATER_EQUAL 0)
        _kvrn_itanium_substitution(${pointer} part)
      elseif(record GREATER_EQUAL 0)
        _kvrn_itanium_substitution(${record} part)
        set(part "P${part}")
        list(APPEND candidates "${tag}*")
      else()
        string(LENGTH "${tag}" tag_length)
        set(part "P${tag_length}${tag}")
        list(APPEND candidates "${tag}" "${tag}*")
      endif()
    endif()
    string(APPEND code "${part}")
  endforeach()
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

# ?<name>@@YA<result><parameters>@Z, or ...XZ without parameters; a pointer
# is PA (PEA on 64-bit Windows, its __ptr64 qualifier), a parameter type
# written once in more than one character is referred to by its index after
# that (the first ten).
function(_kvrn_decorated name result parameters pointer out)
  _kvrn_type("${result}" kind encoding)
  list(GET encoding 1 result_code)
  set(code "?${name}@@YA${result_code}")
  set(seen "")
  foreach(type IN LISTS parameters)
    _kvrn_type("${type}" kind encoding)
    if(kind STREQUAL "builtin")
      list(GET encoding 1 part)
    else()
      list(GET encoding 0 record_kind)
      list(GET encoding 1 tag)
      set(part "${pointer}${record_kind}${tag}@@")
      list(FIND seen "${part}" index)
      list(LENGTH seen known)
      if(index GREATER_EQUAL 0)
        set(part ${index})
      elseif(known LESS 10)
        list(APPEND seen "${part}")
      endif()
    endif()
    string(APPEND code "${part}")
  endforeach()
  if(parameters)
    string(APPEND code "@Z")
  else()
    string(APPEND code "XZ")
  endif()
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

# kvrn_read_exports(<file> [<platform scope>]): reads the list and sets, one
# item per export in its order: KVRN_EXPORT_SYMBOLS (Itanium, for the
# Windows builds, where the platform's types are global),
# KVRN_EXPORT_DECORATED_32 and KVRN_EXPORT_DECORATED_64 (the host's names),
# KVRN_EXPORT_SIGNATURES (demangled, the platform's types prefixed with the
# scope, such as "kvrn::soft::").
function(kvrn_read_exports file)
  set(scope "${ARGV1}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  file(STRINGS "${file}" lines REGEX "^[^#]")
  foreach(list symbols decorated_32 decorated_64 signatures)
    set(${list} "")
  endforeach()
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([a-z]+) ([A-Za-z0-9_]+)\\(([^)]*)\\)$")
      message(FATAL_ERROR "${file}: not 'result name(types)': ${line}")
    endif()
    set(result "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    string(REPLACE ", " ";" parameters "${CMAKE_MATCH_3}")
    _kvrn_itanium("${name}" "${parameters}" symbol)
    _kvrn_decorated("${name}" "${result}" "${parameters}" PA name_32)
    _kvrn_decorated("${name}" "${result}" "${parameters}" PEA name_64)
    set(demangled "")
    foreach(type IN LISTS parameters)
      _kvrn_type("${type}" kind encoding)
      if(kind STREQUAL "record")
        list(GET encoding 1 type)
        list(GET encoding 2 owner)
        if(owner STREQUAL "platform")
          set(type "${scope}${type}")
        endif()
        set(type "${type}*")
      endif()
      list(APPEND demangled "${type}")
    endforeach()
    list(JOIN demangled ", " demangled)
    list(APPEND symbols "${symbol}")
    list(APPEND decorated_32 "${name_32}")
    list(APPEND decorated_64 "${name_64}")
    list(APPEND signatures "${name}(${demangled})")
  endforeach()
  set(KVRN_EXPORT_SYMBOLS "${symbols}" PARENT_SCOPE)
  set(KVRN_EXPORT_DECORATED_32 "${decorated_32}" PARENT_SCOPE)
  set(KVRN_EXPORT_DECORATED_64 "${decorated_64}" PARENT_SCOPE)
  set(KVRN_EXPORT_SIGNATURES "${signatures}" PARENT_SCOPE)
endfunction()
