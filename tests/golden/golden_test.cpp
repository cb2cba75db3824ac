// SPDX-License-Identifier: MIT
// Golden checksums: per family of exports, a fixed sequence of seeded random
// calls whose outputs fold into one 64-bit checksum. Every build must give
// the same constants: each instruction-set level of the x86-64 library, the
// 32-bit DLL on the real API, any later build. The constants were recorded
// from the library's own output, so they guard against builds that drift
// apart (a vector path, a compiler flag, a platform); whether the rules
// themselves are right is for the other tests.
//
// The inputs reach every path the builds take apart: runs from one pixel to
// the AVX-512 walk from a 64-byte boundary (1024 pixels and more) and the
// MMX rule's streaming runs (2^22 pixels and more), blur rows of several
// blocks of the widest vector, and stretches of a second chunk of columns.
// They stay within what every platform does alike: 32- and 24-bit
// sections with ordinary headers, reductions of the second stretch (which
// go to the platform's own halftone) left out, and placement geometry that
// the platform's scroll-bar sizes do not move.
//
// A failure prints the checksum the build gave. KVRN_GOLDEN_TRACE=1 prints
// the checksum after every case, to find the first case where two builds
// differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVRNimage/blur/blur_row.h"
#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/kernels/rows.h"
#include "KVRNimage/stretch/cross_render.h"
#include "tests/golden/golden.h"
#include "tests/support/surfaces.h"
#include "tests/support/window_placements.h"

namespace kvrn::golden {
namespace {

using kvrn::test::left_top;
using kvrn::test::lt_tile;
using kvrn::test::Surface;
using kvrn::test::WindowSingle;
using kvrn::test::WindowTile;
using kvrn::test::Window;

// A failure names the vector path the family's rows took in this build.
std::string paths(const char* what, simd::Path path) {
  return std::string(what) + " rows: " + simd::path_name(path);
}

void add_pixels(Checksum& sum, const std::vector<PXDATA>& pixels) {
  for (const PXDATA& p : pixels) sum.add(p.value);
}

std::vector<PXDATA> random_pixels(Draws& draws, size_t count) {
  std::vector<PXDATA> pixels(count);
  for (PXDATA& p : pixels) p.value = draws.word();
  return pixels;
}

// A level from 0 to 100, the ends more often than a uniform draw gives them.
int level(Draws& draws) {
  if (draws.one_in(8)) return draws.one_in(2) ? 0 : 100;
  return draws.between(0, 100);
}

// Colours with the unused top byte set at times: it must change nothing.
unsigned long colour(Draws& draws) {
  const uint32_t word = draws.word();
  return draws.one_in(4) ? word : word & 0x00FFFFFFu;
}

// Every byte of a surface's pixel memory, padding included, from the draws.
void fill_randomly(Surface& surface, Draws& draws) {
  unsigned char* memory = surface.memory();
  const size_t bytes = static_cast<size_t>(surface.row_bytes()) * surface.height();
  for (size_t i = 0; i < bytes; ++i) memory[i] = static_cast<unsigned char>(draws.word() >> 24);
}

// A 32-bit section's pixels, every row.
void add_surface(Checksum& sum, Surface& surface, uint32_t bits_kept = 0xFFFFFFFFu) {
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) sum.add(surface.pixel(x, y) & bits_kept);
  }
}

// A level and a colour for one call. Drawn here, one statement each, since
// the order in which a call's arguments are evaluated is the compiler's
// choice, and the draws must not depend on it. (The colour comes first: the
// constants were recorded from a build that evaluated arguments right to
// left.)
struct Blend {
  int level;
  unsigned long colour;
};

Blend draw_blend(Draws& draws) {
  const unsigned long c = colour(draws);
  return {level(draws), c};
}

// A mask whose marks change every pixel or two, or in runs.
std::vector<PXDATA> random_mask(Draws& draws, size_t count) {
  std::vector<PXDATA> mask = random_pixels(draws, count);
  const bool runs = draws.one_in(2);
  uint32_t marked = 0;
  for (PXDATA& m : mask) {
    if (!runs || draws.one_in(9)) marked = draws.one_in(2) ? 0x00FF0000u : 0;
    // Any red byte from 1 to 255 marks; the other bytes are noise.
    m.value = (m.value & 0xFF00FFFFu) | (marked ? (draws.word() % 255 + 1) << 16 : 0);
  }
  return mask;
}

