#include "KVRNimage/stretch/cross_render.h"

#include <algorithm>
#include <cstddef>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvrn::stretch {

namespace {

int clamp_row(int r, int height) { return std::clamp(r, 0, height - 1); }

// A tap of a group of destination pixels: source row `row`, columns
// `columns[lane] + offset`.
struct Tap {
  const PXDATA* row;
  const int32_t* columns;
  int offset;
};

#if defined(__AVX2__)

struct Lanes {
  static constexpr int count = 8;
  using F = __m256;
  static F load(const float* p) { return _mm256_loadu_ps(p); }
  static F broadcast(float v) { return _mm256_set1_ps(v); }
  static F add(F a, F b) { return _mm256_add_ps(a, b); }
  static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static __m256i gather(const Tap& tap, int i) {
    const __m256i columns =
        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(tap.columns + i)),
                         _mm256_set1_epi32(tap.offset));
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(tap.row), columns, 4);
  }
  template <int Shift>
  static F channel(__m256i pixels) {
    return _mm256_cvtepi32_ps(
        _mm256_and_si256(_mm256_srli_epi32(pixels, Shift), _mm256_set1_epi32(0xFF)));
  }
  static void store(PXDATA* out, F blue, F green, F red, F total) {
    const __m256i b = _mm256_cvttps_epi32(_mm256_div_ps(blue, total));
    const __m256i g = _mm256_cvttps_epi32(_mm256_div_ps(green, total));
    const __m256i r = _mm256_cvttps_epi32(_mm256_div_ps(red, total));
    const __m256i px =
        _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), px);
  }
};

#elif defined(__SSE2__)

struct Lanes {
  static constexpr int count = 4;
  using F = __m128;
  static F load(const float* p) { return _mm_loadu_ps(p); }
  static F broadcast(float v) { return _mm_set1_ps(v); }
  static F add(F a, F b) { return _mm_add_ps(a, b); }
  static F mul(F a, F b) { return _mm_mul_ps(a, b); }
  static __m128i gather(const Tap& tap, int i) {
    const auto at = [&](int lane) {
      return static_cast<int>(tap.row[tap.columns[i + lane] + tap.offset].value);
    };
    return _mm_setr_epi32(at(0), at(1), at(2), at(3));
  }
  template <int Shift>
  static F channel(__m128i pixels) {
    return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(pixels, Shift), _mm_set1_epi32(0xFF)));
  }
  static void store(PXDATA* out, F blue, F green, F red, F total) {
    const __m128i b = _mm_cvttps_epi32(_mm_div_ps(blue, total));
    const __m128i g = _mm_cvttps_epi32(_mm_div_ps(green, total));
    const __m128i r = _mm_cvttps_epi32(_mm_div_ps(red, total));
    const __m128i px = _mm_or_si128(b, _mm_or_si128(_mm_slli_epi32(g, 8), _mm_slli_epi32(r, 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), px);
  }
};

#endif

#if defined(__SSE2__)

// The running numerators of the three channels and the running total of the
// weights of one group of pixels, term after term.
class Sums {
 public:
  using F = Lanes::F;
  Sums(const Tap& tap, int i, F weight, F total_so_far) : total_(total_so_far) {
    const auto pixels = Lanes::gather(tap, i);
    blue_ = Lanes::mul(Lanes::channel<0>(pixels), weight);
    green_ = Lanes::mul(Lanes::channel<8>(pixels), weight);
    red_ = Lanes::mul(Lanes::channel<16>(pixels), weight);
  }
  void add(const Tap& tap, int i, F weight) {
    add_pixels(Lanes::gather(tap, i), weight);
    total_ = Lanes::add(total_, weight);
  }
  template <class Pixels>
  void add_pixels(Pixels pixels, F weight) {
    blue_ = Lanes::add(blue_, Lanes::mul(Lanes::channel<0>(pixels), weight));
    green_ = Lanes::add(green_, Lanes::mul(Lanes::channel<8>(pixels), weight));
    red_ = Lanes::add(red_, Lanes::mul(Lanes::channel<16>(pixels), weight));
  }
  void add_total(F weight) { total_ = Lanes::add(total_, weight); }
  void store(PXDATA* out) const { Lanes::store(out, blue_, green_, red_, total_); }

 private:
  F blue_, green_, red_, total_;
};

// The taps and vertical weights of one destination row, for the fast columns.
struct FastRow {
  Tap left, centre, right, distant;              // horizontal terms, centre row
  Tap near_side;                                 // the near neighbour, when the axis is not reduced
  Tap up, down, vertical_distant;                // vertical terms, centre column
  Tap vertical_near;                             // the near row, when the axis is not reduced
  Tap up_left, down_left, up_right, down_right;  // corners
  Tap near_up, near_down;                        // corners beside the near neighbour
  Tap near_near;                                 // the one corner when neither axis is reduced
  Tap vertical_near_left, vertical_near_right;   // corners beside the near row
  float v_centre, v_minus, v_plus, v_distant, v_near;
};

