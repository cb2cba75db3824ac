// SPDX-License-Identifier: MIT
// Each family of rules reports the vector path its rows were compiled with.
// This file is compiled with the library's instruction-set flags, so its own
// target macros say what the build's level should give; a guard in the
// library that no longer matches them (a misspelt macro, a flag not reaching
// a file) would otherwise fall back to scalar code silently, with every other
// test still passing.
#include <gtest/gtest.h>

#include "KVRNimage/blur/blur_row.h"
#include "KVRNimage/kernels/rows.h"
#include "KVRNimage/simd/path.h"
#include "KVRNimage/stretch/cross_render.h"

namespace {

using kvrn::simd::Path;

// The widest vectors the level has.
constexpr Path level_path() {
#if defined(KVRN_NO_SIMD)
  return Path::scalar;
#elif defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__) && \
    defined(__AVX512VL__)
  return Path::avx512;
#elif defined(__AVX2__)
  return Path::avx2;
#elif defined(__SSE2__)
  return Path::sse2;
#elif defined(__aarch64__)
  return Path::neon;
#else
  return Path::scalar;
#endif
}

// 32-bit x86 builds compile the colour kernels for the first processors of
// the platform: the plain rule without any vector set, the MMX rule with MMX.
// The blur and the stretch take SSE2 there, as their float arithmetic does.
#if defined(__i386__) && !defined(KVRN_NO_SIMD)
constexpr Path plain_expected = Path::scalar;
constexpr Path mmx_expected = Path::mmx;
#else
constexpr Path plain_expected = level_path();
constexpr Path mmx_expected = level_path();
#endif

TEST(VectorPaths, EachRuleTakesTheWidestPathOfTheBuildsLevel) {
  struct Rule {
    const char* name;
    Path reported, expected;
  };
  const Rule rules[] = {
      {"plain rule rows", kvrn::kernels::plain_rows_path(), plain_expected},
      {"MMX rule rows", kvrn::kernels::mmx_rows_path(), mmx_expected},
      {"blur rows", kvrn::blur::blur_row_path(), level_path()},
      {"stretch renderer", kvrn::stretch::cross_render_path(), level_path()},
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.name);
    EXPECT_STREQ(kvrn::simd::path_name(rule.reported), kvrn::simd::path_name(rule.expected));
  }
}

}  // namespace
