// The 21 background placements with each platform call failing in turn. No
// placement tests a platform result: a failing transfer or fill costs just
// that call's pixels, the rest of the sequence is made as without the
// failure, and a failing brush leaves only the fill undone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/faults/sweep.h"
#include "tests/support/surfaces.h"

namespace kvrn::test {
namespace {

// The scene every placement paints: an image of 20 x 16 in a placement area
// of 60 x 40, the painted part {7, 5, 60, 40} of it, a canvas {0, 6, 60, 40}
// with scroll bars of 3 pixels, and for the cut-out a window inside the canvas window.
struct Scene {
  Scene() : image_surface(20, 16), dest(60, 40), paint(0, 0, 60, 40), canvas_window(100, 50, 80, 60),
            part(110, 60, 30, 20) {
    for (int i = 0; i < 20 * 16; ++i) image_surface.pixels()[i].value = 0x00010203u * (i + 1);
    dest.fill(0x00FFFFFFu);
  }
  Surface image_surface, dest;
  Window paint, canvas_window, part;
  RECT view{7, 5, 60, 40}, dest_rect{0, 0, 53, 35}, canvas{0, 6, 60, 40}, edges{1, 1, -1, -1};
  BGIMAGE image{20, 16};
  static constexpr unsigned long color = 0x00336699;

  std::vector<uint32_t> pixels() {
    std::vector<uint32_t> out;
    for (int i = 0; i < 60 * 40; ++i) out.push_back(dest.pixels()[i].value);
    return out;
  }
};

struct Placement {
  const char* name;
  std::function<void(Scene&)> paint;
};

const Placement placements[] = {
    {"PaintBGLeftTop", [](Scene& s) { PaintBGLeftTop(s.dest.dc(), s.image_surface.dc(), &s.view, &s.dest_rect, &s.image, s.color); }},
    {"PaintBGCenter", [](Scene& s) { PaintBGCenter(s.paint.get(), nullptr, s.dest.dc(), s.image_surface.dc(), &s.view, &s.dest_rect, &s.image, s.color); }},
    {"PaintBGLeftBottom", [](Scene& s) { PaintBGLeftBottom(s.paint.get(), nullptr, s.dest.dc(), s.image_surface.dc(), &s.view, &s.dest_rect, &s.image, s.color); }},
    {"PaintBGRightTop", [](Scene& s) { PaintBGRightTop(s.paint.get(), s.paint.get(), s.dest.dc(), s.image_surface.dc(), &s.view, &s.dest_rect, &s.image, s.color); }},
    {"PaintBGRightBottom", [](Scene& s) { PaintBGRightBottom(s.paint.get(), nullptr, s.dest.dc(), s.image_surface.dc(), &s.view, &s.dest_rect, &s.image, s.color); }},
    {"PaintBGLTTile", [](Scene& s) { PaintBGLTTile(s.dest.dc(), s.image_surface.dc(), &s.view, &s.dest_rect, &s.image); }},
    {"PaintBGCTile", [](Scene& s) { PaintBGCTile(s.paint.get(), nullptr, s.dest.dc(), s.image_surface.dc(), &s.view, &s.dest_rect, &s.image); }},
    {"PaintBGLBTile", [](Scene& s) { PaintBGLBTile(s.paint.get(), nullptr, s.dest.dc(), s.image_surface.dc(), &s.view, &s.dest_rect, &s.image); }},
    {"PaintBGRTTile", [](Scene& s) { PaintBGRTTile(s.paint.get(), nullptr, s.dest.dc(), s.image_surface.dc(), &s.view, &s.dest_rect, &s.image); }},
    {"PaintBGRBTile", [](Scene& s) { PaintBGRBTile(s.paint.get(), s.paint.get(), s.dest.dc(), s.image_surface.dc(), &s.view, &s.dest_rect, &s.image); }},
    {"PaintBGLeftTop_NoEveryWindow", [](Scene& s) { PaintBGLeftTop_NoEveryWindow(s.dest.dc(), s.image_surface.dc(), &s.canvas, &s.image, s.color); }},
    {"PaintBGLeftBottom_NoEveryWindow", [](Scene& s) { PaintBGLeftBottom_NoEveryWindow(s.dest.dc(), s.image_surface.dc(), &s.canvas, &s.image, s.color); }},
    {"PaintBGRightTop_NoEveryWindow", [](Scene& s) { PaintBGRightTop_NoEveryWindow(s.dest.dc(), s.image_surface.dc(), &s.canvas, &s.image, s.color); }},
    {"PaintBGRightBottom_NoEveryWindow", [](Scene& s) { PaintBGRightBottom_NoEveryWindow(s.dest.dc(), s.image_surface.dc(), &s.canvas, &s.image, s.color); }},
    {"PaintBGCenter_NoEveryWindow", [](Scene& s) { PaintBGCenter_NoEveryWindow(s.dest.dc(), s.image_surface.dc(), &s.canvas, &s.image, s.color); }},
    {"PaintBGLTTile_NoEveryWindow", [](Scene& s) { PaintBGLTTile_NoEveryWindow(s.dest.dc(), s.image_surface.dc(), &s.canvas, &s.image, s.color); }},
    {"PaintBGLBTile_NoEveryWindow", [](Scene& s) { PaintBGLBTile_NoEveryWindow(s.dest.dc(), s.image_surface.dc(), &s.canvas, &s.image, s.color); }},
    {"PaintBGRTTile_NoEveryWindow", [](Scene& s) { PaintBGRTTile_NoEveryWindow(s.dest.dc(), s.image_surface.dc(), &s.canvas, &s.image, s.color); }},
    {"PaintBGRBTile_NoEveryWindow", [](Scene& s) { PaintBGRBTile_NoEveryWindow(s.dest.dc(), s.image_surface.dc(), &s.canvas, &s.image, s.color); }},
    {"PaintBGCTile_NoEveryWindow", [](Scene& s) { PaintBGCTile_NoEveryWindow(s.dest.dc(), s.image_surface.dc(), &s.canvas, &s.image, s.color); }},
    {"PaintBGNoEveryWindow", [](Scene& s) { PaintBGNoEveryWindow(s.canvas_window.get(), s.part.get(), s.dest.dc(), s.image_surface.dc(), &s.edges, &s.dest_rect, &s.image); }},
};

// Makes the fills and transfers of `calls` on a fresh scene's destination.
std::vector<uint32_t> replay(const std::vector<Call>& calls) {
  Scene scene;
  for (const Call& call : calls) {
    const auto& a = call.args;
    if (call.op == Op::FillRect && a[4] >= 0) {
      const RECT rect{LONG(a[0]), LONG(a[1]), LONG(a[2]), LONG(a[3])};
      HBRUSH brush = CreateSolidBrush(COLORREF(a[4]));
      FillRect(scene.dest.dc(), &rect, brush);
      DeleteObject(brush);
    } else if (call.op == Op::BitBlt) {
      BitBlt(scene.dest.dc(), int(a[0]), int(a[1]), int(a[2]), int(a[3]), scene.image_surface.dc(),
             int(a[4]), int(a[5]), DWORD(a[6]));
    }
  }
  return scene.pixels();
}

class PlacementFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    soft::set_system_metric(SM_CXVSCROLL, 3);
    soft::set_system_metric(SM_CYHSCROLL, 3);
  }
  void TearDown() override { soft::clear_system_metrics(); }
};