// Groups of Lanes::count pixels from column `first` while they lie before
// `end`; returns the first column not drawn. The terms run in the fixed
// order, less those whose weight is 0 for every pixel of the call.
template <bool ReducedX, bool ReducedY>
int draw_groups(const ColumnTable& t, const FastRow& r, int first, int end, PXDATA* row) {
  using F = Lanes::F;
  const F v_centre = Lanes::broadcast(r.v_centre);
  const F v_minus = Lanes::broadcast(r.v_minus);
  const F v_plus = Lanes::broadcast(r.v_plus);
  const F v_distant = Lanes::broadcast(r.v_distant);
  const F v_near = Lanes::broadcast(r.v_near);
  int x = first;
  for (; x + Lanes::count <= end; x += Lanes::count) {
    const int i = x - t.begin;
    const F h_minus = Lanes::load(t.minus + i);
    const F h_plus = Lanes::load(t.plus + i);
    const F h_middle = Lanes::load(t.middle + i);
    const auto centre = Lanes::gather(r.centre, i);
    // Terms 1 to 4. Without reduction one of the two neighbours weighs 0,
    // and the first two terms may be added in either order.
    Sums sums = ReducedX
                    ? Sums(r.left, i, h_minus, Lanes::load(t.total + i))
                    : Sums(r.near_side, i, Lanes::add(h_minus, h_plus), Lanes::load(t.total + i));
    sums.add_pixels(centre, h_middle);
    if constexpr (ReducedX) {
      sums.add_pixels(Lanes::gather(r.right, i), h_plus);
      sums.add_pixels(Lanes::gather(r.distant, i), Lanes::load(t.distant + i));
    }
    // Terms 5 to 8.
    sums.add_pixels(centre, v_centre);
    sums.add_total(v_centre);
    if constexpr (ReducedY) {
      sums.add(r.up, i, v_minus);
      sums.add(r.down, i, v_plus);
      sums.add(r.vertical_distant, i, v_distant);
    } else {
      sums.add(r.vertical_near, i, v_near);
    }
    // Terms 9 to 12.
    if constexpr (ReducedX && ReducedY) {
      sums.add(r.up_left, i, Lanes::mul(v_minus, h_minus));
      sums.add(r.down_left, i, Lanes::mul(v_plus, h_minus));
      sums.add(r.up_right, i, Lanes::mul(v_minus, h_plus));
      sums.add(r.down_right, i, Lanes::mul(v_plus, h_plus));
    } else if constexpr (ReducedX) {
      sums.add(r.vertical_near_left, i, Lanes::mul(v_near, h_minus));
      sums.add(r.vertical_near_right, i, Lanes::mul(v_near, h_plus));
    } else if constexpr (ReducedY) {
      const F h_near = Lanes::add(h_minus, h_plus);
      sums.add(r.near_up, i, Lanes::mul(v_minus, h_near));
      sums.add(r.near_down, i, Lanes::mul(v_plus, h_near));
    } else {
      sums.add(r.near_near, i, Lanes::mul(v_near, Lanes::add(h_minus, h_plus)));
    }
    sums.store(row + x);
  }
  return x;
}

#endif

}  // namespace

struct CrossRenderer::RowState {
  int ry;
  float fy;
  AxisWeights v;
  const PXDATA* up;
  const PXDATA* centre;
  const PXDATA* down;
  const PXDATA* distant;
};

CrossRenderer::CrossRenderer(int srcWidth, int srcHeight, int destWidth, float scaleX, float scaleY)
    : CrossRenderer(srcWidth, srcHeight, destWidth, scaleX, scaleY, {}) {}

CrossRenderer::CrossRenderer(int srcWidth, int srcHeight, int destWidth, float scaleX, float scaleY,
                             std::span<ColumnTable> tables)
    : src_width_(srcWidth),
      src_height_(srcHeight),
      dest_width_(destWidth),
      scale_x_(scaleX),
      scale_y_(scaleY),
      horizontal_(MakeAxisProfile(scaleX)),
      vertical_(MakeAxisProfile(scaleY)),
      tables_(tables.empty() ? std::span<ColumnTable>(&own_, 1) : tables) {
  for (ColumnTable& table : tables_) table.begin = table.end = -1;
}

