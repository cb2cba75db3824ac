// SPDX-License-Identifier: MIT
// The plain rule by table lookup (the 32-bit plain exports' form) through the
// same area walks as the exports, as a variant the export tests can take: so
// every build checks it, also those whose plain exports use vector rows.
#pragma once

#include "KVRNimage/kernels/kernels.h"
#include "KVRNimage/kernels/plain_lookup.h"
#include "tests/kernels/reference.h"

namespace kvrn::test {

inline const Variant plain_lookup_variant{
    "plain_lookup", false, &kernels::fill_area<kernels::PlainLookupRule>,
    &kernels::masked_fill_area<kernels::PlainLookupRule>,
    [](PXDATA* dest, PXDATA* src, int count, int level, unsigned long color) {
      kernels::blend_run<kernels::PlainLookupRule>(dest, src, count, level, color);
    },
    [](PXDATA* pixels, int count, int level, unsigned long color) {
      kernels::blend_run<kernels::PlainLookupRule>(pixels, pixels, count, level, color);
    }};

}  // namespace kvrn::test
