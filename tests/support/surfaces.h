// SPDX-License-Identifier: MIT
// Drawing surfaces for tests, made only through the platform's own
// operations, so that the same tests run on the software platform and on the
// real API: a memory device context with a DIB section selected into it, and
// windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "KVRNimage/frame/KVRNimage.h"

namespace kvrn::test {

class Surface {
 public:
  // A section of width x height at `bits` per pixel (32, 24 or 16), bottom-up
  // unless `top_down`, selected into a new memory device context.
  Surface(int width, int height, int bits = 32, bool top_down = false)
      : width_(width), height_(height), bits_(bits), top_down_(top_down) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = top_down ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bits);
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &memory_, nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~Surface() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int bits() const { return bits_; }
  bool valid() const { return dc_ && bitmap_ && memory_; }

  // Bytes from one row of pixel memory to the next: rows are padded to 4 bytes.
  int row_bytes() const { return (width_ * bits_ + 31) / 32 * 4; }
  // Pixel memory, row by row in memory order; flushed first, as the real API requires.
  unsigned char* memory() {
    GdiFlush();
    return static_cast<unsigned char*>(memory_);
  }
  // A 32-bit section's pixels: row `row` in memory order, column `x`.
  PXDATA* pixels() { return reinterpret_cast<PXDATA*>(memory()); }
  uint32_t& at(int x, int row) { return pixels()[static_cast<size_t>(row) * width_ + x].value; }
  // A 32-bit section's pixel at (x, y) of the picture, y = 0 the top row.
  uint32_t& pixel(int x, int y) { return at(x, top_down_ ? y : height_ - 1 - y); }
  // The bytes of pixel (x, y) of the picture at any depth.
  unsigned char* pixel_bytes(int x, int y) {
    const int row = top_down_ ? y : height_ - 1 - y;
    return memory() + static_cast<size_t>(row) * row_bytes() + static_cast<size_t>(x) * bits_ / 8;
  }
  void fill(uint32_t value) {
    PXDATA* all = pixels();
    for (int i = 0; i < width_ * height_; ++i) all[i].value = value;
  }

 private:
  int width_, height_, bits_;
  bool top_down_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* memory_ = nullptr;
};

// A frameless top-level window (client area = window rectangle) or, with a
// parent, a child window at (x, y) of the parent's client area.
class Window {
 public:
  Window(int x, int y, int width, int height, HWND parent = nullptr)
      : window_(CreateWindowExA(0, "STATIC", "", parent ? WS_CHILD : WS_POPUP, x, y, width, height,
                                parent, nullptr, nullptr, nullptr)) {}
  ~Window() { DestroyWindow(window_); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_;
};

}  // namespace kvrn::test
