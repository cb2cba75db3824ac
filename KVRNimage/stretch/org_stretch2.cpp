// SPDX-License-Identifier: MIT
// OrgStretchBlt2: reductions by the platform's halftone stretch; otherwise the
// cross-and-corner kernel over a band of five source scan lines fetched from
// a source of any depth, which is only read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/platform/dib_header.h"
#include "KVRNimage/stretch/cross_render.h"
#include "KVRNimage/stretch/surfaces.h"

namespace kvrn::stretch {
namespace {

constexpr int band_lines = 5;

// Five scan lines of the source in movable global memory: slot i holds scan
// line centre - 2 + i. After the slots, the same block holds the kernel's
// column tables, one per chunk of destination columns, so that rows drawn one
// at a time reuse them without keeping them on the stack. Freed when it goes
// out of scope.
class RowBand {
 public:
  RowBand(int width, int height, int destWidth)
      : width_(width),
        height_(height),
        chunks_(column_chunks(destWidth)),
        header_(bottom_up_32bit_header(width, height)) {}
  RowBand(const RowBand&) = delete;
  RowBand& operator=(const RowBand&) = delete;
  ~RowBand() {
    if (block_) GlobalFree(block_);
  }

  // The size is computed in 64 bits: on a 32-bit system a declared width of
  // 214,748,365 or more would otherwise wrap to a small block that the
  // fetches then overrun. A band beyond the address space cannot be had.
  bool allocate() {
    const uint64_t slot_bytes = static_cast<uint64_t>(width_) * band_lines * sizeof(PXDATA);
    const uint64_t table_bytes = static_cast<uint64_t>(chunks_) * sizeof(ColumnTable);
    if (slot_bytes > SIZE_MAX || table_bytes > SIZE_MAX - slot_bytes) return false;
    block_ = GlobalAlloc(GHND, static_cast<SIZE_T>(slot_bytes + table_bytes));
    if (!block_) return false;
    slots_ = static_cast<PXDATA*>(GlobalLock(block_));
    if (!slots_) return false;
    auto* tables = reinterpret_cast<unsigned char*>(slots_) + slot_bytes;
    for (int64_t i = 0; i < chunks_; ++i) new (tables + i * sizeof(ColumnTable)) ColumnTable;
    tables_ = {reinterpret_cast<ColumnTable*>(tables), static_cast<size_t>(chunks_)};
    return true;
  }
  std::span<ColumnTable> tables() const { return tables_; }
  // Scan lines 0 to 4 of `bitmap`, or those of them that exist.
  bool fetch_first(HDC srcDC, HGDIOBJ bitmap) {
    dc_ = srcDC;
    bitmap_ = static_cast<HBITMAP>(bitmap);
    centre_ = 2;
    return GetDIBits(dc_, bitmap_, 0, band_lines, slots_, &header_, DIB_RGB_COLORS) != 0;
  }
  // Brings scan line ry into slot 2 where the kernel needs it to be there.
  bool move_to(int ry) {
    if (ry == centre_ || (ry <= 2 && centre_ == 2) ||
        (ry >= height_ - 2 && centre_ == height_ - 2)) {
      return true;
    }
    const int n = ry - centre_;
    bool fetched;
    if (n > 4) {
      fetched = fetch(ry - 2, band_lines, 0);
    } else {
      std::memmove(slot(0), slot(n), static_cast<size_t>(band_lines - n) * width_ * sizeof(PXDATA));
      fetched = fetch(centre_ + 3, n, band_lines - n);
    }
    centre_ = ry;
    return fetched;
  }
  SourceRows rows() const { return {slots_, centre_ - 2, width_}; }

 private:
  PXDATA* slot(int i) { return slots_ + static_cast<std::ptrdiff_t>(i) * width_; }
  // Scan lines first .. first + count - 1 into slots from `into` on, less
  // those past the source's last line; no fetch when none of them exists.
  bool fetch(int first, int count, int into) {
    const int lines = first + count <= height_ ? count : height_ - first;
    if (lines <= 0) return true;
    return GetDIBits(dc_, bitmap_, static_cast<UINT>(first), static_cast<UINT>(lines), slot(into),
                     &header_, DIB_RGB_COLORS) != 0;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  int width_;
  int height_;
  int64_t chunks_;
  BITMAPINFO header_;
  HGLOBAL block_ = nullptr;
  PXDATA* slots_ = nullptr;
  std::span<ColumnTable> tables_;
  int centre_ = 2;
};

}  // namespace
}  // namespace kvrn::stretch

int OrgStretchBlt2(HDC destDC, int destWidth, int destHeight, HDC srcDC, int srcWidth,
                   int srcHeight) {
  using namespace kvrn::stretch;
  if (srcWidth == destWidth && srcHeight == destHeight) {
    copy_picture(destDC, destWidth, destHeight, srcDC);
    return 1;
  }
  if (destWidth <= srcWidth && destHeight <= srcHeight) {
    if (!is_empty_destination(destWidth, destHeight)) {
      SetStretchBltMode(destDC, HALFTONE);
      SetBrushOrgEx(destDC, 0, 0, nullptr);
      StretchBlt(destDC, 0, 0, destWidth, destHeight, srcDC, 0, 0, srcWidth, srcHeight, SRCCOPY);
    }
    return 1;
  }
  if (srcWidth < 1 || srcHeight < 1) return 0;

  RowBand band(srcWidth, srcHeight, destWidth);
  if (!band.allocate()) return 0;
  const float scaleX = scale_factor(srcWidth, destWidth);
  const float scaleY = scale_factor(srcHeight, destHeight);
  const SelectedBitmaps bitmaps = select_bitmaps(srcDC, destDC);
  if (!bitmaps.source.described || !holds_32bit_pixels(bitmaps.dest, destWidth, destHeight)) {
    return 0;
  }
  auto* dest = static_cast<PXDATA*>(bitmaps.dest.info.bmBits);
  CrossRenderer renderer(srcWidth, srcHeight, destWidth, scaleX, scaleY, band.tables());
  if (!band.fetch_first(srcDC, bitmaps.source.handle)) return 0;

  GdiFlush();
  for (int y = 0; y < destHeight; ++y) {
    if (!band.move_to(axis_sample(y, scaleY, srcHeight).index)) return 0;
    renderer.draw_row(band.rows(), y, dest + static_cast<std::ptrdiff_t>(y) * destWidth);
  }
  return 1;
}
