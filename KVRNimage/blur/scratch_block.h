// SPDX-License-Identifier: MIT
// A block of movable, zero-filled global memory that lives for one call:
// obtained and locked on construction, released by handle on destruction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KVRNimage/frame/KVRNimage.h"

namespace kvrn::blur {

class ScratchBlock {
 public:
  // A block of `lines` rows of `width` pixels. The size is computed in 64
  // bits; an empty or negative width, or a size beyond the address space, is
  // not asked for and counts as a block that could not be obtained.
  ScratchBlock(int width, int lines) {
    if (width <= 0) return;
    const uint64_t bytes =
        static_cast<uint64_t>(width) * sizeof(PXDATA) * static_cast<uint64_t>(lines);
    if (bytes > SIZE_MAX) return;
    handle_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
    if (handle_) data_ = static_cast<PXDATA*>(GlobalLock(handle_));
  }
  // Freed while still locked, which the platform allows.
  ~ScratchBlock() { release(); }
  // Frees the block now, for callers that must release blocks in an order of
  // their own; the destructor then has nothing left to do.
  void release() {
    if (handle_) GlobalFree(handle_);
    handle_ = nullptr;
    data_ = nullptr;
  }
  ScratchBlock(const ScratchBlock&) = delete;
  ScratchBlock& operator=(const ScratchBlock&) = delete;

  // The block's first pixel; null when it could not be obtained or locked.
  PXDATA* data() const { return data_; }

 private:
  HGLOBAL handle_ = nullptr;
  PXDATA* data_ = nullptr;
};

}  // namespace kvrn::blur
