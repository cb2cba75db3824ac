# SPDX-License-Identifier: MIT
# cmake -DOBJDUMP=objdump -DDLL=KVRNimage.dll -DDEF=KVRNimage-link.def -DBITS=32|64
#       -P check_instructions.cmake
# Checks which instruction sets the DLL's code uses, following each export
# through the functions it calls, the compiler's runtime helpers (such as
# the 64-bit divisions __divdi3 and __moddi3) included. The 32-bit DLL:
# - every export outside the MMX and float families (the plain kernels, the
#   placements, the version query) uses the first processor's instruction
#   set only (no CMOV or the Pentium Pro's other additions, no MMX, no SSE);
# - the MMX kernels add MMX to that (no CMOV, no SSE), and empty the MMX
#   state (EMMS);
# - the float code (blur, stretch) computes with SSE, never on the x87 stack,
#   whose wider intermediate values would change results.
# The 64-bit DLL, whose platform's base instruction set includes SSE2:
# - no kernel goes beyond SSE2; the MMX kernels compute the MMX rule without
#   MMX registers (64-bit Windows compilers have no MMX intrinsics);
# - the float code computes with SSE, never on the x87 stack.
cmake_minimum_required(VERSION 3.25)

# The MMX and float families; every other export is of the base family.
set(mmx DrawSemiTrans_subMMX DrawSemiTransMJump_subMMX FeedInMMX FeedOutMMX)
set(float BokashiBitmap BokashiBitmap2 OrgStretchBlt OrgStretchBlt2)

# 32-bit Windows symbols carry a leading underscore.
set(prefix "")
if(BITS EQUAL 32)
  set(prefix "_")
endif()

file(READ ${DEF} text)
string(REGEX MATCHALL "=_Z[0-9]+[A-Za-z0-9_]+" symbols "${text}")

# The DLL's code as blocks of disassembly, one per symbol: block_<i>_name,
# block_<i>_code, and the start addresses in `starts`.
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${DLL}
  OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
# Characters that lists and bracket arguments would read as their own.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "[" "(" listing "${listing}")
string(REPLACE "]" ")" listing "${listing}")
string(REGEX MATCHALL "\n[0-9a-f]+ <[^>\n]+>:\n([^\n]+\n)*" blocks "${listing}")
set(starts "")
set(count 0)
foreach(block IN LISTS blocks)
  string(REGEX MATCH "^\n([0-9a-f]+) <([^>\n]+)>:" _ "${block}")
  math(EXPR start "0x${CMAKE_MATCH_1}")
  list(APPEND starts ${start})
  set(block_${count}_name "${CMAKE_MATCH_2}")
  set(block_${count}_code "${block}")
  math(EXPR count "${count} + 1")
endforeach()

# The index of the block that holds `address`, or -1.
function(block_at address out)
  set(found -1)
  set(index 0)
  foreach(start IN LISTS starts)
    if(start GREATER address)
      break()
    endif()
    set(found ${index})
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The code of function `symbol` and of every function it reaches by direct
# calls and jumps: C++ functions, their split-off cold parts, file local
# functions and the compiler's runtime helpers linked into the DLL. Calls
# into other DLLs go through the import table (an indirect jump), which
# ends the walk.
function(reachable_code symbol out)
  set(queue "")
  foreach(index RANGE ${count})
    if(block_${index}_name STREQUAL symbol)
      set(queue ${index})
      break()
    endif()
  endforeach()
  set(seen "")
  set(code "")
  # The queue's length, not its value: a queue of block 0 alone reads as false.
  list(LENGTH queue left)
  while(left GREATER 0)
    list(POP_FRONT queue current)
    list(APPEND seen ${current})
    string(APPEND code "${block_${current}_code}")
    string(REGEX MATCHALL "\t(call|j[a-z]+) +[0-9a-f]+ <[^>]+>" targets "${block_${current}_code}")
    foreach(target IN LISTS targets)
      string(REGEX MATCH " ([0-9a-f]+) <([^>+]+)" _ "${target}")
      math(EXPR address "0x${CMAKE_MATCH_1}")
      block_at(${address} index)
      if(index GREATER_EQUAL 0 AND NOT index IN_LIST seen AND NOT index IN_LIST queue)
        list(APPEND queue ${index})
      endif()
    endforeach()
    list(LENGTH queue left)
  endwhile()
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

