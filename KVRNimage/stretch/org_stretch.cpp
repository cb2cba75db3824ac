// SPDX-License-Identifier: MIT
// OrgStretchBlt: the source bitmap resized into the 32-bit destination bitmap
// with the cross-and-corner kernel, strong reductions pre-blurred.
#include <cstddef>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/platform/dib_header.h"
#include "KVRNimage/stretch/cross_render.h"
#include "KVRNimage/stretch/surfaces.h"

namespace kvrn::stretch {
namespace {

// Reductions by more than this along either axis are blurred first, unless
// the source is larger than pre_blur_limit either way.
constexpr float pre_blur_factor = 2.001f;
constexpr int pre_blur_limit = 3096;

// A 32-bit bottom-up copy of a source of another depth, in a memory device
// context of its own; released when it goes out of scope.
class TemporaryCopy {
 public:
  TemporaryCopy() = default;
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;
  // The section is deleted by its own handle, not by what selecting the
  // previous bitmap back hands over: when either selection failed, that is
  // not the section. If the section could not be deleted because it is still
  // selected, it is deleted again once its device context is gone.
  ~TemporaryCopy() {
    if (!dc_) return;
    SelectObject(dc_, previous_);
    const bool deleted = DeleteObject(section_) != 0;
    DeleteDC(dc_);
    if (!deleted) DeleteObject(section_);
  }

  // Makes the copy of srcDC's picture; false when a surface cannot be made.
  bool make(HDC srcDC, int width, int height) {
    HDC dc = CreateCompatibleDC(srcDC);
    if (!dc) return false;
    const BITMAPINFO header = bottom_up_32bit_header(width, height);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(srcDC, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) {
      DeleteDC(dc);
      return false;
    }
    dc_ = dc;
    section_ = section;
    previous_ = SelectObject(dc, section);
    pixels_ = static_cast<PXDATA*>(bits);
    BitBlt(dc, 0, 0, width, height, srcDC, 0, 0, SRCCOPY);
    return true;
  }
  PXDATA* pixels() const { return pixels_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP section_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  PXDATA* pixels_ = nullptr;
};

void pre_blur(PXDATA* pixels, int width, int height, float scaleX, float scaleY) {
  const float m = scaleX > scaleY ? scaleX : scaleY;
  if (m > pre_blur_factor && width <= pre_blur_limit && height <= pre_blur_limit) {
    BokashiBitmap(pixels, width, height, 1.0f / (m + 0.05f));
  }
}

}  // namespace
}  // namespace kvrn::stretch

int OrgStretchBlt(HDC destDC, int destWidth, int destHeight, HDC srcDC, int srcWidth,
                  int srcHeight) {
  using namespace kvrn::stretch;
  if (srcWidth == destWidth && srcHeight == destHeight) {
    copy_picture(destDC, destWidth, destHeight, srcDC);
    return 1;
  }
  if (srcWidth < 1 || srcHeight < 1) return 0;
  const float scaleX = scale_factor(srcWidth, destWidth);
  const float scaleY = scale_factor(srcHeight, destHeight);

  const SelectedBitmaps bitmaps = select_bitmaps(srcDC, destDC);
  if (!bitmaps.source.described || !bitmaps.dest.described) return 0;
  TemporaryCopy copy;
  PXDATA* source = nullptr;
  // A 32-bit section is used in place; any other source, a 32-bit bitmap
  // without addressable pixels included (what a 32-bit display's compatible
  // bitmaps are), goes through the temporary copy.
  if (bitmaps.source.info.bmBitsPixel == 32 && bitmaps.source.info.bmBits != nullptr) {
    if (!holds_32bit_pixels(bitmaps.source, srcWidth, srcHeight)) return 0;
    source = static_cast<PXDATA*>(bitmaps.source.info.bmBits);
  } else {
    if (!copy.make(srcDC, srcWidth, srcHeight)) return 0;
    source = copy.pixels();
  }
  if (!holds_32bit_pixels(bitmaps.dest, destWidth, destHeight)) return 0;
  // An empty destination gets nothing drawn, and so its source no pre-blur.
  if (is_empty_destination(destWidth, destHeight)) return 1;
  auto* dest = static_cast<PXDATA*>(bitmaps.dest.info.bmBits);

  GdiFlush();
  pre_blur(source, srcWidth, srcHeight, scaleX, scaleY);
  CrossRenderer renderer(srcWidth, srcHeight, destWidth, scaleX, scaleY);
  renderer.draw(SourceRows{source, 0, srcWidth}, destHeight, dest);
  return 1;
}