// The rows endRow - height .. endRow - 1 of a buffer `rows` high.
struct Band {
  int width, height, stride, end_row, rows;
};

// Runs of pixels: mostly short, sometimes long enough for the AVX-512 walk
// from a 64-byte boundary (1024 pixels and more).
int run_length(Draws& draws, int most) {
  return draws.one_in(16) ? draws.between(1024, 2500) : draws.between(1, most);
}

Band random_band(Draws& draws) {
  Band band{};
  band.stride = run_length(draws, 70);
  band.width = draws.one_in(12) ? 0 : draws.between(1, band.stride);
  band.rows = draws.between(1, 12);
  band.height = draws.one_in(12) ? 0 : draws.between(1, band.rows);
  band.end_row = draws.between(band.height, band.rows);
  return band;
}

constexpr int kKernelCases = 4000;

TEST(Golden, Kernels) {
  using Fill = void (*)(PXDATA*, int, int, int, int, int, unsigned long);
  using Masked = void (*)(PXDATA*, PXDATA*, int, int, int, int, int, int, int, unsigned long,
                          unsigned long, int);
  using FeedIn = void (*)(PXDATA*, PXDATA*, int, int, unsigned long);
  using FeedOut = void (*)(PXDATA*, int, int, unsigned long);
  const Fill fills[] = {DrawSemiTrans_subNormal, DrawSemiTrans_subMMX};
  const Masked maskeds[] = {DrawSemiTransMJump_subNormal, DrawSemiTransMJump_subMMX};
  const FeedIn feed_ins[] = {FeedInNormal, FeedInMMX};
  const FeedOut feed_outs[] = {FeedOutNormal, FeedOutMMX};
  SCOPED_TRACE(paths("plain", kernels::plain_rows_path()));
  SCOPED_TRACE(paths("MMX", kernels::mmx_rows_path()));

  Draws draws(0x6B65726E656C73u);
  Checksum sum;
  for (int i = 0; i < kKernelCases; ++i) {
    const int variant = i % 2;
    switch (i / 2 % 4) {
      case 0: {
        const Band band = random_band(draws);
        auto pixels = random_pixels(draws, static_cast<size_t>(band.stride) * band.rows);
        const Blend blend = draw_blend(draws);
        fills[variant](pixels.data(), band.width, band.height, band.stride, band.end_row,
                       blend.level, blend.colour);
        add_pixels(sum, pixels);
        break;
      }
      case 1: {
        const Band band = random_band(draws);
        const int mask_stride = draws.between(std::max(band.width, 1), band.stride + 10);
        const int mask_rows = draws.between(std::max(band.height, 1), 14);
        const int mask_end_row = draws.between(band.height, mask_rows);
        auto pixels = random_pixels(draws, static_cast<size_t>(band.stride) * band.rows);
        auto mask = random_mask(draws, static_cast<size_t>(mask_stride) * mask_rows);
        const int lvl = level(draws);
        const unsigned long marked = colour(draws), unmarked = colour(draws);
        maskeds[variant](pixels.data(), mask.data(), band.width, band.height, band.stride,
                         band.end_row, mask_stride, mask_end_row, lvl, marked, unmarked,
                         draws.one_in(2) ? 0 : draws.between(1, 3));
        add_pixels(sum, pixels);
        break;
      }
      case 2: {
        const int count = draws.one_in(10) ? 0 : run_length(draws, 700);
        auto dest = random_pixels(draws, count);
        auto src = random_pixels(draws, count);
        const Blend blend = draw_blend(draws);
        feed_ins[variant](dest.data(), src.data(), count, blend.level, blend.colour);
        add_pixels(sum, dest);
        add_pixels(sum, src);
        break;
      }
      case 3: {
        const int count = draws.one_in(10) ? 0 : run_length(draws, 700);
        auto pixels = random_pixels(draws, count);
        const Blend blend = draw_blend(draws);
        feed_outs[variant](pixels.data(), count, blend.level, blend.colour);
        add_pixels(sum, pixels);
        break;
      }
    }
    trace("kernels", i, sum);
  }
  // Runs of 2^22 pixels and more from one buffer into another: the MMX rule
  // never reads its destination there, and streams it past the caches.
  for (const FeedIn feed_in : feed_ins) {
    const size_t count = (size_t{1} << 22) + draws.between(1, 99);
    auto dest = random_pixels(draws, count);
    auto src = random_pixels(draws, count);
    const Blend blend = draw_blend(draws);
    feed_in(dest.data(), src.data(), static_cast<int>(count), blend.level, blend.colour);
    add_pixels(sum, dest);
    trace("kernels, streaming", kKernelCases, sum);
  }
  EXPECT_EQ(sum.value(), 0x7F6D2DF4DC5A35C6u) << std::hex << "kernels: 0x" << sum.value();
}

