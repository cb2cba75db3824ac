// SPDX-License-Identifier: MIT
// The instruction set a translation unit is compiled for, as the name of the
// namespace that holds the inline code of the library's headers.
//
// One binary holds code of several instruction sets: the 32-bit DLL compiles
// its base code for the first x86 processor, the MMX kernels with MMX and the
// float code (blur, stretch) with SSE2, and an x86-64 build above the
// baseline compiles its vector code for its level and the rest for the
// baseline. An inline function or template of a header that two of them
// include is compiled once in each, and the linker keeps one of the copies,
// perhaps one compiled for a newer processor than the code that calls it.
// So a header that code of more than one instruction set includes (the
// kernels' headers, path.h), and the vector vocabulary (vectors.h, tuning.h),
// put their inline code in an inline namespace of this name: the sources
// name it as before, but each instruction set's copy has a name of its own
// (as Highway's HWY_NAMESPACE and Skia's SK_OPTS_NS do):
//
//   namespace kvrn::kernels::inline KVRN_TARGET_NS {
//   ...
//   }  // namespace kvrn::kernels::KVRN_TARGET_NS
//
// What a header declares for other translation units stays outside it: the
// functions defined in a source file, and the types of their parameters, are
// called from code of other instruction sets (the exports, the tests) and
// need one name in all of them. The standard library's inline code (std::min,
// std::clamp and the like) cannot be moved into it: calls of it with the same
// types still share one copy between instruction sets, which the DLL's
// instruction check (tests/windows/check_instructions.cmake) is there to
// catch. tests/windows/check_inline_code.cmake checks that the DLL's objects
// of different instruction sets define no inline code of the library's alike.
//
// The names are isa_base (no vector unit), isa_mmx, isa_sse2, isa_avx2,
// isa_avx512 and isa_neon; at the scalar level (KVRN_NO_SIMD) scalar_base,
// scalar_sse2 and so on, since its inline code differs from that of the
// vector build of the same instruction set. The prefixes keep them apart from
// the library's other names (vectors.h has a namespace neon of its own).
#pragma once

#if defined(__AVX512F__)
#define KVRN_TARGET_ISA avx512
#elif defined(__AVX2__)
#define KVRN_TARGET_ISA avx2
#elif defined(__SSE2__)
#define KVRN_TARGET_ISA sse2
#elif defined(__ARM_NEON)
#define KVRN_TARGET_ISA neon
#elif defined(__MMX__)
#define KVRN_TARGET_ISA mmx
#else
#define KVRN_TARGET_ISA base
#endif

#define KVRN_TARGET_JOIN_(a, b) a##b
#define KVRN_TARGET_JOIN(a, b) KVRN_TARGET_JOIN_(a, b)
#if defined(KVRN_NO_SIMD)
#define KVRN_TARGET_NS KVRN_TARGET_JOIN(scalar_, KVRN_TARGET_ISA)
#else
#define KVRN_TARGET_NS KVRN_TARGET_JOIN(isa_, KVRN_TARGET_ISA)
#endif
