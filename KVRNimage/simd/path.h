// SPDX-License-Identifier: MIT
// Which vector path a build's row functions take. Each family of rules reports
// its own (kernels/rows.h, blur/blur_row.h, stretch/cross_render.h) from the
// same preprocessor branch that compiles the path, so a build that silently
// lost its fast path says so, and a test compares it with what the build's
// instruction-set level should give.
#pragma once

#include "KVRNimage/simd/target_namespace.h"

// The one switch between the vector paths and the plain rows. A build at the
// scalar level (KVRN_NO_SIMD) takes the plain rows of every family on any
// processor, as a port to another one starts from; otherwise the compiler's
// target decides: 128-bit vectors and wider with SSE2 (every x86-64 build,
// and the 32-bit DLL's float code) or NEON (every 64-bit ARM build, where it
// is part of the base instruction set), MMX registers in the 32-bit DLL's
// MMX kernels, which are compiled without SSE2.
#if !defined(KVRN_NO_SIMD) && (defined(__SSE2__) || (defined(__aarch64__) && defined(__ARM_NEON)))
#define KVRN_SIMD_128 1
#elif !defined(KVRN_NO_SIMD) && defined(__MMX__)
#define KVRN_SIMD_MMX 1
#endif

namespace kvrn::simd {

enum class Path { scalar, mmx, sse2, avx2, avx512, neon };

}  // namespace kvrn::simd

namespace kvrn::simd::inline KVRN_TARGET_NS {

constexpr const char* path_name(Path path) {
  switch (path) {
    case Path::scalar: return "scalar";
    case Path::mmx: return "mmx";
    case Path::sse2: return "sse2";
    case Path::avx2: return "avx2";
    case Path::avx512: return "avx512";
    case Path::neon: return "neon";
  }
  return "unknown";
}

}  // namespace kvrn::simd::KVRN_TARGET_NS
