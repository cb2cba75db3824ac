// SPDX-License-Identifier: MIT
// The drawing surfaces the DC-based exports take, made through the
// platform's own operations as any caller of the library makes them: memory
// device contexts with 32-bit DIB sections selected into them, and windows.
#pragma once

#include "cli/image.h"

namespace kvrn::cli {

// A memory device context with a 32-bit bottom-up DIB section selected into
// it: memory row 0 is the picture's bottom row, as in Image.
class Section {
 public:
  Section(int width, int height);        // every pixel 0
  explicit Section(const Image& image);  // the image's pixels
  ~Section();
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void fill(PXDATA pixel);
  Image image() const;  // the section's pixels now

 private:
  PXDATA* pixels() const;
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

// A window whose client area is width x height: a frameless top-level window
// at screen position (x, y), or a child at (x, y) of its parent's client area.
class Window {
 public:
  Window(int x, int y, int width, int height, HWND parent = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

}  // namespace kvrn::cli
