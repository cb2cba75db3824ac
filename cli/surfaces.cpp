// SPDX-License-Identifier: MIT
#include "cli/surfaces.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cli/errors.h"

namespace kvrn::cli {

// Makes GDI surfaces and windows whose handles live as long as their objects. A section creates a
// device context and a bitmap, selects one into the other and clears the pixels. Filling, loading
// and reading back then reach the bitmap's memory directly, through one accessor that flushes
// pending drawing first.
Section::Section(int width, int height) : width_(width), height_(height) {
  dc_ = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // positive: bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (dc_) bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
  if (!bitmap_ || !bits_) {
    // The destructor does not run for an object whose constructor fails, so the context is
    // released here.
    if (dc_) DeleteDC(dc_);
    operation_error("cannot make a drawing surface of " + std::to_string(width) + "x" +
                    std::to_string(height) + " pixels");
  }
  previous_ = SelectObject(dc_, bitmap_);
  std::memset(pixels(), 0, static_cast<size_t>(width) * height * sizeof(PXDATA));
}

// Both sides keep their rows bottom-up, so the pixels are copied straight across with no flip.
Section::Section(const Image& image) : Section(image.width, image.height) {
  std::copy(image.pixels.begin(), image.pixels.end(), pixels());
}

Section::~Section() {
  // A bitmap cannot be deleted while it is selected into a context, so the earlier one is put back
  // first.
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

PXDATA* Section::pixels() const {
  GdiFlush();  // drawing calls may still be pending on the section's memory
  return static_cast<PXDATA*>(bits_);
}

void Section::fill(PXDATA pixel) {
  std::fill_n(pixels(), static_cast<size_t>(width_) * height_, pixel);
}

Image Section::image() const {
  Image image(width_, height_);
  std::copy_n(pixels(), image.pixels.size(), image.pixels.begin());
  return image;
}

Window::Window(int x, int y, int width, int height, HWND parent)
    : window_(CreateWindowExA(0, "STATIC", "", parent ? WS_CHILD : WS_POPUP, x, y, width, height,
                              parent, nullptr, nullptr, nullptr)) {
  if (!window_) operation_error("cannot make a window");
}

Window::~Window() { DestroyWindow(window_); }

}  // namespace kvrn::cli