void CrossRenderer::prepare_columns(int begin) {
  columns_ = &tables_[tables_.size() == 1 ? 0 : static_cast<size_t>(begin / kColumnChunk)];
  if (columns_->begin == begin) return;
  ColumnTable& t = *columns_;
  t.begin = begin;
  t.end = std::min(dest_width_, begin + kColumnChunk);
  t.fast_begin = t.fast_end = t.end;
  for (int x = t.begin; x < t.end; ++x) {
    const int i = x - t.begin;
    const AxisSample s = axis_sample(x, scale_x_, src_width_);
    const AxisWeights h = axis_weights(horizontal_, s.fraction);
    t.centre[i] = s.index;
    t.near_column[i] = s.index + h.distant_step / 2;
    t.distant_column[i] = s.index + h.distant_step;
    t.minus[i] = h.minus;
    t.middle[i] = h.centre;
    t.plus[i] = h.plus;
    t.distant[i] = h.distant;
    t.total[i] = ((h.minus + h.centre) + h.plus) + h.distant;
    const bool inside = s.index >= 2 && s.index <= src_width_ - 3;
    if (inside && t.fast_begin == t.end) t.fast_begin = x;
    if (!inside && t.fast_begin != t.end && t.fast_end == t.end) t.fast_end = x;
  }
}

CrossRenderer::RowState CrossRenderer::row_state(const SourceRows& source, int y) const {
  const AxisSample s = axis_sample(y, scale_y_, src_height_);
  const AxisWeights v = axis_weights(vertical_, s.fraction);
  return {s.index,
          s.fraction,
          v,
          source.row(clamp_row(s.index - 1, src_height_)),
          source.row(s.index),
          source.row(clamp_row(s.index + 1, src_height_)),
          source.row(clamp_row(s.index + v.distant_step, src_height_))};
}

void CrossRenderer::draw_span(const SourceRows& source, const RowState& state, PXDATA* row) const {
  const ColumnTable& t = *columns_;
  const auto slow = [&](int from, int to) {
    for (int x = from; x < to; ++x) {
      const AxisSample s = axis_sample(x, scale_x_, src_width_);
      row[x] = SampleCrossKernel(source, src_width_, src_height_, horizontal_, vertical_, s.index,
                                 s.fraction, state.ry, state.fy);
    }
  };
  int fast_done = t.fast_begin;
#if defined(__SSE2__)
  {
    const bool last_row = state.ry == src_height_ - 1;
    const bool near_up = state.v.distant_step < 0;
    const PXDATA* near_row = near_up ? state.up : state.down;
    const int32_t* c = t.centre;
    const int32_t* n = t.near_column;
    // On the last row the lower right corner is the left neighbour.
    const Tap down_right = last_row ? Tap{state.centre, c, -1} : Tap{state.down, c, +1};
    const Tap near_down = last_row ? Tap{state.centre, c, -1} : Tap{state.down, n, 0};
    FastRow r{};
    r.left = {state.centre, c, -1};
    r.centre = {state.centre, c, 0};
    r.right = {state.centre, c, +1};
    r.distant = {state.centre, t.distant_column, 0};
    r.near_side = {state.centre, n, 0};
    r.up = {state.up, c, 0};
    r.down = {state.down, c, 0};
    r.vertical_distant = {state.distant, c, 0};
    r.vertical_near = {near_row, c, 0};
    r.up_left = {state.up, c, -1};
    r.down_left = {state.down, c, -1};
    r.up_right = {state.up, c, +1};
    r.down_right = down_right;
    r.near_up = {state.up, n, 0};
    r.near_down = near_down;
    r.near_near = near_up ? Tap{state.up, n, 0} : near_down;
    r.vertical_near_left = {near_row, c, -1};
    r.vertical_near_right = near_up ? Tap{state.up, c, +1} : down_right;
    r.v_centre = state.v.centre;
    r.v_minus = state.v.minus;
    r.v_plus = state.v.plus;
    r.v_distant = state.v.distant;
    r.v_near = near_up ? state.v.minus : state.v.plus;
    const bool reduced_x = horizontal_.c != 0.0f;
    const bool reduced_y = vertical_.c != 0.0f;
    const int first = t.fast_begin;
    if (reduced_x && reduced_y) {
      fast_done = draw_groups<true, true>(t, r, first, t.fast_end, row);
    } else if (reduced_x) {
      fast_done = draw_groups<true, false>(t, r, first, t.fast_end, row);
    } else if (reduced_y) {
      fast_done = draw_groups<false, true>(t, r, first, t.fast_end, row);
    } else {
      fast_done = draw_groups<false, false>(t, r, first, t.fast_end, row);
    }
  }
#endif
  slow(t.begin, t.fast_begin);
  slow(fast_done, t.end);
}

void CrossRenderer::draw_row(const SourceRows& source, int y, PXDATA* row) {
  const RowState state = row_state(source, y);
  for (int begin = 0; begin < dest_width_; begin += kColumnChunk) {
    prepare_columns(begin);
    draw_span(source, state, row);
  }
}

void CrossRenderer::draw(const SourceRows& source, int destHeight, PXDATA* dest) {
  // Chunks of columns outside, so that each column's table is made once.
  for (int begin = 0; begin < dest_width_; begin += kColumnChunk) {
    prepare_columns(begin);
    for (int y = 0; y < destHeight; ++y) {
      draw_span(source, row_state(source, y), dest + static_cast<std::ptrdiff_t>(y) * dest_width_);
    }
  }
}

}  // namespace kvrn::stretch
