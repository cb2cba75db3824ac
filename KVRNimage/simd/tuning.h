// SPDX-License-Identifier: MIT
// Tuning values of the vector vocabulary (vectors.h), apart from it so that
// the tests of every build, those without vectors included, can size their
// cases around them.
#pragma once

#include <cstddef>

#include "KVRNimage/simd/target_namespace.h"

namespace kvrn::simd::inline KVRN_TARGET_NS {

// Runs of at least this many pixels take the AVX-512 walk whose whole vectors
// start on a 64-byte boundary (each_aligned_vector in vectors.h); shorter ones
// and the narrower builds walk from their first pixel.
inline constexpr size_t aligned_walk_pixels = 1024;

}  // namespace kvrn::simd::KVRN_TARGET_NS
