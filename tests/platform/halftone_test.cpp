// SPDX-License-Identifier: MIT
// The software platform's HALFTONE stretch against a model of what an area
// average is: every source pixel is repeated `dest extent` times along each
// axis, every destination pixel then covers `source extent` of those copies,
// and its colour is the mean of the copies inside the source, rounded to
// nearest with halves up. The platform computes the same from covered
// lengths, in lowest terms, with sums and roundings of its own; the random
// cases cover reductions and enlargements, blocks that reach past either
// surface, mirrored blocks and sources of 24 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/random.h"
#include "tests/support/surfaces.h"

namespace {

using kvrn::test::Random;
using kvrn::test::Surface;

struct Block {
  int x, y, width, height;
};

// The source pixel (or -1: beyond the source) under each copy of one axis,
// for destination pixel i, as the copies of the block's pixels from `src` on,
// taken in reverse when `mirrored`.
std::vector<int> copies(int i, int dest_extent, int src, int src_extent, int src_size,
                        bool mirrored) {
  const int j = mirrored ? dest_extent - 1 - i : i;
  std::vector<int> under;
  for (int unit = j * src_extent; unit < (j + 1) * src_extent; ++unit) {
    const int k = src + unit / dest_extent;
    under.push_back(k >= 0 && k < src_size ? k : -1);
  }
  return under;
}

// The expected destination after a HALFTONE StretchBlt of `from` (in `src`)
// to `to` (in `dest`, whose pixels are `before`), both extents positive, the
// destination block mirrored along an axis when its flag is set.
std::vector<uint32_t> model(Surface& src, const Block& from, const std::vector<uint32_t>& before,
                            int dest_width, int dest_height, const Block& to, bool flip_x,
                            bool flip_y) {
  std::vector<uint32_t> expected = before;
  for (int i = 0; i < to.width; ++i) {
    const int x = to.x + i;
    if (x < 0 || x >= dest_width) continue;
    const auto xs = copies(i, to.width, from.x, from.width, src.width(), flip_x);
    for (int r = 0; r < to.height; ++r) {
      const int y = to.y + r;
      if (y < 0 || y >= dest_height) continue;
      const auto ys = copies(r, to.height, from.y, from.height, src.height(), flip_y);
      uint64_t sums[3] = {0, 0, 0}, count = 0;
      for (int sy : ys) {
        for (int sx : xs) {
          if (sx < 0 || sy < 0) continue;
          const unsigned char* p = src.pixel_bytes(sx, sy);
          for (int c = 0; c < 3; ++c) sums[c] += p[c];
          ++count;
        }
      }
      if (count == 0) continue;  // no source under it: left as it was
      uint32_t pixel = 0;
      for (int c = 0; c < 3; ++c) {
        const auto mean = static_cast<uint32_t>((2 * sums[c] + count) / (2 * count));
        pixel |= mean << (8 * c);
      }
      expected[static_cast<size_t>(y) * dest_width + x] = pixel;
    }
  }
  return expected;
}

// Draws `from` of `src` into `to` of `dest`, mirrored along the axes whose
// flag is set, and compares every destination pixel with the model.
void expect_halftone(Surface& src, const Block& from, Surface& dest, const Block& to, bool flip_x,
                     bool flip_y) {
  std::vector<uint32_t> before(static_cast<size_t>(dest.width()) * dest.height());
  for (int y = 0; y < dest.height(); ++y) {
    for (int x = 0; x < dest.width(); ++x)
      before[static_cast<size_t>(y) * dest.width() + x] = dest.at(x, y);
  }
  const auto expected = model(src, from, before, dest.width(), dest.height(), to, flip_x, flip_y);
  SetStretchBltMode(dest.dc(), HALFTONE);
  // A mirrored block is given as a negative extent from its far edge.
  const int x = flip_x ? to.x + to.width - 1 : to.x, w = flip_x ? -to.width : to.width;
  const int y = flip_y ? to.y + to.height - 1 : to.y, h = flip_y ? -to.height : to.height;
  ASSERT_TRUE(StretchBlt(dest.dc(), x, y, w, h, src.dc(), from.x, from.y, from.width, from.height,
                         SRCCOPY));
  int mismatches = 0;
  for (int py = 0; py < dest.height(); ++py) {
    for (int px = 0; px < dest.width(); ++px) {
      const uint32_t want = expected[static_cast<size_t>(py) * dest.width() + px];
      if (dest.at(px, py) != want && mismatches++ < 3) {
        ADD_FAILURE() << "pixel (" << px << ", " << py << "): " << std::hex << dest.at(px, py)
                      << ", expected " << want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

void fill_randomly(Surface& surface, Random& draw) {
  unsigned char* bytes = surface.memory();
  for (int i = 0; i < surface.row_bytes() * surface.height(); ++i)
    bytes[i] = static_cast<unsigned char>(draw.word());
}

TEST(Halftone, AveragesAsRepeatedCopiesWould) {
  for (uint32_t iteration = 0; iteration < 400; ++iteration) {
    Random draw(kvrn::test::seed_for(iteration));
    SCOPED_TRACE(kvrn::test::draw_trace(draw));
    Surface src(draw.between(1, 14), draw.between(1, 14), draw.chance(0.25) ? 24 : 32, true);
    Surface dest(draw.between(1, 12), draw.between(1, 12), 32, true);
    fill_randomly(src, draw);
    fill_randomly(dest, draw);
    // Mostly inside both surfaces; now and then reaching past their edges.
    const bool past = draw.chance(0.2);
    const Block from{past ? draw.between(-3, src.width()) : draw.between(0, src.width() - 1),
                     past ? draw.between(-3, src.height()) : draw.between(0, src.height() - 1),
                     draw.between(1, 16), draw.between(1, 16)};
    const Block to{past ? draw.between(-3, dest.width()) : 0,
                   past ? draw.between(-3, dest.height()) : 0, draw.between(1, 14),
                   draw.between(1, 14)};
    expect_halftone(src, from, dest, to, draw.chance(0.2), draw.chance(0.2));
  }
}

// Extents far beyond both surfaces, whose weights in lowest terms sum to
// more than 2^22 per destination pixel: the sums no longer fit 32 bits.
TEST(Halftone, ExtentsBeyondTheSurfacesAverageAlike) {
  Random draw(kvrn::test::seed_for(0));
  Surface src(3, 3, 32, true), dest(2, 2, 32, true);
  fill_randomly(src, draw);
  fill_randomly(dest, draw);
  expect_halftone(src, {0, 0, 2049, 2049}, dest, {0, 0, 2048, 2048}, false, false);
  expect_halftone(src, {0, 0, 2049, 3}, dest, {0, 0, 2048, 2}, false, true);
}

}  // namespace
