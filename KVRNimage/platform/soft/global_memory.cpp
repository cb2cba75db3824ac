// SPDX-License-Identifier: MIT
// Global memory: blocks from the C heap, each behind a header. A movable
// block's handle is its header, which only GlobalLock turns into an address;
// a fixed block's handle is its address. Every live block is registered, so
// that an unknown or already freed handle fails instead of touching memory.
// Zero-filled blocks come from calloc, which takes large ones straight from
// the system: as on the platform, their pages are committed only when first
// touched, so a call that allocates its scratch and then fails (on a bad
// handle, say) costs no memory, however large the block.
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

// A block's memory: `data`, aligned, within what the C heap gave (`base`).
struct Memory {
  void* base;
  void* data;
};

struct Block {
  size_t size;
  int locks;
  Memory memory;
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

// What is asked of the C heap for a block: its rounded size and room to
// align it, since calloc has no aligned form.
size_t heap_size(size_t bytes) { return rounded_size(bytes) + block_alignment - 1; }

Memory allocate_data(size_t bytes, bool zeroed) {
  const size_t total = heap_size(bytes);
  void* base = zeroed ? std::calloc(1, total) : std::malloc(total);
  if (!base) return {};
  const auto address = reinterpret_cast<uintptr_t>(base);
  auto* data = reinterpret_cast<char*>((address + block_alignment - 1) / block_alignment *
                                       block_alignment);
  if (!zeroed) std::memset(data, uninitialised_byte, rounded_size(bytes));
#if defined(KVRN_ADDRESS_SANITIZER)
  // The room for the alignment before the block, and the rounding and room
  // after it, are no one's memory: poisoned, an overrun of a block by less
  // than the rounding is still reported.
  auto* end = static_cast<char*>(base) + total;
  ASAN_POISON_MEMORY_REGION(base, static_cast<size_t>(data - static_cast<char*>(base)));
  ASAN_POISON_MEMORY_REGION(data + bytes, static_cast<size_t>(end - (data + bytes)));
#endif
  return {base, data};
}

void free_data(const Memory& memory, size_t bytes) {
#if defined(KVRN_ADDRESS_SANITIZER)
  ASAN_UNPOISON_MEMORY_REGION(memory.base, heap_size(bytes));
#else
  static_cast<void>(bytes);
#endif
  std::free(memory.base);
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
  const Memory memory = allocate_data(bytes, flags & GMEM_ZEROINIT);
  if (!memory.base) return nullptr;
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  HGLOBAL handle = memory.data;
  if (flags & GMEM_MOVEABLE) {
    handle = new (std::nothrow) char;  // a distinct value that is not the address
    if (!handle) {
      free_data(memory, bytes);
      return nullptr;
    }
  }
  reg.blocks.emplace(handle, Block{bytes, 0, memory});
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
  return found->second.memory.data;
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
  free_data(found->second.memory, found->second.size);
  if (handle != found->second.memory.data) delete static_cast<char*>(handle);
  reg.blocks.erase(found);
  kvrn::soft::detail::count_released(Kind::GlobalBlock);
  return nullptr;
}

}  // namespace kvrn::soft
