// SPDX-License-Identifier: MIT
// Which vector path a build's row functions take. Each family of rules reports
// its own (kernels/rows.h, blur/blur_row.h, stretch/cross_render.h) from the
// same preprocessor branch that compiles the path, so a build that silently
// lost its fast path says so, and a test compares it with what the build's
// instruction-set level should give.
#pragma once

#include <cstddef>

namespace kvrn::simd {

// Runs of at least this many pixels take the AVX-512 walk whose whole vectors
// start on a 64-byte boundary (each_aligned_vector in vectors.h); shorter ones
// and the narrower builds walk from their first pixel.
inline constexpr size_t aligned_walk_pixels = 1024;

enum class Path { scalar, mmx, sse2, avx2, avx512 };

constexpr const char* path_name(Path path) {
  switch (path) {
    case Path::scalar: return "scalar";
    case Path::mmx: return "mmx";
    case Path::sse2: return "sse2";
    case Path::avx2: return "avx2";
    case Path::avx512: return "avx512";
  }
  return "unknown";
}

}  // namespace kvrn::simd
