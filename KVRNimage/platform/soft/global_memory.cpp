// SPDX-License-Identifier: MIT
// Global memory: blocks from the C heap, each behind a header. A movable
// block's handle is its header, which only GlobalLock turns into an address;
// a fixed block's handle is its address. Every live block is registered, so
// that an unknown or already freed handle fails instead of touching memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "KVRNimage/platform/soft/trace.h"
#include "KVRNimage/platform/soft/win32_api.h"

#if defined(__SANITIZE_ADDRESS__)
#define KVRN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVRN_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(KVRN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace kvrn::soft {

namespace {

using kvrn::soft::detail::begin_call;
using kvrn::soft::detail::Kind;

struct Block {
  size_t size;
  int locks;
  void* data;
};

// A block's pixels are aligned for any vector load the library may make.
constexpr size_t block_alignment = 64;
// Memory that is not asked to be zero-filled gets this pattern, so that a
// reader of uninitialised scratch shows up in tests.
constexpr int uninitialised_byte = 0xCD;

struct Registry {
  std::mutex mutex;
  std::unordered_map<HGLOBAL, Block> blocks;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

size_t rounded_size(size_t bytes) {
  const size_t rounded = (bytes + block_alignment - 1) / block_alignment * block_alignment;
  return rounded == 0 ? block_alignment : rounded;
}

void* allocate_data(size_t bytes, bool zeroed) {
  const size_t rounded = rounded_size(bytes);
  void* data = std::aligned_alloc(block_alignment, rounded);
  if (!data) return nullptr;
  std::memset(data, zeroed ? 0 : uninitialised_byte, rounded);
#if defined(KVRN_ADDRESS_SANITIZER)
  // The rounding past the size asked for is no one's memory: poisoned, an
  // overrun of a block by less than the rounding is still reported.
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(data) + bytes, rounded - bytes);
#endif
  return data;
}

void free_data(void* data, size_t bytes) {
#if defined(KVRN_ADDRESS_SANITIZER)
  ASAN_UNPOISON_MEMORY_REGION(data, rounded_size(bytes));
#else
  static_cast<void>(bytes);
#endif
  std::free(data);
}

// A live block's size in bytes, -1 for an unknown handle.
int64_t block_size(HGLOBAL handle) {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto found = reg.blocks.find(handle);
  return found == reg.blocks.end() ? -1 : static_cast<int64_t>(found->second.size);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (begin_call(Op::GlobalAlloc, {static_cast<int64_t>(flags), static_cast<int64_t>(bytes)}))
    return nullptr;
  // Requests the platform could never satisfy fail, as there.
  if (bytes > (SIZE_T{1} << 40) || (flags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT)) != 0) return nullptr;
  void* data = allocate_data(bytes, flags & GMEM_ZEROINIT);
  if (!data) return nullptr;
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  HGLOBAL handle = data;
  if (flags & GMEM_MOVEABLE) {
    handle = new (std::nothrow) char;  // a distinct value that is not the address
    if (!handle) {
      free_data(data, bytes);
      return nullptr;
    }
  }
  reg.blocks.emplace(handle, Block{bytes, 0, data});
  kvrn::soft::detail::count_created(Kind::GlobalBlock);
  return handle;
}

LPVOID GlobalLock(HGLOBAL handle) {
  if (begin_call(Op::GlobalLock, {})) return nullptr;
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto found = reg.blocks.find(handle);
  // A zero-sized block has no memory to lock, as on the platform.
  if (found == reg.blocks.end() || found->second.size == 0) return nullptr;
  ++found->second.locks;
  return found->second.data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  if (begin_call(Op::GlobalUnlock, {})) return FALSE;
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto found = reg.blocks.find(handle);
  if (found == reg.blocks.end() || found->second.locks == 0) return FALSE;
  return --found->second.locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  // Recorded with the block's size, so that the order in which blocks are
  // released shows.
  if (begin_call(Op::GlobalFree, {block_size(handle)})) return handle;
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto found = reg.blocks.find(handle);
  if (found == reg.blocks.end()) return handle;
  free_data(found->second.data, found->second.size);
  if (handle != found->second.data) delete static_cast<char*>(handle);
  reg.blocks.erase(found);
  kvrn::soft::detail::count_released(Kind::GlobalBlock);
  return nullptr;
}

}  // namespace kvrn::soft
