# cmake -DOBJDUMP=objdump -DDLL=KVRNimage.dll -DDEF=linked.def -P check_instructions.cmake
# Checks which instruction sets the DLL's code uses, following each export
# through the functions it calls:
# - the plain kernels use the base instruction set only (no MMX, no SSE);
# - the MMX kernels may use MMX but no SSE, and empty the MMX state (EMMS);
# - the float code (blur, stretch) computes with SSE, never on the x87 stack,
#   whose wider intermediate values would change results.
# Exports that the DLL does not have yet are left out.
cmake_minimum_required(VERSION 3.25)

set(plain DrawSemiTrans_subNormal DrawSemiTransMJump_subNormal FeedInNormal FeedOutNormal)
set(mmx DrawSemiTrans_subMMX DrawSemiTransMJump_subMMX FeedInMMX FeedOutMMX)
set(float BokashiBitmap BokashiBitmap2 OrgStretchBlt OrgStretchBlt2)

file(READ ${DEF} text)
string(REGEX MATCHALL "=_Z[0-9]+[A-Za-z0-9_]+" symbols "${text}")

# The code of function `symbol` and of every function it reaches by direct
# calls and jumps, as disassembled text.
function(reachable_code symbol out)
  set(queue "${symbol}")
  set(seen "")
  set(code "")
  while(queue)
    list(POP_FRONT queue current)
    list(APPEND seen "${current}")
    execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn --disassemble=${current} ${DLL}
      OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND code "${listing}")
    string(REGEX MATCHALL "\t(call|j[a-z]+) +[0-9a-f]+ <[^>+]+>" targets "${listing}")
    foreach(target IN LISTS targets)
      string(REGEX MATCH "<([^>]+)>" _ "${target}")
      if(NOT CMAKE_MATCH_1 IN_LIST seen AND NOT CMAKE_MATCH_1 IN_LIST queue)
        list(APPEND queue "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endwhile()
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

set(failures "")
set(checked 0)
foreach(kind plain mmx float)
  foreach(function IN LISTS ${kind})
    string(LENGTH "${function}" length)
    set(symbol "")
    foreach(candidate IN LISTS symbols)
      if(candidate MATCHES "^=_Z${length}${function}")
        string(SUBSTRING "${candidate}" 1 -1 symbol)
      endif()
    endforeach()
    if(symbol STREQUAL "")
      continue()
    endif()
    # 32-bit Windows symbols carry a leading underscore.
    reachable_code("_${symbol}" code)
    math(EXPR checked "${checked} + 1")
    set(uses_mmx OFF)
    set(uses_sse OFF)
    set(uses_x87 OFF)
    set(empties OFF)
    if(code MATCHES "%mm[0-7]")
      set(uses_mmx ON)
    endif()
    if(code MATCHES "%[xy]mm[0-9]")
      set(uses_sse ON)
    endif()
    if(code MATCHES "\tfi?(add|sub|mul|div|sqrt|prem|scale|sin|cos|patan|ptan|yl2x)[a-z]* ")
      set(uses_x87 ON)
    endif()
    if(code MATCHES "\temms")
      set(empties ON)
    endif()
    if(kind STREQUAL "plain" AND (uses_mmx OR uses_sse))
      string(APPEND failures "  ${function} uses MMX or SSE registers\n")
    elseif(kind STREQUAL "mmx" AND (uses_sse OR NOT empties))
      string(APPEND failures "  ${function} uses SSE registers or does not empty the MMX state\n")
    elseif(kind STREQUAL "float" AND (uses_x87 OR NOT uses_sse))
      string(APPEND failures "  ${function} computes on the x87 stack instead of with SSE\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Instruction sets of the DLL's code:\n${failures}")
endif()
message(STATUS "${checked} exports use the instruction sets they should")
