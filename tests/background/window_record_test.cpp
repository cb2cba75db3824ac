// SPDX-License-Identifier: MIT
// The window placements' exact sequences of fills, area queries and
// transfers, read from the software platform's record.
#include <algorithm>
#include <climits>
#include <functional>
#include <optional>

#include "tests/background/record_support.h"

namespace kvrn::test {
namespace {

using Paint = std::function<void(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC,
                                 RECT* viewRect, RECT* destRect, BGIMAGE* image)>;
using WindowSingle = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*, unsigned long);

// Adapts the placements that take both windows and a colour to the common Paint signature. kColor
// is bound here, so the cases need not carry a colour of their own.
Paint single(WindowSingle paint) {
  return [paint](HWND paintWnd, HWND areaWnd, HDC dest, HDC src, RECT* view, RECT* rect,
                 BGIMAGE* image) { paint(paintWnd, areaWnd, dest, src, view, rect, image, kColor); };
}
// This placement is handed no window and so has no area to query: its cases expect no
// client_rect().
const Paint left_top = [](HWND, HWND, HDC dest, HDC src, RECT* view, RECT* rect, BGIMAGE* image) {
  PaintBGLeftTop(dest, src, view, rect, image, kColor);
};
// Given neither a window nor a colour, so its cases expect transfers alone.
const Paint lt_tile = [](HWND, HWND, HDC dest, HDC src, RECT* view, RECT* rect, BGIMAGE* image) {
  PaintBGLTTile(dest, src, view, rect, image);
};
const Paint center = single(PaintBGCenter);
const Paint left_bottom = single(PaintBGLeftBottom);
const Paint right_top = single(PaintBGRightTop);
const Paint right_bottom = single(PaintBGRightBottom);
// The tile placements from here on already match Paint without a wrapper. They take no colour, and
// their cases expect no fill.
const Paint c_tile = PaintBGCTile;
const Paint lb_tile = PaintBGLBTile;
const Paint rt_tile = PaintBGRTTile;
const Paint rb_tile = PaintBGRBTile;

struct Size {
  int width, height;
};

// Cases are written as positional initialisers, so the member order matters: a case that sets
// paint_window has to spell out area first, even when it keeps 300x200.
struct WindowCase {
  const char* what;
  Paint paint;
  RECT view;
  RECT dest;
  BGIMAGE image;
  Calls expected;
  Size area = {300, 200};
  // When set, the placement area is areaWnd's and paintWnd has this client size.
  std::optional<Size> paint_window = std::nullopt;
};

// A destination bitmap of the destination rectangle's size, as a window's
// would be, within reason.
int bitmap_length(LONG far) { return std::clamp<LONG>(far, 1, 1000); }

void check(const WindowCase& c) {
  SCOPED_TRACE(c.what);
  Surface dest(bitmap_length(c.dest.right), bitmap_length(c.dest.bottom)), src(8, 8);
  Window area(0, 0, c.area.width, c.area.height);
  std::optional<Window> painted;
  if (c.paint_window) painted.emplace(0, 0, c.paint_window->width, c.paint_window->height);
  HWND paintWnd = painted ? painted->get() : area.get();
  HWND areaWnd = painted ? area.get() : nullptr;
  RECT view = c.view, rect = c.dest;
  BGIMAGE image = c.image;
  const soft::LiveObjects before = soft::live_objects();
  const Calls calls =
      record([&] { c.paint(paintWnd, areaWnd, dest.dc(), src.dc(), &view, &rect, &image); });
  EXPECT_EQ(calls, c.expected);
  EXPECT_EQ(soft::live_objects(), before) << "the fill's brush is deleted";
  // Window placements read their rectangles and image and never write them.
  EXPECT_TRUE(view.left == c.view.left && view.top == c.view.top && view.right == c.view.right &&
              view.bottom == c.view.bottom);
  EXPECT_TRUE(rect.left == c.dest.left && rect.top == c.dest.top && rect.right == c.dest.right &&
              rect.bottom == c.dest.bottom);
  EXPECT_TRUE(image.width == c.image.width && image.height == c.image.height);
}

// The same size as the default area, so a case using it as both view and destination has no
// offset: positions in the area are also positions in the destination.
constexpr RECT kWhole{0, 0, 300, 200};
constexpr BGIMAGE kImage{100, 80};

// The order is fill, then area query, then at most one transfer; an image that does not show loses
// only the transfer. Left-bottom and right-top query twice when areaWnd is given and draw only if
// the area's width less the image's fits in paintWnd. With a 300 wide area, a 100 wide image
// leaves 200, which stops at a paintWnd of 150 or 199 and passes at 200; a 160 wide image leaves
// 140 and passes at 150.
TEST(SingleImageWindow, FillsFirstThenDrawsTheVisiblePart) {
  // Left-top cuts the image by the view's origin: at (30, 10) a 100x80 image leaves 70x70 from
  // source (30, 10). Centre puts it at ((300 - 100) / 2, (200 - 80) / 2) = (100, 60), less the
  // view's origin. An image 400 wide is cut to 300 from source x = 50 instead. The edge tests
  // differ: a centred image ending exactly at the painted left edge (x = -100) is still
  // transferred, one pixel further left it is not, while left-top makes no transfer once the
  // remaining width is 0.
  const WindowCase cases[] = {
      {"left-top, whole view", left_top, kWhole, kWhole, kImage,
       fill(0, 0, 300, 200) + blt(0, 0, 100, 80, 0, 0)},
      {"left-top, offset view", left_top, {30, 10, 330, 210}, kWhole, kImage,
       fill(0, 0, 300, 200) + blt(0, 0, 70, 70, 30, 10)},
      {"left-top, view begins at the right edge", left_top, {100, 0, 400, 200}, kWhole, kImage,
       fill(0, 0, 300, 200)},
      {"left-top, view begins at the bottom edge", left_top, {0, 80, 300, 280}, kWhole, kImage,
       fill(0, 0, 300, 200)},
      {"left-top, view beyond the image", left_top, {150, 90, 450, 290}, kWhole, kImage,
       fill(0, 0, 300, 200)},
      {"centre", center, kWhole, kWhole, kImage,
       fill(0, 0, 300, 200) + client_rect() + blt(100, 60, 100, 80, 0, 0)},
      {"centre, image wider than the area", center, kWhole, kWhole, {400, 100},
       fill(0, 0, 300, 200) + client_rect() + blt(0, 50, 300, 100, 50, 0)},
      {"centre, image taller than the area", center, kWhole, kWhole, {100, 300},
       fill(0, 0, 300, 200) + client_rect() + blt(100, 0, 100, 200, 0, 50)},
      {"centre, image above the painted area", center, {0, 150, 300, 200}, {0, 0, 300, 50},
       kImage, fill(0, 0, 300, 50) + client_rect()},
      {"centre, image touches the painted area's left edge", center, {200, 0, 300, 200},
       {0, 0, 100, 200}, kImage,
       fill(0, 0, 100, 200) + client_rect() + blt(-100, 60, 100, 80, 0, 0)},
      {"centre, image just left of the painted area", center, {201, 0, 300, 200},
       {0, 0, 99, 200}, kImage, fill(0, 0, 99, 200) + client_rect()},
      {"centre in areaWnd, paintWnd's size plays no part", center, kWhole, kWhole, kImage,
       fill(0, 0, 300, 200) + client_rect() + blt(100, 60, 100, 80, 0, 0), {300, 200},
       Size{150, 200}},
      {"left-bottom, narrow window stops", left_bottom, kWhole, kWhole, kImage,
       fill(0, 0, 300, 200) + client_rect(2), {300, 200}, Size{150, 200}},
      {"left-bottom, narrow window passes for a wider image", left_bottom, kWhole, kWhole,
       {160, 80}, fill(0, 0, 300, 200) + client_rect(2) + blt(0, 120, 160, 80, 0, 0),
       {300, 200}, Size{150, 200}},
      {"left-bottom, offset view", left_bottom, {30, 0, 300, 200}, {0, 0, 270, 200}, kImage,
       fill(0, 0, 270, 200) + client_rect() + blt(0, 120, 70, 80, 30, 0)},
      {"left-bottom, painted area ends above the image", left_bottom, {0, 0, 300, 119},
       {0, 0, 300, 119}, kImage, fill(0, 0, 300, 119) + client_rect()},
      {"right-bottom", right_bottom, kWhole, kWhole, kImage,
       fill(0, 0, 300, 200) + client_rect() + blt(200, 120, 100, 80, 0, 0)},
      {"right-bottom, painted area ends left of the image", right_bottom, {0, 0, 199, 200},
       {0, 0, 199, 200}, kImage, fill(0, 0, 199, 200) + client_rect()},
      {"right-bottom, image larger than the area keeps its corner", right_bottom, kWhole, kWhole,
       {400, 250}, fill(0, 0, 300, 200) + client_rect() + blt(-100, -50, 400, 250, 0, 0)},
      {"right-top, offset view", right_top, {0, 30, 300, 200}, {0, 0, 300, 170}, kImage,
       fill(0, 0, 300, 170) + client_rect() + blt(200, 0, 100, 50, 0, 30)},
      {"right-top, view begins at the bottom edge", right_top, {0, 80, 300, 200},
       {0, 0, 300, 120}, kImage, fill(0, 0, 300, 120) + client_rect()},
      {"right-top, narrow window stops", right_top, kWhole, kWhole, kImage,
       fill(0, 0, 300, 200) + client_rect(2), {300, 200}, Size{199, 200}},
      {"right-top, narrow window passes at exactly the image's width", right_top, kWhole, kWhole,
       kImage, fill(0, 0, 300, 200) + client_rect(2) + blt(200, 0, 100, 80, 0, 0), {300, 200},
       Size{200, 200}},
  };
  for (const WindowCase& c : cases) check(c);
}

TEST(TiledWindow, TransfersEveryCellInItsOrder) {
  const WindowCase cases[] = {
      {"centre", c_tile, kWhole, kWhole, kImage,
       client_rect() + tiles({-20, 60, 140}, {0, 100, 200}, 100, 80)},
      {"centre, image wider than the area: cells of the area's width from the centred band",
       c_tile, kWhole, kWhole, {400, 100},
       client_rect() + blt(0, -50, 300, 100, 50, 0) + blt(0, 50, 300, 100, 50, 0) +
           blt(0, 150, 300, 100, 50, 0)},
      {"centre, centred copy above the painted area is not stepped", c_tile, {0, 150, 300, 200},
       {0, 0, 300, 50}, kImage, client_rect() + tiles({-90, -10}, {0, 100, 200}, 100, 80)},
      {"centre, far centre stepped back by whole cells", c_tile, kWhole, kWhole, kImage,
       client_rect() + tiles({-40, 40, 120}, {-50, 50, 150, 250}, 100, 80), {1000, 800}},
      {"centre, centred copy far above: every row from it", c_tile, {0, 1900, 300, 2000},
       {0, 0, 300, 100}, kImage,
       client_rect() + tiles({-940, -860, -780, -700, -620, -540, -460, -380, -300, -220, -140,
                              -60, 20},
                             {0, 100, 200}, 100, 80),
       {300, 2000}},
      {"centre, 1x1 image in a huge area", c_tile, {0, 0, 2, 2}, {0, 0, 2, 2}, {1, 1},
       client_rect() + tiles({0, 1}, {0, 1}, 1, 1), {1 << 30, 1 << 30}},
      {"left-top", lt_tile, {130, 50, 330, 150}, {0, 0, 200, 100}, kImage,
       blt(0, 0, 70, 30, 30, 50) + blt(70, 0, 100, 30, 0, 50) + blt(170, 0, 100, 30, 0, 50) +
           blt(0, 30, 70, 80, 30, 0) + blt(70, 30, 100, 80, 0, 0) + blt(170, 30, 100, 80, 0, 0)},
      {"left-top, empty destination", lt_tile, {130, 50, 330, 50}, {0, 0, 200, 0}, kImage, {}},
      {"left-bottom", lb_tile, {130, 50, 330, 150}, {0, 0, 200, 100}, kImage,
       client_rect() + blt(0, 70, 70, 80, 30, 0) + blt(70, 70, 100, 80, 0, 0) +
           blt(170, 70, 100, 80, 0, 0) + blt(0, -10, 70, 80, 30, 0) +
           blt(70, -10, 100, 80, 0, 0) + blt(170, -10, 100, 80, 0, 0)},
      {"left-bottom, a row on the top edge is followed by one above it", lb_tile,
       {0, 40, 100, 140}, {0, 0, 100, 100}, kImage,
       client_rect() + tiles({80, 0, -80}, {0}, 100, 80)},
      {"right-bottom", rb_tile, kWhole, kWhole, kImage,
       client_rect() + tiles({120, 40, -40}, {200, 100, 0, -100}, 100, 80)},
      {"right-bottom, far anchor stepped back to the far edges", rb_tile, kWhole, kWhole, kImage,
       client_rect() + tiles({160, 80, 0, -80}, {300, 200, 100, 0, -100}, 100, 80),
       {1000, 800}},
      {"right-top", rt_tile, {130, 50, 330, 150}, {0, 0, 170, 100}, kImage,
       client_rect() + blt(70, 0, 100, 30, 0, 50) + blt(-30, 0, 100, 30, 0, 50) +
           blt(70, 30, 100, 80, 0, 0) + blt(-30, 30, 100, 80, 0, 0)},
      {"right-top, a row whose top is on the bottom edge is made", rt_tile, {130, 50, 300, 160},
       {0, 0, 170, 110}, kImage,
       client_rect() + blt(70, 0, 100, 30, 0, 50) + blt(-30, 0, 100, 30, 0, 50) +
           blt(70, 30, 100, 80, 0, 0) + blt(-30, 30, 100, 80, 0, 0) +
           blt(70, 110, 100, 80, 0, 0) + blt(-30, 110, 100, 80, 0, 0)},
  };
  for (const WindowCase& c : cases) check(c);
}

// However far into the area the painted part lies, a call makes the cells
// that its destination shows and at most one more on each side, found
// without walking the grid, once it has asked the destination what shows.
TEST(TiledWindow, FarCornersMakeOnlyTheCellsThatShow) {
  constexpr int kMillion = 1000000;
  const WindowCase cases[] = {
      {"centre, bottom-right corner of a 10^6 window", c_tile,
       {kMillion - 100, kMillion - 100, kMillion, kMillion}, {0, 0, 100, 100}, {64, 64},
       client_rect() + reach() + tiles({-92, -28, 36}, {-92, -28, 36}, 64, 64),
       {kMillion, kMillion}},
      {"centre, 1x1 image at the far corner of the largest window", c_tile,
       {INT_MAX - 2, INT_MAX - 2, INT_MAX, INT_MAX}, {0, 0, 2, 2}, {1, 1},
       client_rect() + reach() + tiles({-1, 0, 1}, {-1, 0, 1}, 1, 1), {INT_MAX, INT_MAX}},
  };
  for (const WindowCase& c : cases) check(c);
}

// Images and areas without pixels draw no image; the single-image members
// still fill, and every call returns.
TEST(EmptySizes, DrawNoImage) {
  // The two flags say which calls remain once no image can be drawn, so the expected sequence is
  // put together from them: the fill first, then the area query.
  struct Member {
    Paint paint;
    bool fills;
    bool reads_area;
  };
  const Member members[] = {
      {left_top, true, false},    {center, true, true},   {left_bottom, true, true},
      {right_top, true, true},    {right_bottom, true, true}, {lt_tile, false, false},
      {c_tile, false, true},      {lb_tile, false, true}, {rt_tile, false, true},
      {rb_tile, false, true},
  };
  // Zero and negative sizes are tried one side at a time, so a check of only the width or only the
  // height is caught. INT_MIN is there because its negation does not fit in int.
  const BGIMAGE images[] = {{0, 80}, {100, 0}, {-100, 80}, {100, -80}, {INT_MIN, INT_MIN}};
  const Size areas[] = {{0, 200}, {300, 0}};
  for (const Member& member : members) {
    const Calls fills = member.fills ? fill(0, 0, 300, 200) : Calls{};
    const Calls queries = member.reads_area ? client_rect() : Calls{};
    for (const BGIMAGE& image : images) {
      check({"empty image", member.paint, kWhole, kWhole, image, fills + queries});
    }
    // The left-top placements never learn the area's size, so an empty area would not keep them
    // from drawing.
    if (!member.reads_area) continue;
    for (const Size& area : areas) {
      check({"empty area", member.paint, kWhole, kWhole, kImage, fills + queries, area});
    }
  }
}

// No platform result is tested: a failed brush or transfer does not stop the
// calls that follow.
TEST(PlatformFailures, EveryCallIsMadeWhateverTheLastReturned) {
  soft::fail_nth_call(Op::CreateSolidBrush, 1);
  // The brush that was not made appears as -1 in FillRect's last argument. The fill, the delete
  // and the image transfer still follow.
  check({"brush not made", left_top, kWhole, kWhole, kImage,
         Calls{{Op::CreateSolidBrush, {kColor}}, {Op::FillRect, {0, 0, 300, 200, -1}},
               {Op::DeleteObject, {}}} +
             blt(0, 0, 100, 80, 0, 0)});
  soft::fail_nth_call(Op::BitBlt, 1);
  // All nine transfers are expected, although the first one reports failure.
  check({"first transfer fails", c_tile, kWhole, kWhole, kImage,
         client_rect() + tiles({-20, 60, 140}, {0, 100, 200}, 100, 80)});
  // Armed failures outlive the calls they were set for, and there is no fixture here to disarm
  // them for the tests that follow.
  soft::clear_failures();
}

// Coordinates that leave int draw nothing instead of wrapping around.
TEST(ExtremeRectangles, DrawNothingOutsideInt) {
  // Each case has one value that does not fit: 100 - INT_MIN for the visible width, 300 - INT_MAX
  // - INT_MAX for the right anchor, and INT_MAX + 2 for a first cell widened by a view that starts
  // at -2. Only the transfers disappear; the fill and the area query are still expected where the
  // placement makes them.
  const WindowCase cases[] = {
      {"left-top, size of the visible part overflows", left_top, {INT_MIN, 0, 0, 200}, kWhole,
       kImage, fill(0, 0, 300, 200)},
      {"right-bottom, anchor overflows", right_bottom, {INT_MAX, 0, INT_MAX, 200}, kWhole,
       {INT_MAX, 80}, fill(0, 0, 300, 200) + client_rect()},
      {"right-bottom tiles, anchor overflows", rb_tile, {INT_MAX, 0, INT_MAX, 200}, kWhole,
       {INT_MAX, 80}, client_rect()},
      {"left-top tiles, cut first cell overflows", lt_tile, {-2, 0, 298, 200}, kWhole,
       {INT_MAX, 80}, {}},
  };
  for (const WindowCase& c : cases) check(c);
}

}  // namespace
}  // namespace kvrn::test
