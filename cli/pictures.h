// SPDX-License-Identifier: MIT
// The gallery's built-in pictures, made in code so that no file is needed.
#pragma once

#include "cli/image.h"

namespace kvrn::cli {

// 160 x 120: colour gradients, a zone plate, one-pixel lines, a grey wedge
// and lettering, so that blurs and resampling show.
Image make_test_picture();
// The test picture's mask: a ring marked in red (red 255), the rest black.
Image make_test_mask();
// 40 x 30: a small framed tile with lettering, for the background placements.
Image make_tile();

}  // namespace kvrn::cli
