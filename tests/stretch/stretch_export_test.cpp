// SPDX-License-Identifier: MIT
// Both stretch exports through real drawing surfaces: worked examples, the
// pre-blur's strength and limits, sources of several depths, the band of the
// second variant, and the calls that must fail without writing a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/stretch/scalar_statement.h"
#include "tests/stretch/stretch_support.h"

namespace {

using kvrn::test::Random;
using kvrn::test::Surface;
using kvrn::test::values_of;

using Export = int (*)(HDC, int, int, HDC, int, int);
struct Variant {
  const char* name;
  Export stretch;
};
const Variant kVariants[] = {{"OrgStretchBlt", &OrgStretchBlt},
                             {"OrgStretchBlt2", &OrgStretchBlt2}};

constexpr uint32_t kUntouched = 0x5A5A5A5Au;

// The source blurred as the pre-blur blurs it.
std::vector<uint32_t> blurred(std::vector<uint32_t> values, int width, int height, float strength) {
  std::vector<PXDATA> pixels(values.size());
  for (size_t i = 0; i < values.size(); ++i) pixels[i].value = values[i];
  BokashiBitmap(pixels.data(), width, height, strength);
  for (size_t i = 0; i < values.size(); ++i) values[i] = pixels[i].value;
  return values;
}

TEST(StretchExports, WorkedExamplesOfBothVariants) {
  struct Example {
    const char* name;
    int sw, sh;
    std::vector<uint32_t> src;
    int dw, dh;
    std::vector<uint32_t> expected;
    bool second_variant_runs_the_kernel;
  };
  const Example examples[] = {
      {"one row enlarged", 2, 1, {0, 255}, 4, 1, {0, 45, 210, 255}, true},
      {"exact 2:1 reduction, not blurred",
       4,
       4,
       {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160},
       2,
       2,
       {38, 58, 118, 138},
       false},
      {"white pixel to a column",
       1,
       1,
       {0xFFFFFFFFu},
       1,
       5,
       {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FEFEFEu},
       true},
  };
  for (const Example& e : examples) {
    for (const Variant& v : kVariants) {
      if (v.stretch == &OrgStretchBlt2 && !e.second_variant_runs_the_kernel) continue;
      SCOPED_TRACE(std::string(e.name) + ", " + v.name);
      Surface src(e.sw, e.sh), dest(e.dw, e.dh);
      kvrn::test::fill_values(src, e.src);
      dest.fill(kUntouched);
      EXPECT_EQ(v.stretch(dest.dc(), e.dw, e.dh, src.dc(), e.sw, e.sh), 1);
      EXPECT_EQ(values_of(dest), e.expected);
      EXPECT_EQ(values_of(src), e.src) << "no pre-blur at these factors";
    }
  }
}

TEST(StretchExports, EqualSizesCopyThePictureWhateverTheDepths) {
  for (const Variant& v : kVariants) {
    for (int bits : {32, 24}) {
      SCOPED_TRACE(std::string(v.name) + ", " + std::to_string(bits) + "-bit destination");
      Random random(kvrn::test::seed_for(bits));
      Surface src(5, 3), dest(5, 3, bits);
      kvrn::test::fill_random(src, random);
      EXPECT_EQ(v.stretch(dest.dc(), 5, 3, src.dc(), 5, 3), 1);
      std::vector<uint32_t> expected = kvrn::test::as_32bit(src), got = kvrn::test::as_32bit(dest);
      for (uint32_t& p : expected) p &= 0x00FFFFFFu;
      for (uint32_t& p : got) p &= 0x00FFFFFFu;
      EXPECT_EQ(got, expected);
    }
  }
}

// One stretch of a random picture at `bits` per pixel, checked against the
// step-by-step statement, pre-blur included; only a 32-bit source is blurred
// in place, other depths through a copy.
void check_against_statement(const Variant& v, int sw, int sh, int bits, int dw, int dh,
                             Random& random) {
  SCOPED_TRACE(std::string(v.name) + ": " + std::to_string(sw) + "x" + std::to_string(sh) + " at " +
               std::to_string(bits) + " bits -> " + std::to_string(dw) + "x" + std::to_string(dh) +
               ", " + kvrn::test::draw_trace(random));
  Surface src(sw, sh, bits), dest(dw, dh);
  kvrn::test::fill_random(src, random);
  const std::vector<uint32_t> before = kvrn::test::as_32bit(src);
  const float m = std::max(float(sw) / float(dw), float(sh) / float(dh));
  const bool pre_blur = v.stretch == &OrgStretchBlt && m > 2.001f;
  const std::vector<uint32_t> seen =
      pre_blur ? blurred(before, sw, sh, 1.0f / (m + 0.05f)) : before;
  ASSERT_EQ(v.stretch(dest.dc(), dw, dh, src.dc(), sw, sh), 1);
  EXPECT_EQ(values_of(dest), kvrn::test::scalar_stretch(seen, sw, sh, dw, dh));
  EXPECT_EQ(kvrn::test::as_32bit(src), bits == 32 ? seen : before);
}

// Sizes on both sides of the pre-blur's factor; the second variant runs its
// kernel only when an axis is enlarged.
TEST(StretchExports, SizesAndDepthsAgainstTheScalarStatement) {
  struct Case {
    int sw, sh, dw, dh;
  };
  const Case cases[] = {
      {7, 5, 19, 13}, {13, 9, 5, 31},  {31, 17, 16, 9}, {1, 6, 9, 4},     {6, 1, 3, 7},
      {20, 20, 7, 7}, {9, 30, 40, 10}, {3, 3, 2, 11},   {64, 48, 21, 16}, {5, 5, 1, 1},
  };
  uint32_t draw = 0;
  for (const Case& c : cases) {
    for (int bits : {32, 24, 16}) {
      for (const Variant& v : kVariants) {
        const bool enlarged = c.dw > c.sw || c.dh > c.sh;
        if (v.stretch == &OrgStretchBlt2 && !enlarged) continue;
        Random random(kvrn::test::seed_for(++draw));
        check_against_statement(v, c.sw, c.sh, bits, c.dw, c.dh, random);
      }
    }
  }
}

TEST(StretchExports, RandomSizesAndDepthsAgainstTheScalarStatement) {
  for (uint32_t iteration = 0; iteration < 120; ++iteration) {
    Random random(kvrn::test::seed_for(1000 + iteration));
    const Variant& v = kVariants[iteration % 2];
    const int bits = iteration / 2 % 3 == 0 ? 32 : (iteration / 2 % 3 == 1 ? 24 : 16);
    const int sw = random.between(1, 24), sh = random.between(1, 40);
    int dw = random.between(1, 60), dh = random.between(1, 60);
    if (v.stretch == &OrgStretchBlt2 && dw <= sw && dh <= sh) dh = sh + random.between(1, 9);
    if (dw == sw && dh == sh) ++dw;
    check_against_statement(v, sw, sh, bits, dw, dh, random);
  }
}

TEST(PreBlur, StrengthAndLimits) {
  struct Case {
    const char* name;
    int sw, sh, dw, dh;
    bool blurred;
    float strength;
  };
  const Case cases[] = {
      {"factor 2.5", 500, 500, 200, 200, true, 0.39215687f},
      {"factor 4 on one axis", 8, 40, 8, 10, true, 0.24691357f},
      {"factor 3 at 3096 wide", 3096, 3, 1032, 1, true, 0.32786885f},
      {"factor 3 at 3096 high", 3, 3096, 1, 1032, true, 0.32786885f},
      {"3097 wide", 3097, 3, 1032, 1, false, 0},
      {"3097 high", 3, 3097, 1, 1032, false, 0},
      {"factor 2.001 itself", 2001, 4, 1000, 2, false, 0},
      {"just above 2.001", 2002, 4, 1000, 2, true, 1.0f / (2.002f + 0.05f)},
      {"exact 2:1", 40, 6, 20, 3, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Random random(kvrn::test::seed_for(c.sw + c.sh));
    Surface src(c.sw, c.sh), dest(c.dw, c.dh);
    kvrn::test::fill_random(src, random);
    const std::vector<uint32_t> before = values_of(src);
    ASSERT_EQ(OrgStretchBlt(dest.dc(), c.dw, c.dh, src.dc(), c.sw, c.sh), 1);
    const std::vector<uint32_t> seen = c.blurred ? blurred(before, c.sw, c.sh, c.strength) : before;
    EXPECT_EQ(values_of(src), seen);
    if (c.blurred) {
      EXPECT_NE(seen, before);
    }
    EXPECT_EQ(values_of(dest), kvrn::test::scalar_stretch(seen, c.sw, c.sh, c.dw, c.dh));
  }
}

// Calls that must return 0 with no pixel of either bitmap written: a
// destination of another depth, bitmaps smaller than the sizes given, an
// empty source.
TEST(StretchExports, RefusedCallsWriteNoPixel) {
  struct Case {
    const char* name;
    int src_bits, src_w, src_h, dest_bits, dest_w, dest_h;
    int sw, sh, dw, dh;
    bool first_variant_only;
  };
  const Case cases[] = {
      {"24-bit destination, 32-bit source", 32, 12, 12, 24, 4, 4, 12, 12, 4, 4, true},
      {"24-bit destination, 24-bit source", 24, 12, 12, 24, 4, 4, 12, 12, 4, 4, true},
      {"24-bit destination, enlarged", 32, 3, 3, 24, 8, 8, 3, 3, 8, 8, false},
      {"destination narrower than destWidth", 32, 3, 3, 32, 8, 8, 3, 3, 9, 8, false},
      {"destination lower than destHeight", 32, 3, 3, 32, 8, 8, 3, 3, 8, 9, false},
      {"32-bit source narrower than srcWidth", 32, 12, 12, 32, 4, 4, 13, 12, 4, 4, true},
      {"32-bit source lower than srcHeight", 32, 12, 12, 32, 4, 4, 12, 13, 4, 4, true},
      {"source width 0", 32, 3, 3, 32, 8, 8, 0, 3, 8, 8, false},
      {"source height -1", 32, 3, 3, 32, 8, 8, 3, -1, 8, 8, false},
  };
  for (const Case& c : cases) {
    for (const Variant& v : kVariants) {
      if (c.first_variant_only && v.stretch != &OrgStretchBlt) continue;
      SCOPED_TRACE(std::string(c.name) + ", " + v.name);
      Random random(kvrn::test::seed_for(c.sw * 100 + c.dw));
      Surface src(c.src_w, c.src_h, c.src_bits), dest(c.dest_w, c.dest_h, c.dest_bits);
      kvrn::test::fill_random(src, random);
      kvrn::test::fill_random(dest, random);
      const std::vector<uint32_t> src_before = kvrn::test::as_32bit(src);
      const std::vector<uint32_t> dest_before = kvrn::test::as_32bit(dest);
      EXPECT_EQ(v.stretch(dest.dc(), c.dw, c.dh, src.dc(), c.sw, c.sh), 0);
      EXPECT_EQ(kvrn::test::as_32bit(src), src_before);
      EXPECT_EQ(kvrn::test::as_32bit(dest), dest_before);
    }
  }
}

// An empty destination gets nothing drawn on every path: the kernel's, the
// second variant's halftone reduction and the equal-size copy, where a
// negative size would otherwise draw a mirrored strip. A 32-bit source that
// the factors would have blurred is left as it was.
TEST(StretchExports, EmptyDestinationWritesNothingAndLeavesTheSource) {
  struct Case {
    int dw, dh, sw, sh;
  };
  const Case cases[] = {
      {0, 3, 12, 12},  {-1, 3, 12, 12}, {3, 0, 12, 12}, {3, -2, 12, 12},  // reductions
      {-3, 4, 12, 2},   {4, -3, 2, 12},                                    // one axis enlarged
      {-2, 3, -2, 3},   {3, -1, 3, -1},   {-4, -4, -4, -4},                // equal sizes
  };
  for (const Variant& v : kVariants) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(v.name) + " " + std::to_string(c.dw) + "x" + std::to_string(c.dh) +
                   " from " + std::to_string(c.sw) + "x" + std::to_string(c.sh));
      Random random(kvrn::test::seed_for(c.dw + 10 * c.dh));
      Surface src(12, 12), dest(4, 4);
      kvrn::test::fill_random(src, random);
      dest.fill(kUntouched);
      const std::vector<uint32_t> before = values_of(src);
      EXPECT_EQ(v.stretch(dest.dc(), c.dw, c.dh, src.dc(), c.sw, c.sh), 1);
      EXPECT_EQ(values_of(src), before);
      EXPECT_EQ(values_of(dest), std::vector<uint32_t>(16, kUntouched));
    }
  }
}

