// SPDX-License-Identifier: MIT
// Whether this build runs under a sanitizer that gives every frame red zones
// and reserves shadow memory: there, stack depths, resident sizes and
// address-space limits say little about the code's own use.
#pragma once

namespace kvrn::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace kvrn::test
