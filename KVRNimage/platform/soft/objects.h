// SPDX-License-Identifier: MIT
// The software platform's objects and their handles. Every live object is in
// one table under a mutex, so an unknown, freed or wrong-kind handle is found
// out instead of touching memory. Lookups hand out shared ownership: an
// operation keeps its objects alive while it works on their pixels outside
// the table's lock, each bitmap's pixels under the bitmap's own lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "KVRNimage/platform/soft/pixels.h"
#include "KVRNimage/platform/soft/win32_api.h"

namespace kvrn::soft {

using Handle = uintptr_t;

// Colour tables of palette indices; at 16 bits and more there is no table,
// so the operations take this usage as they take DIB_RGB_COLORS.
constexpr UINT dib_pal_colors = 1;

// The depths of DIB sections and scan-line rows provided: 16 (5-5-5), 24, 32.
constexpr bool dib_depth(int bits) { return bits == 16 || bits == 24 || bits == 32; }

struct Bitmap {
  int width = 0;
  int height = 0;
  int bits = 32;
  bool section = false;  // a DIB section: caller-visible memory, rows padded to 4
  bool top_down = false;
  size_t stride = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> memory{nullptr, nullptr};
  std::mutex pixels_lock;
  Handle selected_in = 0;  // the device context holding it; 0 when none
  bool stock = false;      // the default bitmap: in every new DC, never deleted

  PixelView view() const {
    return view_of(memory.get(), width, height, bits, stride, top_down);
  }
};

struct DeviceContext {
  std::shared_ptr<Bitmap> bitmap;
  Handle bitmap_handle = 0;
  int stretch_mode = 1;  // BLACKONWHITE, the platform's default
  POINT brush_origin{0, 0};
};

struct Brush {
  COLORREF color = 0;
};

struct Window {
  Handle parent = 0;
  // In the parent's client coordinates, or the screen's; right and bottom are
  // held at INT_MAX, so neither is less than left and top, nor the size more
  // than INT_MAX.
  RECT rect{};
  RECT client{};  // what GetClientRect gives, fixed at creation
};

// Allocates a bitmap's zero-filled pixel memory; false when it cannot be had.
bool allocate_pixels(Bitmap& bitmap);

// The table. Handles are never reused, so a freed one stays invalid.
class Objects {
 public:
  static Objects& instance();

  std::mutex& lock() { return lock_; }

  // All below require lock() to be held. find() gives null for a handle that
  // is not a live object of kind T.
  template <typename T>
  std::shared_ptr<T> find(Handle handle) const {
    auto found = table_.find(handle);
    if (found == table_.end()) return nullptr;
    auto* object = std::get_if<std::shared_ptr<T>>(&found->second);
    return object ? *object : nullptr;
  }
  template <typename T>
  Handle add(std::shared_ptr<T> object) {
    Handle handle = next_;
    next_ += 4;
    table_.emplace(handle, std::move(object));
    return handle;
  }
  void remove(Handle handle) { table_.erase(handle); }
  Handle stock_bitmap() const { return stock_bitmap_; }
  // Windows whose parent is `handle`.
  std::vector<Handle> children_of(Handle handle) const;

 private:
  Objects();
  using Object = std::variant<std::shared_ptr<Bitmap>, std::shared_ptr<DeviceContext>,
                              std::shared_ptr<Brush>, std::shared_ptr<Window>>;
  std::mutex lock_;
  Handle next_ = 0x10000;
  Handle stock_bitmap_ = 0;
  std::unordered_map<Handle, Object> table_;
};

template <typename H>
Handle handle_of(H handle) {
  return reinterpret_cast<Handle>(handle);
}
template <typename H>
H as_handle(Handle handle) {
  return reinterpret_cast<H>(handle);
}

}  // namespace kvrn::soft