TEST_F(PlacementFaults, AFailingCallCostsOnlyItsOwnPixelsAndEveryObjectIsReleased) {
  for (const Placement& placement : placements) {
    SCOPED_TRACE(placement.name);
    Scene clean_scene;
    const std::vector<Call> clean = record_clean([&] { placement.paint(clean_scene); });
    ASSERT_EQ(replay(clean), clean_scene.pixels()) << "the record must tell all the placement drew";

    for (const FailurePoint& point : failure_points(clean)) {
      SCOPED_TRACE(point.describe(clean));
      Scene scene;
      const std::vector<Call> calls = record_failing(point, [&] { placement.paint(scene); });
      if (point.op != Op::BitBlt && point.op != Op::FillRect && point.op != Op::CreateSolidBrush) {
        continue;  // a failing query: what follows depends on the values it did not give
      }
      // The same sequence, with the failing call's effect gone: a fill
      // without a brush is a fill of nothing.
      std::vector<Call> expected = clean;
      if (point.op == Op::CreateSolidBrush) {
        for (Call& call : expected) {
          if (call.op == Op::FillRect) call.args[4] = -1;
        }
      }
      EXPECT_EQ(calls, expected);
      std::vector<Call> drawn = expected;
      drawn.erase(drawn.begin() + static_cast<std::ptrdiff_t>(point.index));
      EXPECT_EQ(scene.pixels(), replay(drawn));
    }
  }
}

}  // namespace
}  // namespace kvrn::test
