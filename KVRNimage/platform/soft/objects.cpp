// SPDX-License-Identifier: MIT
#include "KVRNimage/platform/soft/objects.h"

#include <cstdlib>
#include <cstring>

namespace kvrn::soft {
namespace {

// Pixel memory is aligned for any vector load the library may make.
constexpr size_t pixel_alignment = 64;
// Larger bitmaps fail, as they would for want of memory on the platform.
constexpr size_t max_pixel_bytes = size_t{1} << 31;

}  // namespace

bool allocate_pixels(Bitmap& bitmap) {
  const size_t bytes = bitmap.stride * static_cast<size_t>(bitmap.height);
  if (bitmap.height > 0 && bitmap.stride > max_pixel_bytes / static_cast<size_t>(bitmap.height))
    return false;
  const size_t rounded = (bytes + pixel_alignment - 1) / pixel_alignment * pixel_alignment;
  void* memory = std::aligned_alloc(pixel_alignment, rounded == 0 ? pixel_alignment : rounded);
  if (!memory) return false;
  std::memset(memory, 0, rounded == 0 ? pixel_alignment : rounded);
  bitmap.memory = {static_cast<uint8_t*>(memory), std::free};
  return true;
}

Objects& Objects::instance() {
  static Objects objects;
  return objects;
}

// Every memory device context starts with the one stock bitmap: 1 x 1,
// monochrome, black.
Objects::Objects() {
  auto stock = std::make_shared<Bitmap>();
  stock->width = 1;
  stock->height = 1;
  stock->bits = 1;
  stock->stride = 2;
  stock->top_down = true;
  stock->stock = true;
  allocate_pixels(*stock);
  stock_bitmap_ = add(std::move(stock));
}

std::vector<Handle> Objects::children_of(Handle handle) const {
  std::vector<Handle> children;
  for (const auto& [child, object] : table_) {
    auto* window = std::get_if<std::shared_ptr<Window>>(&object);
    if (window && (*window)->parent == handle) children.push_back(child);
  }
  return children;
}

}  // namespace kvrn::soft