// A 32-bit bitmap without addressable pixels, as a 32-bit display's
// compatible bitmaps are, is drawn by both variants as its picture is.
TEST(StretchExports, ThirtyTwoBitBitmapWithoutPixelMemoryIsDrawn) {
#if defined(_WIN32)
  HDC screen = GetDC(nullptr);
#else
  HDC screen = nullptr;  // the software platform's screen is 32-bit
#endif
  constexpr int kSize = 9;
  Random random(kvrn::test::seed_for(31));
  Surface picture(kSize, kSize);
  kvrn::test::fill_random(picture, random);
  HBITMAP compatible = CreateCompatibleBitmap(screen, kSize, kSize);
#if defined(_WIN32)
  ReleaseDC(nullptr, screen);
#endif
  ASSERT_NE(compatible, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectA(compatible, sizeof(BITMAP), &info), 0);
  ASSERT_EQ(info.bmBitsPixel, 32);
  ASSERT_EQ(info.bmBits, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, compatible);
  ASSERT_TRUE(BitBlt(dc, 0, 0, kSize, kSize, picture.dc(), 0, 0, SRCCOPY));
  // Enlarged, reduced with a pre-blur, and reduced in one axis only.
  const int sizes[][2] = {{20, 14}, {3, 3}, {4, 9}};
  for (const Variant& v : kVariants) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(v.name) + " to " + std::to_string(size[0]) + "x" +
                   std::to_string(size[1]));
      Surface from_section(kSize, kSize), want(size[0], size[1]), got(size[0], size[1]);
      BitBlt(from_section.dc(), 0, 0, kSize, kSize, picture.dc(), 0, 0, SRCCOPY);
      ASSERT_EQ(v.stretch(want.dc(), size[0], size[1], from_section.dc(), kSize, kSize), 1);
      EXPECT_EQ(v.stretch(got.dc(), size[0], size[1], dc, kSize, kSize), 1);
      EXPECT_EQ(values_of(got), values_of(want));
    }
  }
  SelectObject(dc, previous);
  DeleteObject(compatible);
  DeleteDC(dc);
}

// Width enlarged and height reduced by 3: the kernel with a reducing
// vertical profile and no pre-blur, the source only read.
TEST(OrgStretchBlt2, EnlargedWidthAndReducedHeightRunTheKernelWithoutPreBlur) {
  Random random(kvrn::test::seed_for(77));
  Surface src(6, 30), dest(10, 10);
  kvrn::test::fill_random(src, random);
  const std::vector<uint32_t> before = values_of(src);
  ASSERT_EQ(OrgStretchBlt2(dest.dc(), 10, 10, src.dc(), 6, 30), 1);
  EXPECT_EQ(values_of(src), before);
  EXPECT_EQ(values_of(dest), kvrn::test::scalar_stretch(before, 6, 30, 10, 10));
}

}  // namespace