// Strengths from 0 to 1 in steps of 1/64, the pre-blur's 1/2.55 and a few
// beyond the ends.
float strength(Draws& draws) {
  switch (draws.between(0, 9)) {
    case 0: return 1.0f / 2.55f;
    case 1: return static_cast<float>(draws.between(-8, -1)) / 4.0f;
    case 2: return 1.0f + static_cast<float>(draws.between(1, 8)) / 4.0f;
    default: return static_cast<float>(draws.between(0, 64)) / 64.0f;
  }
}

// Sizes from 1 to `most`, small ones more often than a uniform draw gives.
int extent(Draws& draws, int most) {
  return draws.one_in(3) ? draws.between(1, 4) : draws.between(1, most);
}

// Widths as extent's, and now and then up to 300: a blur row of several
// blocks of the widest vector, a stretch of a second chunk of columns.
int wide_extent(Draws& draws, int most) {
  return draws.one_in(10) ? draws.between(most + 1, 300) : extent(draws, most);
}

constexpr int kBlurCases = 500;

TEST(Golden, BufferBlur) {
  SCOPED_TRACE(paths("blur", blur::blur_row_path()));
  Draws draws(0x626C75722062756Bu);
  Checksum sum;
  for (int i = 0; i < kBlurCases; ++i) {
    const int width = wide_extent(draws, 90), height = extent(draws, 40);
    auto pixels = random_pixels(draws, static_cast<size_t>(width) * height);
    BokashiBitmap(pixels.data(), width, height, strength(draws));
    add_pixels(sum, pixels);
    trace("buffer-blur", i, sum);
  }
  EXPECT_EQ(sum.value(), 0x46FD90C5CFBE6DD3u) << std::hex << "buffer blur: 0x" << sum.value();
}

TEST(Golden, DeviceContextBlur) {
  SCOPED_TRACE(paths("blur", blur::blur_row_path()));
  Draws draws(0x626C757220646373u);
  Checksum sum;
  for (int i = 0; i < kBlurCases; ++i) {
    const int width = wide_extent(draws, 90), height = extent(draws, 40);
    Surface surface(width, height, 32, draws.one_in(3));
    ASSERT_TRUE(surface.valid());
    fill_randomly(surface, draws);
    BokashiBitmap2(surface.dc(), width, height, strength(draws));
    add_surface(sum, surface);
    trace("dc-blur", i, sum);
  }
  EXPECT_EQ(sum.value(), 0xA2FD1DDC86A84F09u)
      << std::hex << "device-context blur: 0x" << sum.value();
}

constexpr int kStretchCases = 400;

