# SPDX-License-Identifier: MIT
# cmake -DOBJDUMP=objdump -DLIBRARY=libKVRNimage.so -P check_float_instructions.cmake
# The float rules give the same bits with every instruction set only as
# separate IEEE operations rounded each: the library's code has no fused
# multiply-add (which rounds once, as -ffp-contract=fast would make from a
# multiply and an add) and no reciprocal or square-root estimate, whose
# precision differs from one processor to another.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARY}
  OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
# x86: FMA3 and FMA4, and the SSE, AVX and AVX-512 estimates; ARM: AArch64's
# fused forms, its estimates and their steps.
set(mnemonics "v?fn?m(add|sub)[0-9]*[ps][sd]" "vfm(addsub|subadd)[0-9]*p[sd]"
              "v?rcp(14|28)?[ps]s" "v?rsqrt(14|28)?[ps]s"
              "fml[as]" "fn?m(add|sub)" "frecp[esx]" "frsqrt[es]")
set(found "")
foreach(mnemonic IN LISTS mnemonics)
  string(REGEX MATCHALL "\t${mnemonic}[ \t][^\n]*" lines "${listing}")
  list(APPEND found ${lines})
endforeach()
if(found)
  list(LENGTH found count)
  list(SUBLIST found 0 5 first)
  string(REPLACE ";" "\n" first "${first}")
  message(FATAL_ERROR "${count} fused or estimated float instructions in ${LIBRARY}, "
                      "for example:\n${first}")
endif()
message(STATUS "no fused or estimated float instruction in ${LIBRARY}")