set(failures "")
set(checked 0)
set(found "")
# Each export of the module-definition file with its family.
set(exports "")
foreach(entry IN LISTS symbols)
  string(REGEX MATCH "^=_Z([0-9]+)" _ "${entry}")
  string(LENGTH "=_Z${CMAKE_MATCH_1}" skip)
  string(SUBSTRING "${entry}" ${skip} ${CMAKE_MATCH_1} function)
  set(kind base)
  if(function IN_LIST mmx)
    set(kind mmx)
  elseif(function IN_LIST float)
    set(kind float)
  endif()
  string(SUBSTRING "${entry}" 1 -1 symbol)
  list(APPEND exports "${kind}:${function}:${symbol}")
  list(APPEND found ${function})
endforeach()
foreach(function IN LISTS mmx float)
  if(NOT function IN_LIST found)
    string(APPEND failures "  ${function} is not in ${DEF}\n")
  endif()
endforeach()

foreach(export IN LISTS exports)
  string(REPLACE ":" ";" export "${export}")
  list(GET export 0 kind)
  list(GET export 1 function)
  list(GET export 2 symbol)
  reachable_code("${prefix}${symbol}" code)
  # Without its code, the checks that forbid an instruction set would pass.
  if(code STREQUAL "")
    string(APPEND failures
      "  ${function} (${prefix}${symbol}) is not in the disassembly of ${DLL}\n")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  set(uses_mmx OFF)
  set(uses_sse OFF)
  set(uses_x87 OFF)
  set(empties OFF)
  # CMOV and the Pentium Pro's other additions (FCMOV, FCOMI, FUCOMI).
  set(uses_cmov OFF)
  if(code MATCHES "\t(cmov|fcmov|fu?comi)")
    set(uses_cmov ON)
  endif()
  if(code MATCHES "%mm[0-7]")
    set(uses_mmx ON)
  endif()
  # SSE registers, or the instructions that SSE added on MMX registers.
  if(code MATCHES "%[xy]mm[0-9]" OR code MATCHES
     "\t(pmulhuw|pshufw|pavg[bw]|pminub|pmaxub|pminsw|pmaxsw|psadbw|pextrw|pinsrw|pmovmskb|movntq|maskmovq|sfence|prefetch[a-z0-9]*) ")
    set(uses_sse ON)
  endif()
  if(code MATCHES "\tfi?(add|sub|mul|div|sqrt|prem|scale|sin|cos|patan|ptan|yl2x)[a-z]* ")
    set(uses_x87 ON)
  endif()
  if(code MATCHES "\temms")
    set(empties ON)
  endif()
  # Instructions of SSE3 and later, AVX's registers and its VEX forms.
  set(beyond_sse2 OFF)
  if(code MATCHES "%[yz]mm[0-9]" OR code MATCHES
     "\t(v[a-z0-9]+|pshufb|palignr|pabs[bwd]|ph(add|sub)[a-z]*|pmaddubsw|pmulhrsw|psign[bwd]|pmulld|pm(in|ax)(s[bd]|u[wd])|pblend[a-z]*|blendv?p[sd]|ptest|pextr[bdq]|pinsr[bdq]|pmov[sz]x[a-z]*|pcmp[eg][qt]q|packusdw|round[sp][sd]|dpp[sd]|insertps|extractps|movntdqa|crc32[a-z]*|popcnt|lzcnt|tzcnt|h(add|sub)p[sd]|addsubp[sd]|movs[lh]dup|movddup|lddqu) ")
    set(beyond_sse2 ON)
  endif()
  if(BITS EQUAL 64)
    if(NOT kind STREQUAL "float" AND (uses_mmx OR beyond_sse2))
      string(APPEND failures "  ${function} uses MMX registers or goes beyond SSE2\n")
    elseif(kind STREQUAL "float" AND (uses_x87 OR beyond_sse2 OR NOT uses_sse))
      string(APPEND failures "  ${function} computes on the x87 stack, or beyond SSE2\n")
    endif()
  elseif(kind STREQUAL "base" AND (uses_mmx OR uses_sse OR uses_cmov))
    string(APPEND failures "  ${function} uses CMOV, MMX or SSE\n")
  elseif(kind STREQUAL "mmx" AND (uses_sse OR uses_cmov OR NOT uses_mmx OR NOT empties))
    string(APPEND failures "  ${function} uses CMOV or SSE, no MMX, or does not empty the MMX state\n")
  elseif(kind STREQUAL "float" AND (uses_x87 OR NOT uses_sse))
    string(APPEND failures "  ${function} computes on the x87 stack instead of with SSE\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Instruction sets of the DLL's code:\n${failures}")
endif()
message(STATUS "${checked} exports use the instruction sets they should")