// A stretch between two random sizes from a 32- or 24-bit source; `keep`
// redraws the sizes until it accepts them.
template <class Keep>
void stretch_cases(const char* family, uint64_t seed, int (*stretch)(HDC, int, int, HDC, int, int),
                   Keep keep, Checksum& sum) {
  SCOPED_TRACE(paths("stretch", stretch::cross_render_path()));
  Draws draws(seed);
  for (int i = 0; i < kStretchCases; ++i) {
    int src_width, src_height, dest_width, dest_height;
    do {
      src_width = wide_extent(draws, 70);
      src_height = extent(draws, 50);
      dest_width = wide_extent(draws, 70);
      dest_height = extent(draws, 50);
    } while (!keep(src_width, src_height, dest_width, dest_height));
    Surface src(src_width, src_height, draws.one_in(4) ? 24 : 32);
    Surface dest(dest_width, dest_height, 32);
    ASSERT_TRUE(src.valid() && dest.valid());
    fill_randomly(src, draws);
    fill_randomly(dest, draws);
    sum.add(stretch(dest.dc(), dest_width, dest_height, src.dc(), src_width, src_height));
    add_surface(sum, dest);
    // OrgStretchBlt softens a 32-bit source in place before a strong reduction.
    if (src.bits() == 32) add_surface(sum, src);
    trace(family, i, sum);
  }
}

TEST(Golden, OwnStretch) {
  Checksum sum;
  stretch_cases("stretch", 0x7374726574636831u, OrgStretchBlt,
                [](int, int, int, int) { return true; }, sum);
  EXPECT_EQ(sum.value(), 0xBEABFC97C2C21F88u) << std::hex << "OrgStretchBlt: 0x" << sum.value();
}

TEST(Golden, SecondStretch) {
  // Without an enlarged axis the platform's halftone stretch draws the whole
  // picture, and that is the platform's own.
  Checksum sum;
  stretch_cases("stretch2", 0x7374726574636832u, OrgStretchBlt2,
                [](int sw, int sh, int dw, int dh) { return dw > sw || dh > sh; }, sum);
  EXPECT_EQ(sum.value(), 0x925394BAE938609Au) << std::hex << "OrgStretchBlt2: 0x" << sum.value();
}

// The placements fill with the platform's solid brush, which decides the
// reserved byte of the pixels it fills: that byte is left out. Their colours
// keep the top byte 0, which the platform's brush would read as a palette
// reference.
constexpr uint32_t kColourBits = 0x00FFFFFFu;
unsigned long fill_colour(Draws& draws) { return draws.word() & kColourBits; }

// The image at the origin of a top-down section, with a margin of other
// pixels beyond its right and bottom edges, so that a transfer reaching past
// the image shows.
std::unique_ptr<Surface> image_surface(Draws& draws, const BGIMAGE& image) {
  auto surface = std::make_unique<Surface>(image.width + 3, image.height + 2, 32, true);
  fill_randomly(*surface, draws);
  return surface;
}

constexpr int kPlacementRounds = 40;

TEST(Golden, WindowPlacements) {
  const WindowTile tiles[] = {PaintBGCTile, lt_tile, PaintBGLBTile, PaintBGRTTile, PaintBGRBTile};
  const WindowSingle singles[] = {PaintBGCenter, left_top, PaintBGLeftBottom, PaintBGRightTop,
                                  PaintBGRightBottom};
  Draws draws(0x77696E646F777321u);
  Checksum sum;
  int index = 0;
  for (int round = 0; round < kPlacementRounds; ++round) {
    for (int member = 0; member < 10; ++member, ++index) {
      const int area_width = extent(draws, 60), area_height = extent(draws, 45);
      BGIMAGE image{extent(draws, 24), extent(draws, 24)};
      const int dest_width = draws.between(1, area_width);
      const int dest_height = draws.between(1, area_height);
      const int left = draws.between(0, area_width - dest_width);
      const int top = draws.between(0, area_height - dest_height);
      Window area(0, 0, area_width, area_height);
      auto source = image_surface(draws, image);
      Surface dest(dest_width, dest_height, 32, true);
      fill_randomly(dest, draws);
      RECT view{left, top, left + dest_width, top + dest_height};
      RECT rect{0, 0, dest_width, dest_height};
      if (member < 5) {
        tiles[member](area.get(), nullptr, dest.dc(), source->dc(), &view, &rect, &image);
      } else {
        singles[member - 5](area.get(), nullptr, dest.dc(), source->dc(), &view, &rect, &image,
                            fill_colour(draws));
      }
      add_surface(sum, dest, kColourBits);
      trace("window-placements", index, sum);
    }
  }
  EXPECT_EQ(sum.value(), 0xF273E534DB11A868u) << std::hex << "window placements: 0x" << sum.value();
}

