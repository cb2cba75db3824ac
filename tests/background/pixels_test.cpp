// SPDX-License-Identifier: MIT
// The placements on real surfaces: an image whose every pixel is distinct is
// painted into a destination, and every destination pixel is compared with
// the image pixel that must land there (or the fill colour, or the untouched
// background). The expectations come from a modular model of the tile grid,
// not from stepping loops, and use only the platform's own operations, so the
// same tests run on the real API.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "tests/support/surfaces.h"
#include "tests/support/window_placements.h"

namespace kvrn::test {
namespace {

constexpr uint32_t kUntouched = 0x00ABCDEF;
constexpr unsigned long kColor = 0x00123456;  // 0x00BBGGRR
constexpr uint32_t kFilled = 0x00563412;      // the same colour as a pixel, 0x00RRGGBB
constexpr uint32_t kColour = 0x00FFFFFF;      // the reserved byte is not compared

uint32_t distinct(int x, int y) { return 0x00800000u | static_cast<uint32_t>(y << 8 | x); }

// A top-down surface, so that memory row = picture row.
struct Picture : Surface {
  Picture(int width, int height) : Surface(width, height, 32, true) {}
  uint32_t get(int x, int y) { return at(x, y) & kColour; }
};

constexpr uint32_t kBeyondImage = 0x00FF00FF;

void draw_distinct(Picture& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) picture.at(x, y) = distinct(x, y);
  }
}

// The image in a source surface with a margin beyond its right and bottom
// edges, so that a transfer reaching past the image shows.
struct Source : Picture {
  explicit Source(const BGIMAGE& image) : Picture(image.width + 3, image.height + 2) {
    fill(kBeyondImage);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) at(x, y) = distinct(x, y);
    }
  }
};

