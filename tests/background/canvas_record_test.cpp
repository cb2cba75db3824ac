// SPDX-License-Identifier: MIT
// The canvas placements' and the cut-out's exact sequences of fills,
// scroll-bar queries and transfers, and what they leave in the canvas
// rectangle, read from the software platform's record.
#include <algorithm>
#include <climits>

#include "tests/background/record_support.h"

namespace kvrn::test {
namespace {

using CanvasPaint = void (*)(HDC, HDC, RECT*, BGIMAGE*, unsigned long);

// One placement call and what it must do. The expected calls are compared as a whole sequence, so
// an extra, missing or reordered call fails the case even if the picture would be the same.
struct CanvasCase {
  const char* what;
  CanvasPaint paint;
  RECT canvas;
  BGIMAGE image;
  Calls expected;
  // The canvas rectangle once the placement returns. The placements write to the rectangle they
  // are given, so this is a result to check as much as the calls are.
  RECT after;
};

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class CanvasRecord : public ::testing::Test {
 protected:
  // Fixed sizes keep the expected coordinates independent of the platform's defaults; the traces
  // below use 17 for both.
  ScrollBars bars{17, 17};

  // The canvas's bitmap spans R x B, within reason.
  static int bitmap_length(LONG far) { return std::clamp<LONG>(far, 1, 1000); }

  void check(const CanvasCase& c) {
    SCOPED_TRACE(c.what);
    Surface canvas(bitmap_length(c.canvas.right), bitmap_length(c.canvas.bottom));
    Surface image_surface(8, 8);
    RECT rect = c.canvas;
    BGIMAGE image = c.image;
    const soft::LiveObjects before = soft::live_objects();
    const Calls calls =
        record([&] { c.paint(canvas.dc(), image_surface.dc(), &rect, &image, kColor); });
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(soft::live_objects(), before) << "the fill's brush is deleted";
    EXPECT_TRUE(same(rect, c.after)) << rect.left << ", " << rect.top << ", " << rect.right
                                     << ", " << rect.bottom;
  }
};

// The top of 30 is deliberately not zero: it enters the bottom and centre anchors, and kCleared
// shows it set to 0 afterwards.
constexpr RECT kCanvas{0, 30, 600, 400};
constexpr RECT kCleared{0, 0, 600, 400};
constexpr RECT kIndented{12, 30, 600, 400};
constexpr BGIMAGE kImage{100, 80};

// The fill comes first, from row 0 because the top is cleared before it, yet the anchors still use
// the original top. Right-bottom gives x = 600 - 100 - 17 = 483 and y = 400 - 80 - 30 - 17 = 273.
// Centre gives x = (600 - 17) / 2 - 50 = 241 and y = (400 - 0 - 30 - 17) / 2 - 40 + 30 = 166; with
// a left edge of 12 the y becomes 160.
TEST_F(CanvasRecord, SingleImageFillsTheRectangleThenDrawsTheWholeImage) {
  const CanvasCase cases[] = {
      {"right-bottom", PaintBGRightBottom_NoEveryWindow, kCanvas, kImage,
       fill(0, 0, 600, 400) + vs() + hs() + blt(483, 273, 100, 80, 0, 0), kCleared},
      {"left-top", PaintBGLeftTop_NoEveryWindow, kCanvas, kImage,
       fill(0, 0, 600, 400) + blt(0, 30, 100, 80, 0, 0), kCleared},
      {"left-bottom", PaintBGLeftBottom_NoEveryWindow, kCanvas, kImage,
       fill(0, 0, 600, 400) + hs() + blt(0, 273, 100, 80, 0, 0), kCleared},
      {"right-top", PaintBGRightTop_NoEveryWindow, kCanvas, kImage,
       fill(0, 0, 600, 400) + vs() + blt(483, 30, 100, 80, 0, 0), kCleared},
      {"centre", PaintBGCenter_NoEveryWindow, kCanvas, kImage,
       fill(0, 0, 600, 400) + vs() + hs() + blt(241, 166, 100, 80, 0, 0), kCleared},
      {"centre, left edge counts against the height and is cleared",
       PaintBGCenter_NoEveryWindow, kIndented, kImage,
       fill(0, 0, 600, 400) + vs() + hs() + blt(241, 160, 100, 80, 0, 0), kCleared},
      {"left-top keeps the left edge", PaintBGLeftTop_NoEveryWindow, kIndented, kImage,
       fill(12, 0, 600, 400) + blt(0, 30, 100, 80, 0, 0), {12, 0, 600, 400}},
      {"right-bottom keeps the left edge", PaintBGRightBottom_NoEveryWindow, kIndented, kImage,
       fill(12, 0, 600, 400) + vs() + hs() + blt(483, 273, 100, 80, 0, 0), {12, 0, 600, 400}},
      {"centre, halvings truncate toward zero", PaintBGCenter_NoEveryWindow, {0, 0, 10, 10},
       {101, 81}, fill(0, 0, 10, 10) + vs() + hs() + blt(-53, -43, 101, 81, 0, 0),
       {0, 0, 10, 10}},
  };
  for (const CanvasCase& c : cases) check(c);
}

// No fill is expected here, since the tiles cover the canvas. The centred grid starts from the
// single image's anchor, (241, 166), and steps back to the first cell at or before 0: 241, 141,
// 41, -59 across and 166, 86, 6, -74 down. In the 117 by 97 case the anchor is (50, 40); row -40
// ends exactly at 0 and is kept, while column -50 also ends at 0 and is dropped.
TEST_F(CanvasRecord, TiledCoverTheCanvasRowsOuter) {
  const CanvasCase cases[] = {
      {"centre", PaintBGCTile_NoEveryWindow, kCanvas, kImage,
       vs() + hs() +
           tiles({-74, 6, 86, 166, 246, 326}, {-59, 41, 141, 241, 341, 441, 541}, 100, 80),
       kCleared},
      {"left-top", PaintBGLTTile_NoEveryWindow, kCanvas, kImage,
       tiles({30, 110, 190, 270, 350}, {0, 100, 200, 300, 400, 500}, 100, 80), kCleared},
      {"left-top, columns while below the right edge less the left one",
       PaintBGLTTile_NoEveryWindow, {150, 30, 600, 400}, kImage,
       tiles({30, 110, 190, 270, 350}, {0, 100, 200, 300, 400}, 100, 80), {150, 0, 600, 400}},
      {"left-bottom", PaintBGLBTile_NoEveryWindow, kCanvas, kImage,
       hs() + tiles({273, 193, 113, 33, -47}, {0, 100, 200, 300, 400, 500}, 100, 80), kCleared},
      {"right-top", PaintBGRTTile_NoEveryWindow, kCanvas, kImage,
       vs() + tiles({30, 110, 190, 270, 350}, {483, 383, 283, 183, 83, -17}, 100, 80), kCleared},
      {"right-bottom", PaintBGRBTile_NoEveryWindow, kCanvas, kImage,
       vs() + hs() + tiles({273, 193, 113, 33, -47}, {483, 383, 283, 183, 83, -17}, 100, 80),
       kCleared},
      // Rows go on while they reach row 0 (y + h >= 0), columns while they
      // reach past column 0 (x + w > 0).
      {"right-bottom, a row ending at row 0 is made, a column ending at column 0 is not",
       PaintBGRBTile_NoEveryWindow, {0, 0, 117, 97}, {50, 40},
       vs() + hs() + tiles({40, 0, -40}, {50, 0}, 50, 40), {0, 0, 117, 97}},
  };
  for (const CanvasCase& c : cases) check(c);
}

TEST_F(CanvasRecord, ScrollBarSizesAreAskedOnEveryCall) {
  check({"17", PaintBGRightBottom_NoEveryWindow, kCanvas, kImage,
         fill(0, 0, 600, 400) + vs() + hs() + blt(483, 273, 100, 80, 0, 0), kCleared});
  // Changes the sizes between two calls in one test, so a placement that kept the first answer
  // would still draw at (483, 273) instead of (480, 281).
  bars.set(20, 9);
  check({"20 and 9", PaintBGRightBottom_NoEveryWindow, kCanvas, kImage,
         fill(0, 0, 600, 400) + vs() + hs() + blt(480, 281, 100, 80, 0, 0), kCleared});
  // Here the anchor is x = (200 - 20) / 2 - 50 = 40 and y = (100 - 9) / 2 - 40 = 5, with 45.5 cut
  // to 45; one step back gives the first cell at (-60, -75).
  check({"centre, 20 and 9", PaintBGCTile_NoEveryWindow, {0, 0, 200, 100}, kImage,
         vs() + hs() + tiles({-75, 5, 85}, {-60, 40, 140}, 100, 80), {0, 0, 200, 100}});
}

// A zero or negative size in either direction counts as empty. Single placements still fill the
// canvas, tiled ones make no call at all, and neither asks for the scroll bars; the rectangle's
// top is cleared all the same.
TEST_F(CanvasRecord, EmptyImagesDrawNothing) {
  const CanvasPaint singles[] = {PaintBGLeftTop_NoEveryWindow, PaintBGLeftBottom_NoEveryWindow,
                                 PaintBGRightTop_NoEveryWindow, PaintBGRightBottom_NoEveryWindow,
                                 PaintBGCenter_NoEveryWindow};
  const CanvasPaint tiled[] = {PaintBGLTTile_NoEveryWindow, PaintBGLBTile_NoEveryWindow,
                               PaintBGRTTile_NoEveryWindow, PaintBGRBTile_NoEveryWindow,
                               PaintBGCTile_NoEveryWindow};
  for (const BGIMAGE image : {BGIMAGE{0, 80}, BGIMAGE{100, 0}, BGIMAGE{-100, 80},
                              BGIMAGE{100, -80}}) {
    for (CanvasPaint paint : singles) {
      check({"single", paint, kCanvas, image, fill(0, 0, 600, 400), kCleared});
    }
    for (CanvasPaint paint : tiled) check({"tiled", paint, kCanvas, image, {}, kCleared});
  }
}

TEST_F(CanvasRecord, ExtremeRectanglesAreComputedExactly) {
  const CanvasCase cases[] = {
      // The right anchor lies below INT_MIN: nothing is drawn.
      {"right-bottom, anchor outside int", PaintBGRightBottom_NoEveryWindow,
       {0, 30, INT_MIN + 10, 400}, kImage, fill(0, 0, INT_MIN + 10, 400) + vs() + hs(),
       {0, 0, INT_MIN + 10, 400}},
      // B - L - T - hs leaves int on the way, but the anchor itself fits.
      {"centre, anchor inside int", PaintBGCenter_NoEveryWindow, {INT_MIN, 0, 600, INT_MAX},
       kImage, fill(0, 0, 600, INT_MAX) + vs() + hs() + blt(241, 2147483599, 100, 80, 0, 0),
       {0, 0, 600, INT_MAX}},
      // Columns would run past INT_MAX, far beyond the canvas's right edge:
      // only the first of those past the edge is made.
      {"left-top tiles, columns beyond the right edge", PaintBGLTTile_NoEveryWindow,
       {INT_MIN, 30, 100, 31}, kImage, reach() + tiles({30}, {0, 100}, 100, 80),
       {INT_MIN, 0, 100, 31}},
  };
  for (const CanvasCase& c : cases) check(c);
}

// Rows and columns that begin far before the canvas's origin or far past its
// far edges are skipped by arithmetic, all but the one next to those that the
// canvas's bitmap shows.
TEST_F(CanvasRecord, FarOffsetsMakeOnlyTheCellsThatShow) {
  const CanvasCase cases[] = {
      {"left-top tiles from a top edge at INT_MIN", PaintBGLTTile_NoEveryWindow,
       {0, INT_MIN, 600, 400}, kImage,
       reach() + tiles({-128, -48, 32, 112, 192, 272, 352}, {0, 100, 200, 300, 400, 500}, 100, 80),
       kCleared},
      {"left-bottom tiles from a bottom anchor far below the canvas", PaintBGLBTile_NoEveryWindow,
       {0, -1000000000, 600, 400}, kImage,
       hs() + reach() +
           tiles({463, 383, 303, 223, 143, 63, -17}, {0, 100, 200, 300, 400, 500}, 100, 80),
       kCleared},
      {"centred tiles from a centre far above the canvas", PaintBGCTile_NoEveryWindow,
       {INT_MAX - 1000, 0, 600, 400}, kImage,
       vs() + hs() + reach() +
           tiles({-132, -52, 28, 108, 188, 268, 348}, {-59, 41, 141, 241, 341, 441, 541}, 100,
                 80),
       kCleared},
  };
  for (const CanvasCase& c : cases) check(c);
}

// Rows 1 high from `top` down to `bottom`, one column wide.
Calls rows_from(int top, int bottom) {
  Calls calls;
  for (int row = top; row < bottom; ++row) calls = calls + blt(0, row, 100, 1, 0, 0);
  return calls;
}

// Up to 64 cells wholly outside the canvas in a direction are all made, as
// the loops make them, with no question to the canvas: they show where its
// origin was moved or its bitmap is larger. One more, and the direction is
// cut to what the canvas's clip box shows and the nearest cell each side.
TEST_F(CanvasRecord, FewCellsOutsideTheCanvasAreAllMade) {
  const CanvasCase cases[] = {
      {"64 rows above", PaintBGLTTile_NoEveryWindow, {0, -64, 100, 2}, {100, 1},
       rows_from(-64, 2), {0, 0, 100, 2}},
      {"65 rows above", PaintBGLTTile_NoEveryWindow, {0, -65, 100, 2}, {100, 1},
       reach() + rows_from(-1, 2), {0, 0, 100, 2}},
      {"columns past a canvas whose left edge is negative", PaintBGLTTile_NoEveryWindow,
       {-200, 30, 300, 110}, kImage, tiles({30}, {0, 100, 200, 300, 400}, 100, 80),
       {-200, 0, 300, 110}},
  };
  for (const CanvasCase& c : cases) check(c);
}

// Where the canvas cannot say what shows, a far direction is cut only to the
// platform's coordinate range, which here holds every cell.
TEST_F(CanvasRecord, WithoutAClipBoxEveryCellInRangeIsMade) {
  soft::fail_nth_call(Op::GetClipBox, 1);
  check({"65 rows above, no clip box", PaintBGLTTile_NoEveryWindow, {0, -65, 100, 2}, {100, 1},
         reach() + rows_from(-65, 2), {0, 0, 100, 2}});
  soft::clear_failures();
}

// The edge values are added to the part's screen rectangle, (100, 50) to (400, 350), so negative
// right and bottom values shrink it. With 2, 2, -2, -2 the corners are (102, 52) and (398, 348);
// less the canvas window's origin (80, 20), the source starts at (22, 32) and is 296 by 296.
TEST(CutOut, CopiesThePartUnderTheWindow) {
  Window canvas_window(80, 20, 700, 500);
  Window part(100, 50, 300, 300);
  Surface canvas(8, 8), dest(8, 8);
  struct Case {
    RECT edge;
    Calls expected;
  };
  const Calls window_rect{{Op::GetWindowRect, {}}};
  // The record holds the screen coordinates passed in, before conversion, with the top-left corner
  // first.
  auto converts = [](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    return Calls{{Op::ScreenToClient, {x1, y1}}, {Op::ScreenToClient, {x2, y2}}};
  };
  const Case cases[] = {
      {{2, 2, -2, -2}, window_rect + converts(102, 52, 398, 348) + blt(0, 0, 296, 296, 22, 32)},
      {{0, 0, 0, 0}, window_rect + converts(100, 50, 400, 350) + blt(0, 0, 300, 300, 20, 30)},
      // An edge moved past INT_MAX: nothing is converted or drawn.
      {{INT_MAX, 0, 0, 0}, window_rect},
  };
  for (const Case& c : cases) {
    // The 1 by 1 destination rectangle and image do not limit the transfer: its expected size
    // comes from the window and the edges alone.
    RECT edge = c.edge, dest_rect{0, 0, 1, 1};
    BGIMAGE image{1, 1};
    const Calls calls = record([&] {
      PaintBGNoEveryWindow(canvas_window.get(), part.get(), dest.dc(), canvas.dc(), &edge,
                           &dest_rect, &image);
    });
    EXPECT_EQ(calls, c.expected);
  }
}

}  // namespace
}  // namespace kvrn::test
