// SPDX-License-Identifier: MIT
// The MMX registers alias the x87 floating-point stack: until EMMS runs, the
// caller's floating-point code would see a full stack and compute NaNs. Every
// MMX export empties the state on each way out by holding one of these.
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#include <mmintrin.h>
#endif

#include "KVRNimage/simd/target_namespace.h"

namespace kvrn::kernels::inline KVRN_TARGET_NS {

struct MmxStateGuard {
  MmxStateGuard() = default;
  MmxStateGuard(const MmxStateGuard&) = delete;
  MmxStateGuard& operator=(const MmxStateGuard&) = delete;
  ~MmxStateGuard() {
#if defined(__i386__) || defined(__x86_64__)
    _mm_empty();
#endif
  }
};

}  // namespace kvrn::kernels::KVRN_TARGET_NS
