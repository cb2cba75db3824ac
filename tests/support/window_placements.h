// SPDX-License-Identifier: MIT
// The window placements as two function types, so tests can walk tables of
// them: the left-top members take no windows (the view is all they need), and
// are called here through adapters of the common shape.
#pragma once

#include "KVRNimage/frame/KVRNimage.h"

namespace kvrn::test {

using WindowTile = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*);
using WindowSingle = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*, unsigned long);

inline void lt_tile(HWND, HWND, HDC dest, HDC src, RECT* view, RECT* rect, BGIMAGE* image) {
  PaintBGLTTile(dest, src, view, rect, image);
}
inline void left_top(HWND, HWND, HDC dest, HDC src, RECT* view, RECT* rect, BGIMAGE* image,
                     unsigned long color) {
  PaintBGLeftTop(dest, src, view, rect, image, color);
}

}  // namespace kvrn::test
