// One row of the blur: the rule of blur_rule.h applied to every pixel of a
// row, with a vector path for the interior columns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KVRNimage/blur/blur_rule.h"

namespace kvrn::blur {

// Writes the blurred values of `in.row` (width pixels) into `out`. The input
// rows hold input values and are only read; `out` must not overlap them.
void blur_row(PXDATA* out, const RowInputs& in, int width, Weights weights);

// The same, one pixel at a time by the rule alone, for columns [begin, end).
void blur_row_plain(PXDATA* out, const RowInputs& in, int width, int begin, int end,
                    Weights weights);

// n / 40000 for each n in [0, 10200000], computed the way the vector path
// divides; exposed so that a test can check the whole range.
void divide_by_weight_scale(const int32_t* numerators, int32_t* quotients, size_t count);

}  // namespace kvrn::blur
