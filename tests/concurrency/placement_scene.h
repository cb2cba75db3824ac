// SPDX-License-Identifier: MIT
// One scene for all 21 background placements, and each placement as a call
// on it: an image of 20 x 16 in a placement area of 60 x 40, the painted part
// {7, 5, 60, 40} of it, a canvas {0, 6, 60, 40}, and for the cut-out a window
// inside the canvas window. Every scene has surfaces and windows of its own.
#pragma once

#include <functional>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/support/surfaces.h"

namespace kvrn::test {

// A placement draws into `dest` and is handed pointers to the rectangles here, so a scene must
// outlive the call and a fresh one is needed wherever the result is to start from a white
// destination.
struct Scene {
  Scene() : image_surface(20, 16), dest(60, 40), paint(0, 0, 60, 40), canvas_window(100, 50, 80, 60),
            part(110, 60, 30, 20) {
    // Pixel 0 is 0x00010203, pixel 1 is 0x00020406 and so on. The factor is odd, so the low 24
    // bits of all 320 pixels differ and a transfer from the wrong source position shows. None of
    // them is the white of the destination, so untouched pixels can be told from copied ones.
    for (int i = 0; i < 20 * 16; ++i) image_surface.pixels()[i].value = 0x00010203u * (i + 1);
    dest.fill(0x00FFFFFFu);
  }
  Surface image_surface, dest;
  Window paint, canvas_window, part;
  // `dest_rect` is `view` moved to the origin: 60 - 7 = 53 wide and 40 - 5 = 35 high, so the two
  // must change together. The offsets 7, 5 and 6 are no multiples of the 20 x 16 image. `edges`
  // has its right below its left, so it is no ordinary rectangle; just the cut-out takes it.
  RECT view{7, 5, 60, 40}, dest_rect{0, 0, 53, 35}, canvas{0, 6, 60, 40}, edges{1, 1, -1, -1};
  // Must agree with the size given to `image_surface`, since a placement receives the two
  // separately.
  BGIMAGE image{20, 16};
  // As a COLORREF, with red in the lowest byte, this is red 0x99, green 0x66, blue 0x33.
  static constexpr unsigned long color = 0x00336699;

  // Copies all 2400 destination pixels in memory order, untouched ones included; the copy stays
  // valid after the scene is gone.
  std::vector<uint32_t> pixels() {
    std::vector<uint32_t> out;
    for (int i = 0; i < 60 * 40; ++i) out.push_back(dest.pixels()[i].value);
    return out;
  }
};

// An entry keeps no state between calls: its function works on the scene it is given, so one entry
// can serve many scenes.
struct Placement {
  const char* name;
  std::function<void(Scene&)> paint;
};

// The first ten take `view` and `dest_rect`, the next ten `canvas`, the last two windows and
// `edges`. Among the first ten, the tiled ones take no color. Where there is a second window
// argument it is null, except for PaintBGRightTop and PaintBGRBTile, which get the paint window
// twice, so both forms are exercised.
inline const Placement placements[] = {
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

}  // namespace kvrn::test