// Compares every pixel of `dest` with `expected(x, y)`; reports the first mismatch.
void expect_pixels(Picture& dest, const std::function<uint32_t(int, int)>& expected) {
  int mismatches = 0;
  std::ostringstream first;
  for (int y = 0; y < dest.height(); ++y) {
    for (int x = 0; x < dest.width(); ++x) {
      const uint32_t want = expected(x, y) & kColour;
      const uint32_t got = dest.get(x, y);
      if (got == want) continue;
      if (mismatches++ == 0) {
        first << "(" << x << ", " << y << "): got " << std::hex << got << ", want " << want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "first at " << first.str();
}

std::string describe(const char* name, const BGIMAGE& image, int left, int top) {
  std::ostringstream text;
  text << name << ", image " << image.width << "x" << image.height << ", view at " << left
       << ", " << top;
  return text.str();
}

int floor_mod(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }

enum class Anchor { Near, Far, Centre };

int anchor_of(Anchor anchor, int area, int size) {
  switch (anchor) {
    case Anchor::Near: return 0;
    case Anchor::Far: return area - size;
    case Anchor::Centre: return (area - size) / 2;
  }
  return 0;
}

// The image coordinate a tile grid shows at placement-area coordinate p. A
// centred image longer than the area repeats the band that covers the area.
int tiled_coordinate(Anchor anchor, int p, int area, int size) {
  const int origin = anchor_of(anchor, area, size);
  if (anchor == Anchor::Centre && size > area) return floor_mod(p, area) - origin;
  return floor_mod(p - origin, size);
}

struct Placement {
  const char* name;
  Anchor columns, rows;
};

constexpr int kAreaWidth = 40, kAreaHeight = 30;
constexpr int kDestWidth = 23, kDestHeight = 17;

struct View {
  int left, top;
};
// View offsets that keep the painted area inside the placement area.
constexpr View kViews[] = {{0, 0}, {5, 3}, {9, 4}, {17, 13}};
constexpr BGIMAGE kImages[] = {{7, 5}, {1, 1}, {50, 12}, {9, 45}};

// The five tiled placements of a window, each with its grid's anchors.
struct TiledWindowCase {
  Placement placement;
  WindowTile paint;
};
const TiledWindowCase kTiledWindowCases[] = {
    {{"PaintBGCTile", Anchor::Centre, Anchor::Centre}, PaintBGCTile},
    {{"PaintBGLTTile", Anchor::Near, Anchor::Near}, lt_tile},
    {{"PaintBGLBTile", Anchor::Near, Anchor::Far}, PaintBGLBTile},
    {{"PaintBGRTTile", Anchor::Far, Anchor::Near}, PaintBGRTTile},
    {{"PaintBGRBTile", Anchor::Far, Anchor::Far}, PaintBGRBTile},
};

TEST(Pixels, TiledWindowPlacementsCoverTheDestinationWithTheGrid) {
  Window area(0, 0, kAreaWidth, kAreaHeight);
  for (const TiledWindowCase& c : kTiledWindowCases) {
    for (BGIMAGE image : kImages) {
      for (View v : kViews) {
        SCOPED_TRACE(describe(c.placement.name, image, v.left, v.top));
        Source source(image);
        Picture dest(kDestWidth, kDestHeight);
        dest.fill(kUntouched);
        RECT view{v.left, v.top, v.left + kDestWidth, v.top + kDestHeight};
        RECT rect{0, 0, kDestWidth, kDestHeight};
        c.paint(area.get(), nullptr, dest.dc(), source.dc(), &view, &rect, &image);
        expect_pixels(dest, [&](int x, int y) {
          return distinct(
              tiled_coordinate(c.placement.columns, x + v.left, kAreaWidth, image.width),
              tiled_coordinate(c.placement.rows, y + v.top, kAreaHeight, image.height));
        });
      }
    }
  }
}

// The far corner of a very large placement area shows the same grid as any
// other part of it (the area is what the platform made of the size asked for).
TEST(Pixels, TiledWindowPlacementsShowTheGridAtTheFarCornerOfALargeArea) {
  Window window(0, 0, 1000000, 1000000);
  RECT client{};
  GetClientRect(window.get(), &client);
  const int aw = client.right, ah = client.bottom;
  ASSERT_GT(aw, kDestWidth);
  ASSERT_GT(ah, kDestHeight);
  for (const TiledWindowCase& c : kTiledWindowCases) {
    for (BGIMAGE image : {BGIMAGE{7, 5}, BGIMAGE{1, 1}}) {
      const View v{aw - kDestWidth, ah - kDestHeight};
      SCOPED_TRACE(describe(c.placement.name, image, v.left, v.top));
      Source source(image);
      Picture dest(kDestWidth, kDestHeight);
      dest.fill(kUntouched);
      RECT view{v.left, v.top, aw, ah};
      RECT rect{0, 0, kDestWidth, kDestHeight};
      c.paint(window.get(), nullptr, dest.dc(), source.dc(), &view, &rect, &image);
      expect_pixels(dest, [&](int x, int y) {
        return distinct(tiled_coordinate(c.placement.columns, x + v.left, aw, image.width),
                        tiled_coordinate(c.placement.rows, y + v.top, ah, image.height));
      });
    }
  }
}

TEST(Pixels, SingleImageWindowPlacementsDrawTheAnchoredImageOverTheFill) {
  struct Case {
    Placement placement;
    WindowSingle paint;
  };
  const Case cases[] = {
      {{"PaintBGCenter", Anchor::Centre, Anchor::Centre}, PaintBGCenter},
      {{"PaintBGLeftTop", Anchor::Near, Anchor::Near}, left_top},
      {{"PaintBGLeftBottom", Anchor::Near, Anchor::Far}, PaintBGLeftBottom},
      {{"PaintBGRightTop", Anchor::Far, Anchor::Near}, PaintBGRightTop},
      {{"PaintBGRightBottom", Anchor::Far, Anchor::Far}, PaintBGRightBottom},
  };
  Window area(0, 0, kAreaWidth, kAreaHeight);
  for (const Case& c : cases) {
    for (BGIMAGE image : kImages) {
      for (View v : kViews) {
        SCOPED_TRACE(describe(c.placement.name, image, v.left, v.top));
        Source source(image);
        Picture dest(kDestWidth, kDestHeight);
        dest.fill(kUntouched);
        RECT view{v.left, v.top, v.left + kDestWidth, v.top + kDestHeight};
        RECT rect{0, 0, kDestWidth, kDestHeight};
        c.paint(area.get(), nullptr, dest.dc(), source.dc(), &view, &rect, &image, kColor);
        const int left = anchor_of(c.placement.columns, kAreaWidth, image.width);
        const int top = anchor_of(c.placement.rows, kAreaHeight, image.height);
        expect_pixels(dest, [&](int x, int y) {
          const int column = x + v.left - left, row = y + v.top - top;
          const bool inside = column >= 0 && column < image.width && row >= 0 &&
                              row < image.height;
          return inside ? distinct(column, row) : kFilled;
        });
      }
    }
  }
}

// Canvas grids pass through their anchored copy; the right and bottom
// anchored ones leave the room for the scroll bars, and what lies beyond the
// anchored copy, untouched.
TEST(Pixels, CanvasGridsPassThroughTheAnchoredCopy) {
  constexpr int kWidth = 60, kHeight = 45;
  const int vs = GetSystemMetrics(SM_CXVSCROLL);
  const int hs = GetSystemMetrics(SM_CYHSCROLL);
  for (BGIMAGE image : {BGIMAGE{7, 5}, BGIMAGE{13, 11}}) {
    SCOPED_TRACE(describe("canvas", image, 0, 0));
    Source source(image);
    {
      SCOPED_TRACE("PaintBGCTile_NoEveryWindow");
      Picture canvas(kWidth, kHeight);
      canvas.fill(kUntouched);
      RECT rect{4, 6, kWidth, kHeight};
      PaintBGCTile_NoEveryWindow(canvas.dc(), source.dc(), &rect, &image, kColor);
      const int left = (kWidth - vs) / 2 - image.width / 2;
      const int top = (kHeight - 4 - 6 - hs) / 2 - image.height / 2 + 6;
      expect_pixels(canvas, [&](int x, int y) {
        return distinct(floor_mod(x - left, image.width), floor_mod(y - top, image.height));
      });
    }
    {
      SCOPED_TRACE("PaintBGRBTile_NoEveryWindow");
      Picture canvas(kWidth, kHeight);
      canvas.fill(kUntouched);
      RECT rect{0, 3, kWidth, kHeight};
      PaintBGRBTile_NoEveryWindow(canvas.dc(), source.dc(), &rect, &image, kColor);
      const int right = kWidth - vs, bottom = kHeight - 3 - hs;
      expect_pixels(canvas, [&](int x, int y) {
        if (x >= right || y >= bottom) return kUntouched;
        return distinct(floor_mod(x - right, image.width), floor_mod(y - bottom, image.height));
      });
    }
  }
}

// A canvas whose bitmap reaches past R x B, as the rectangle's negative left
// or top edge allows, shows every cell the loops make past the rectangle.
TEST(Pixels, CanvasBitmapsLargerThanTheRectangleShowEveryCell) {
  const int hs = GetSystemMetrics(SM_CYHSCROLL);
  BGIMAGE image{100, 80};
  Source source(image);
  {
    SCOPED_TRACE("PaintBGLTTile_NoEveryWindow, left edge -200");
    Picture canvas(600, 400);
    canvas.fill(kUntouched);
    RECT rect{-200, 30, 300, 400};
    PaintBGLTTile_NoEveryWindow(canvas.dc(), source.dc(), &rect, &image, kColor);
    // Columns while x < R - L = 500, rows from T = 30.
    expect_pixels(canvas, [&](int x, int y) {
      if (x >= 500 || y < 30) return kUntouched;
      return distinct(x % image.width, (y - 30) % image.height);
    });
  }
  {
    SCOPED_TRACE("PaintBGLBTile_NoEveryWindow, top edge -300");
    Picture canvas(300, 800);
    canvas.fill(kUntouched);
    RECT rect{0, -300, 300, 400};
    PaintBGLBTile_NoEveryWindow(canvas.dc(), source.dc(), &rect, &image, kColor);
    // Rows upward from B - h - T - hs, which lies below B.
    const int bottom = 400 - image.height + 300 - hs;
    expect_pixels(canvas, [&](int x, int y) {
      if (y >= bottom + image.height) return kUntouched;
      return distinct(x % image.width, floor_mod(y - bottom, image.height));
    });
  }
}

TEST(Pixels, CutOutCopiesThePartOfTheCanvasUnderTheWindow) {
  Window canvas_window(80, 20, 100, 100);
  Window part(90, 30, 30, 20);
  Picture canvas(60, 45), dest(32, 20);
  draw_distinct(canvas);
  dest.fill(kUntouched);
  RECT edge{1, 2, -1, -2}, rect{0, 0, 32, 20};
  BGIMAGE image{1, 1};
  PaintBGNoEveryWindow(canvas_window.get(), part.get(), dest.dc(), canvas.dc(), &edge, &rect,
                       &image);
  // The part's inner rectangle, (91, 32) to (119, 48) on the screen, is
  // (11, 12) to (39, 28) in the canvas window.
  expect_pixels(dest, [](int x, int y) {
    return x < 28 && y < 16 ? distinct(11 + x, 12 + y) : kUntouched;
  });
}

}  // namespace
}  // namespace kvrn::test
