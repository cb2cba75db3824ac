// SPDX-License-Identifier: MIT
// The vector rows' division by the weight scale. A numerator of the rule (at
// most 255 x 40000) converted to float, times the float nearest 1 / 40000,
// and truncated is its integer quotient by 40000, for every numerator the
// rule can give, so the vector rows agree bit for bit with the rule's integer
// division; the blur's tests check this for every numerator.
#pragma once

#include "KVRNimage/blur/blur_rule.h"
#include "KVRNimage/simd/vectors.h"

namespace kvrn::blur {

inline constexpr float inverse_weight_scale = 1.0f / static_cast<float>(weight_scale);

// Each lane's numerator times its lane of `multipliers`, truncated.
template <class V>
inline V scaled_quotients(V numerators, simd::Float<V> multipliers) {
  return simd::truncate(simd::mulf(simd::to_float(numerators), multipliers));
}

}  // namespace kvrn::blur
