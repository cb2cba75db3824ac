// SPDX-License-Identifier: MIT
// Device contexts, bitmaps and brushes: making, selecting, describing and
// deleting them, and what a device context says of its coordinates. All device contexts are memory device contexts; bitmaps are
// DIB sections of 16 (5-5-5), 24 or 32 bits per pixel, or compatible bitmaps
// of the depth of a device context's bitmap.
#include <cstring>
#include <limits>
#include <optional>

#include "KVRNimage/platform/soft/info_header.h"
#include "KVRNimage/platform/soft/objects.h"
#include "KVRNimage/platform/soft/trace.h"
#include "KVRNimage/platform/soft/win32_api.h"

using kvrn::soft::detail::begin_call;
using kvrn::soft::detail::count_created;
using kvrn::soft::detail::count_released;
using kvrn::soft::detail::Kind;

namespace kvrn::soft {

namespace {

HBITMAP add_bitmap(std::shared_ptr<Bitmap> bitmap) {
  if (!kvrn::soft::allocate_pixels(*bitmap)) return nullptr;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  count_created(Kind::Bitmap);
  return kvrn::soft::as_handle<HBITMAP>(objects.add(std::move(bitmap)));
}

}  // namespace

HDC CreateCompatibleDC(HDC dc) {
  if (begin_call(Op::CreateCompatibleDC, {})) return nullptr;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  if (dc && !objects.find<DeviceContext>(handle_of(dc))) return nullptr;
  auto context = std::make_shared<DeviceContext>();
  context->bitmap_handle = objects.stock_bitmap();
  context->bitmap = objects.find<Bitmap>(context->bitmap_handle);
  count_created(Kind::DeviceContext);
  return kvrn::soft::as_handle<HDC>(objects.add(std::move(context)));
}

BOOL DeleteDC(HDC dc) {
  if (begin_call(Op::DeleteDC, {})) return FALSE;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  auto context = objects.find<DeviceContext>(handle_of(dc));
  if (!context) return FALSE;
  // The bitmap it held is free to be selected elsewhere or deleted.
  if (!context->bitmap->stock) context->bitmap->selected_in = 0;
  objects.remove(handle_of(dc));
  count_released(Kind::DeviceContext);
  return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  // The header is read only as far as its own size says it reaches.
  const std::optional<BITMAPINFOHEADER> described = kvrn::soft::read_info_header(info);
  const BITMAPINFOHEADER header = described.value_or(BITMAPINFOHEADER{});
  if (bits) *bits = nullptr;
  if (begin_call(Op::CreateDIBSection,
                 {header.biWidth, header.biHeight, header.biBitCount, static_cast<int64_t>(usage)}))
    return nullptr;
  // Sections over file mappings are not provided.
  if (!described || section) return nullptr;
  if (header.biWidth <= 0 || header.biHeight == 0 ||
      header.biHeight == std::numeric_limits<LONG>::min() || header.biPlanes != 1)
    return nullptr;
  if (!kvrn::soft::dib_depth(header.biBitCount) || header.biCompression != BI_RGB) return nullptr;
  if (usage != DIB_RGB_COLORS && usage != kvrn::soft::dib_pal_colors) return nullptr;

  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = header.biWidth;
  bitmap->height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  bitmap->bits = header.biBitCount;
  bitmap->section = true;
  bitmap->top_down = header.biHeight < 0;
  bitmap->stride = kvrn::soft::row_bytes(bitmap->width, bitmap->bits, 4);
  void* memory = nullptr;
  HBITMAP handle = nullptr;
  {
    auto* raw = bitmap.get();
    handle = add_bitmap(std::move(bitmap));
    if (handle) memory = raw->memory.get();
  }
  if (bits) *bits = memory;
  return handle;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (begin_call(Op::CreateCompatibleBitmap, {width, height})) return nullptr;
  if (width < 0 || height < 0) return nullptr;
  int bits = 32;  // the screen's depth
  if (dc) {
    Objects& objects = Objects::instance();
    std::lock_guard lock(objects.lock());
    auto context = objects.find<DeviceContext>(handle_of(dc));
    if (!context) return nullptr;
    bits = context->bitmap->bits;
  }
  // An empty size gives the stock 1 x 1 monochrome bitmap, as on the platform.
  if (width == 0 || height == 0) {
    Objects& objects = Objects::instance();
    std::lock_guard lock(objects.lock());
    return kvrn::soft::as_handle<HBITMAP>(objects.stock_bitmap());
  }
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bits = bits;
  bitmap->top_down = true;
  bitmap->stride = kvrn::soft::row_bytes(width, bits, 2);
  return add_bitmap(std::move(bitmap));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (begin_call(Op::SelectObject, {})) return nullptr;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  auto context = objects.find<DeviceContext>(handle_of(dc));
  auto bitmap = objects.find<Bitmap>(handle_of(object));
  if (!context || !bitmap) return nullptr;
  // A bitmap is selected into one device context at a time.
  if (!bitmap->stock && bitmap->selected_in != 0 && bitmap->selected_in != handle_of(dc))
    return nullptr;
  const auto previous = context->bitmap_handle;
  if (!context->bitmap->stock) context->bitmap->selected_in = 0;
  if (!bitmap->stock) bitmap->selected_in = handle_of(dc);
  context->bitmap = std::move(bitmap);
  context->bitmap_handle = handle_of(object);
  return kvrn::soft::as_handle<HGDIOBJ>(previous);
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  if (begin_call(Op::GetCurrentObject, {static_cast<int64_t>(type)})) return nullptr;
  if (type != OBJ_BITMAP) return nullptr;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  auto context = objects.find<DeviceContext>(handle_of(dc));
  return context ? kvrn::soft::as_handle<HGDIOBJ>(context->bitmap_handle) : nullptr;
}

int GetObjectA(HANDLE object, int size, LPVOID out) {
  if (begin_call(Op::GetObjectA, {size})) return 0;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  auto bitmap = objects.find<Bitmap>(handle_of(object));
  if (!bitmap) return 0;
  constexpr int needed = sizeof(BITMAP);
  if (!out) return needed;
  // A buffer too small for the whole record gets nothing, as on the platform.
  if (size < needed) return 0;
  // Room for a DIBSECTION gets one for a section: its BITMAP, then the header
  // it was made with.
  const bool whole_section = bitmap->section && size >= static_cast<int>(sizeof(DIBSECTION));
  DIBSECTION section{};
  BITMAP& description = section.dsBm;
  description.bmType = 0;
  description.bmWidth = bitmap->width;
  description.bmHeight = bitmap->height;
  description.bmWidthBytes = static_cast<LONG>(bitmap->stride);
  description.bmPlanes = 1;
  description.bmBitsPixel = static_cast<WORD>(bitmap->bits);
  description.bmBits = bitmap->section ? bitmap->memory.get() : nullptr;
  if (!whole_section) {
    std::memcpy(out, &description, needed);
    return needed;
  }
  BITMAPINFOHEADER& header = section.dsBmih;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = bitmap->width;
  header.biHeight = bitmap->top_down ? -bitmap->height : bitmap->height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bitmap->bits);
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(bitmap->stride * static_cast<size_t>(bitmap->height));
  std::memcpy(out, &section, sizeof section);
  return sizeof section;
}