using Canvas = void (*)(HDC, HDC, RECT*, BGIMAGE*, unsigned long);

TEST(Golden, CanvasPlacements) {
  // The scroll-bar allowances differ between platforms: a member that
  // queries one gets a canvas wider (or taller) by it, which puts its
  // anchors where they would be on a canvas R x B with no allowance, and
  // only R x B is compared.
  struct Member {
    Canvas paint;
    bool queries_vs, queries_hs;
  };
  const Member members[] = {
      {PaintBGLeftTop_NoEveryWindow, false, false},  {PaintBGLeftBottom_NoEveryWindow, false, true},
      {PaintBGRightTop_NoEveryWindow, true, false},  {PaintBGRightBottom_NoEveryWindow, true, true},
      {PaintBGCenter_NoEveryWindow, true, true},     {PaintBGLTTile_NoEveryWindow, false, false},
      {PaintBGLBTile_NoEveryWindow, false, true},    {PaintBGRTTile_NoEveryWindow, true, false},
      {PaintBGRBTile_NoEveryWindow, true, true},     {PaintBGCTile_NoEveryWindow, true, true},
  };
  const int vs = GetSystemMetrics(SM_CXVSCROLL), hs = GetSystemMetrics(SM_CYHSCROLL);
  Draws draws(0x63616E7661736573u);
  Checksum sum;
  int index = 0;
  for (int round = 0; round < kPlacementRounds; ++round) {
    for (const Member& member : members) {
      const int right = extent(draws, 70), bottom = extent(draws, 50);
      const int left = draws.between(0, right / 3), top = draws.between(0, bottom / 3);
      BGIMAGE image{extent(draws, 24), extent(draws, 24)};
      auto source = image_surface(draws, image);
      const int canvas_right = right + (member.queries_vs ? vs : 0);
      const int canvas_bottom = bottom + (member.queries_hs ? hs : 0);
      Surface canvas(canvas_right, canvas_bottom, 32, true);
      fill_randomly(canvas, draws);
      RECT rect{left, top, canvas_right, canvas_bottom};
      member.paint(canvas.dc(), source->dc(), &rect, &image, fill_colour(draws));
      sum.add(static_cast<int>(rect.left));
      sum.add(static_cast<int>(rect.top));
      for (int y = 0; y < bottom; ++y) {
        for (int x = 0; x < right; ++x) sum.add(canvas.pixel(x, y) & kColourBits);
      }
      trace("canvas-placements", index++, sum);
    }
    // The cut-out of one window's part of a canvas, the part inside the
    // canvas window whatever the edge amounts.
    const int canvas_x = draws.between(0, 100), canvas_y = draws.between(0, 100);
    const int part_width = draws.between(13, 38), part_height = draws.between(13, 28);
    Window canvas_window(canvas_x, canvas_y, 90, 70);
    // One draw a statement, as for draw_blend, in the order the constant was
    // recorded with.
    const int part_y = canvas_y + draws.between(3, 67 - part_height);
    const int part_x = canvas_x + draws.between(3, 87 - part_width);
    Window part(part_x, part_y, part_width, part_height);
    Surface canvas(90, 70, 32, true), dest(45, 35, 32, true);
    fill_randomly(canvas, draws);
    fill_randomly(dest, draws);
    RECT edge{draws.between(-3, 6), draws.between(-3, 6), draws.between(-6, 3),
              draws.between(-6, 3)};
    RECT rect{0, 0, 45, 35};
    BGIMAGE image{1, 1};
    PaintBGNoEveryWindow(canvas_window.get(), part.get(), dest.dc(), canvas.dc(), &edge, &rect,
                         &image);
    add_surface(sum, dest, kColourBits);
    trace("canvas-placements", index++, sum);
  }
  EXPECT_EQ(sum.value(), 0x81012FF15197F3BAu) << std::hex << "canvas placements: 0x" << sum.value();
}

}  // namespace
}  // namespace kvrn::golden