DWORD GetObjectType(HGDIOBJ object) {
  if (begin_call(Op::GetObjectType, {})) return 0;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  const auto handle = handle_of(object);
  if (objects.find<DeviceContext>(handle)) return OBJ_MEMDC;
  if (objects.find<Bitmap>(handle)) return OBJ_BITMAP;
  if (objects.find<Brush>(handle)) return OBJ_BRUSH;
  return 0;
}

int GetClipBox(HDC dc, LPRECT box) {
  if (begin_call(Op::GetClipBox, {})) return RGN_ERROR;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  auto context = objects.find<DeviceContext>(handle_of(dc));
  if (!context || !box) return RGN_ERROR;
  // Nothing clips a memory device context but its bitmap, and logical units
  // are its pixels.
  *box = RECT{0, 0, context->bitmap->width, context->bitmap->height};
  return SIMPLEREGION;
}

// Every device context maps logical units to pixels one to one, with its
// origins unmoved.
int GetMapMode(HDC dc) {
  if (begin_call(Op::GetMapMode, {})) return 0;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  return objects.find<DeviceContext>(handle_of(dc)) ? MM_TEXT : 0;
}

int GetGraphicsMode(HDC dc) {
  if (begin_call(Op::GetGraphicsMode, {})) return 0;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  return objects.find<DeviceContext>(handle_of(dc)) ? GM_COMPATIBLE : 0;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (begin_call(Op::DeleteObject, {})) return FALSE;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  const auto handle = handle_of(object);
  if (auto bitmap = objects.find<Bitmap>(handle)) {
    if (bitmap->stock) return TRUE;  // stock objects are never deleted
    // A bitmap selected into a device context cannot be deleted.
    if (bitmap->selected_in != 0) return FALSE;
    objects.remove(handle);
    count_released(Kind::Bitmap);
    return TRUE;
  }
  if (objects.find<Brush>(handle)) {
    objects.remove(handle);
    count_released(Kind::Brush);
    return TRUE;
  }
  return FALSE;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  if (begin_call(Op::CreateSolidBrush, {static_cast<int64_t>(color)})) return nullptr;
  auto brush = std::make_shared<Brush>();
  brush->color = color;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  count_created(Kind::Brush);
  return kvrn::soft::as_handle<HBRUSH>(objects.add(std::move(brush)));
}

BOOL GdiFlush() {
  if (begin_call(Op::GdiFlush, {})) return FALSE;
  return TRUE;  // drawing is never batched
}

}  // namespace kvrn::soft
