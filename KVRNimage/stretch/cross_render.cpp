// SPDX-License-Identifier: MIT
#include "KVRNimage/stretch/cross_render.h"

#include <algorithm>
#include <cstddef>

#if defined(KVRN_SIMD_128)
#include "KVRNimage/simd/vectors.h"
#endif

namespace kvrn::stretch {

namespace {

#if defined(KVRN_SIMD_128)
using namespace simd;

// The source columns of one group of destination pixels, one lane each. At
// the picture's edges (Edges) the straight taps are clamped and the corner
// rules of sample_cross_kernel applied per lane:
// - the left corners fall back to the centre in the first column, which is
//   the clamped left neighbour there: their column is always `left`, and
//   their row is the centre row in the first column;
// - the right corners fall back to the left neighbour in the last column;
// - on an axis that is not reduced the two corners on the near side count
//   alone, and fall back to the centre row where the near column is clamped.
// A corner whose row falls back takes the centre row: `*_clamped` lanes.
// Away from the edges every tap lies inside the picture and none of this acts.
template <class V, bool Edges>
struct GroupColumns;

// Columns as lanes of a vector, at the edges.
template <class V>
struct GroupColumns<V, true> {
  V centre, near, distant, left, right, right_corner, near_corner;
  V first_clamped, last_clamped, near_clamped;

  GroupColumns(const ColumnTable& t, int i, V last_column) {
    const V minus_one = splat32<V>(0xFFFFFFFFu);
    centre = load<V>(t.centre + i);
    near = load<V>(t.near_column + i);
    distant = load<V>(t.distant_column + i);
    first_clamped = cmpeq32(centre, zero<V>());
    last_clamped = cmpeq32(centre, last_column);
    near_clamped = cmpeq32(near, centre);
    left = add32(centre, andnot_(first_clamped, minus_one));
    right = sub32(centre, andnot_(last_clamped, minus_one));
    right_corner = blend32(last_clamped, sub32(centre, minus_one), left);
    // Near side +1 (near > centre): the near column; otherwise the left
    // corners' column, which the right corners also take where near is clamped.
    near_corner = blend32(cmpgt32(near, centre), left, near);
  }
};

// Columns as a table and a step from it, away from the edges.
struct TableColumn {
  const int32_t* table;
  int32_t step;
};

// One of two columns by a condition of the row; member by member, so that
// the choice stays in registers.
inline TableColumn pick(bool first, TableColumn a, TableColumn b) {
  return {first ? a.table : b.table, first ? a.step : b.step};
}
template <class V>
V pick(bool first, V a, V b) {
  return first ? a : b;
}

template <class V>
struct GroupColumns<V, false> {
  TableColumn centre, near, distant, left, right, right_corner, near_corner;
  V first_clamped{}, last_clamped{}, near_clamped{};  // no tap is clamped here

  GroupColumns(const ColumnTable& t, int i, V)
      : centre{t.centre + i, 0},
        near{t.near_column + i, 0},
        distant{t.distant_column + i, 0},
        left{t.centre + i, -1},
        right{t.centre + i, +1},
        right_corner(right),
        near_corner(near) {}
};

// The rows of one destination row as offsets in pixels from the centre row,
// clamped to the source; rows lie `width` pixels apart in both stretches.
struct RowTaps {
  const PXDATA* centre;
  int32_t up, down, distant, near;
  bool near_up;   // the near row of the vertical axis is the one before
  bool last_row;  // the lower right corner is then the left neighbour
  float v_centre, v_minus, v_plus, v_distant, v_near;
};

template <class V>
V gather_at(const RowTaps& r, V column, int32_t row_offset) {
  return gather32(r.centre, add32(column, splat32<V>(static_cast<uint32_t>(row_offset))));
}
// With AVX2, one load per lane: its gather instruction is microcoded on AMD's
// processors up to Zen 4 and takes several times as long as eight loads and
// the inserts that assemble them (the enlargement then runs in 0.55 of the
// time). Their 512-bit gather is fast, and AVX-512 keeps it. The loads stay
// here rather than in the vocabulary's table gather: built from there, the
// compiler inlined the four taps' gathers differently and the enlargement
// took a third longer.
template <class V>
V gather_at(const RowTaps& r, TableColumn column, int32_t row_offset) {
  const PXDATA* base = r.centre + row_offset + column.step;
#if defined(KVRN_SIMD_256)
  if constexpr (sizeof(V) == 32) {
    const int32_t* at = column.table;
    return _mm256_setr_epi32(int(base[at[0]].value), int(base[at[1]].value),
                             int(base[at[2]].value), int(base[at[3]].value),
                             int(base[at[4]].value), int(base[at[5]].value),
                             int(base[at[6]].value), int(base[at[7]].value));
  }
#endif
  return gather32<V>(base, column.table);
}
// A corner, whose row is the centre row in the `clamped` lanes at the edges.
template <bool Edges, class V, class Column>
V gather_corner(const RowTaps& r, Column column, int32_t row_offset, V clamped) {
  if constexpr (!Edges)
    return gather_at<V>(r, column, row_offset);
  else
    return gather32(r.centre,
                    add32(column, andnot_(clamped, splat32<V>(static_cast<uint32_t>(row_offset)))));
}

// The running numerators of the three channels and the running total of the
// weights of one group of pixels, term after term.
template <class V>
class Sums {
 public:
  using F = Float<V>;
  Sums(V pixels, F weight, F total_so_far)
      : blue_(mulf(channel<0>(pixels), weight)),
        green_(mulf(channel<8>(pixels), weight)),
        red_(mulf(channel<16>(pixels), weight)),
        total_(total_so_far) {}
  // A term whose weight the total already holds.
  void add_pixels(V pixels, F weight) {
    blue_ = addf(blue_, mulf(channel<0>(pixels), weight));
    green_ = addf(green_, mulf(channel<8>(pixels), weight));
    red_ = addf(red_, mulf(channel<16>(pixels), weight));
  }
  void add(V pixels, F weight) {
    add_pixels(pixels, weight);
    add_total(weight);
  }
  void add_total(F weight) { total_ = addf(total_, weight); }
  V result() const {
    const V b = truncate(divf(blue_, total_));
    const V g = truncate(divf(green_, total_));
    const V r = truncate(divf(red_, total_));
    return or_(b, or_(slli32<8>(g), slli32<16>(r)));
  }

 private:
  template <int Shift>
  static F channel(V pixels) {
    return to_float(and_(srli32<Shift>(pixels), splat32<V>(0xFF)));
  }
  F blue_, green_, red_, total_;
};

// Columns [from, to) of the chunk, lanes<V> at a time, and the first column
// not drawn: at the edges every column, the last group partial; elsewhere the
// whole groups. The terms run in the fixed order, less those whose weight is 0
// for every pixel of the call.
template <class V, bool Edges, bool ReducedX, bool ReducedY>
int draw_groups(const ColumnTable& t, const RowTaps& r, int src_width, int from, int to,
                PXDATA* row) {
  using F = Float<V>;
  constexpr int n = static_cast<int>(lanes<V>);
  const F v_centre = splatf<F>(r.v_centre);
  const F v_minus = splatf<F>(r.v_minus);
  const F v_plus = splatf<F>(r.v_plus);
  const F v_distant = splatf<F>(r.v_distant);
  const F v_near = splatf<F>(r.v_near);
  const V last_column = splat32<V>(static_cast<uint32_t>(src_width - 1));
  int x = from;
  for (; Edges ? x < to : x + n <= to; x += n) {
    const int i = x - t.begin;
    const GroupColumns<V, Edges> c(t, i, last_column);
    const F h_minus = loadf<F>(t.minus + i);
    const F h_plus = loadf<F>(t.plus + i);
    const F h_middle = loadf<F>(t.middle + i);
    const V centre = gather_at<V>(r, c.centre, 0);
    // Terms 1 to 4. Without reduction one of the two neighbours weighs 0,
    // and the first two terms may be added in either order.
    Sums<V> sums = ReducedX ? Sums<V>(gather_at<V>(r, c.left, 0), h_minus, loadf<F>(t.total + i))
                            : Sums<V>(gather_at<V>(r, c.near, 0), addf(h_minus, h_plus),
                                      loadf<F>(t.total + i));
    sums.add_pixels(centre, h_middle);
    if constexpr (ReducedX) {
      sums.add_pixels(gather_at<V>(r, c.right, 0), h_plus);
      sums.add_pixels(gather_at<V>(r, c.distant, 0), loadf<F>(t.distant + i));
    }
    // Terms 5 to 8.
    sums.add(centre, v_centre);
    if constexpr (ReducedY) {
      sums.add(gather_at<V>(r, c.centre, r.up), v_minus);
      sums.add(gather_at<V>(r, c.centre, r.down), v_plus);
      sums.add(gather_at<V>(r, c.centre, r.distant), v_distant);
    } else {
      sums.add(gather_at<V>(r, c.centre, r.near), v_near);
    }
    // Terms 9 to 12.
    const auto down_right = pick(r.last_row, c.left, c.right_corner);
    if constexpr (ReducedX && ReducedY) {
      sums.add(gather_corner<Edges>(r, c.left, r.up, c.first_clamped), mulf(v_minus, h_minus));
      sums.add(gather_corner<Edges>(r, c.left, r.down, c.first_clamped), mulf(v_plus, h_minus));
      sums.add(gather_corner<Edges>(r, c.right_corner, r.up, c.last_clamped),
               mulf(v_minus, h_plus));
      sums.add(gather_corner<Edges>(r, down_right, r.down, c.last_clamped), mulf(v_plus, h_plus));
    } else if constexpr (ReducedX) {
      sums.add(gather_corner<Edges>(r, c.left, r.near, c.first_clamped), mulf(v_near, h_minus));
      sums.add(gather_corner<Edges>(r, pick(r.near_up, c.right_corner, down_right), r.near,
                                    c.last_clamped),
               mulf(v_near, h_plus));
    } else {
      const F h_near = addf(h_minus, h_plus);
      const auto near_down = pick(r.last_row, c.left, c.near_corner);
      if constexpr (ReducedY) {
        sums.add(gather_corner<Edges>(r, c.near_corner, r.up, c.near_clamped),
                 mulf(v_minus, h_near));
        sums.add(gather_corner<Edges>(r, near_down, r.down, c.near_clamped), mulf(v_plus, h_near));
      } else {
        sums.add(gather_corner<Edges>(r, pick(r.near_up, c.near_corner, near_down), r.near,
                                      c.near_clamped),
                 mulf(v_near, h_near));
      }
    }
    if (x + n <= to)
      store(row + x, sums.result());
    else
      store_first(row + x, sums.result(), static_cast<size_t>(to - x));
  }
  return std::min(x, to);
}

// The interior columns, whose taps all lie inside the picture, take the
// groups without edge rules; the columns before and after them the others.
template <class V, bool ReducedX, bool ReducedY>
void draw_columns(const ColumnTable& t, const RowTaps& r, int src_width, PXDATA* row) {
  draw_groups<V, true, ReducedX, ReducedY>(t, r, src_width, t.begin, t.inside_begin, row);
  const int done =
      draw_groups<V, false, ReducedX, ReducedY>(t, r, src_width, t.inside_begin, t.inside_end, row);
  draw_groups<V, true, ReducedX, ReducedY>(t, r, src_width, done, t.end, row);
}

// The tables of a chunk's columns, lanes<V> at a time, through the pad
// after its end (where the last column repeats): the single-precision
// operations of axis_sample and axis_weights in the same order, both halves
// of the pixel computed and one chosen per lane.
template <class V>
void fill_columns(ColumnTable& t, float scale, int src_width, const AxisProfile& p) {
  using F = Float<V>;
  constexpr int n = static_cast<int>(lanes<V>);
  int32_t lane_numbers[lanes<V>];
  for (int k = 0; k < n; ++k) lane_numbers[k] = k;
  const V lane = load<V>(lane_numbers);
  const V last_x = splat32<V>(static_cast<uint32_t>(t.end - 1));
  const V last_column = splat32<V>(static_cast<uint32_t>(src_width - 1));
  const V none = zero<V>();
  const auto clamp = [&](V column) {
    column = blend32(cmpgt32(none, column), column, none);
    return blend32(cmpgt32(column, last_column), column, last_column);
  };
  const F half = splatf<F>(0.5f), quarter = splatf<F>(0.25f);
  const F w = splatf<F>(p.w), k = splatf<F>(p.k), d = splatf<F>(p.d), c = splatf<F>(p.c);
  // Every entry a group from any column of the chunk reads: through n - 1
  // past its last column. A last vector that would run past the tables is
  // moved back to end with them; it writes the same values again.
  const int count = t.end - t.begin + n - 1;
  for (int next = 0; next < count; next += n) {
    const int i = std::min(next, kColumnTable - n);
    const V column = add32(splat32<V>(static_cast<uint32_t>(t.begin + i)), lane);
    const V x = blend32(cmpgt32(column, last_x), column, last_x);
    // axis_sample
    const F position = mulf(addf(to_float(x), half), splatf<F>(scale));
    const V whole = truncate(position);
    const F f = subf(position, to_float(whole));
    const V centre = blend32(cmpgt32(whole, last_column), whole, last_column);
    // axis_weights
    const V lower = lessf(f, half);
    const F a = blendf(lower, subf(f, half), subf(half, f));
    const F j =
        blendf(lower, addf(mulf(subf(half, a), half), quarter), addf(mulf(a, half), quarter));
    const F in = subf(half, j);
    const F slope = mulf(addf(a, a), k);
    const F middle = mulf(mulf(subf(w, slope), half), half);
    const F near_weight = mulf(addf(slope, d), j);
    const F opposite = mulf(in, c);
    const V has_distant = and_(lessf(splatf<F>(0.0f), in), less_equalf(in, quarter));
    const F distant = as_float(and_(has_distant, as_int(mulf(subf(quarter, in), c))));
    const F minus = blendf(lower, opposite, near_weight);
    const F plus = blendf(lower, near_weight, opposite);
    const V near_step = blend32(lower, splat32<V>(1), splat32<V>(0xFFFFFFFFu));
    store(t.centre + i, centre);
    store(t.near_column + i, clamp(add32(centre, near_step)));
    store(t.distant_column + i, clamp(add32(centre, add32(near_step, near_step))));
    storef(t.minus + i, minus);
    storef(t.middle + i, middle);
    storef(t.plus + i, plus);
    storef(t.distant + i, distant);
    storef(t.total + i, addf(addf(addf(minus, middle), plus), distant));
  }
}

constexpr simd::Path render_path = path_of<Widest>();

#else

constexpr simd::Path render_path = simd::Path::scalar;

#endif

}  // namespace

simd::Path cross_render_path() { return render_path; }

struct CrossRenderer::RowState {
  int ry;
  float fy;
  AxisWeights v;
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
      horizontal_(make_axis_profile(scaleX)),
      vertical_(make_axis_profile(scaleY)),
      tables_(tables.empty() ? std::span<ColumnTable>(&own_, 1) : tables) {
  for (ColumnTable& table : tables_) table.begin = table.end = -1;
}

void CrossRenderer::prepare_columns(int begin) {
  columns_ = &tables_[tables_.size() == 1 ? 0 : static_cast<size_t>(begin / kColumnChunk)];
  if (columns_->begin == begin) return;
  ColumnTable& t = *columns_;
  t.begin = begin;
  t.end = std::min(dest_width_, begin + kColumnChunk);
#if defined(KVRN_SIMD_128)
  fill_columns<Widest>(t, scale_x_, src_width_, horizontal_);
  // Sample positions never go back, so the interior is one run of columns.
  const auto inside = [&](int x) {
    const int rx = t.centre[x - t.begin];
    return rx >= 2 && rx <= src_width_ - 3;
  };
  int x = t.begin;
  while (x < t.end && !inside(x)) ++x;
  t.inside_begin = x;
  while (x < t.end && inside(x)) ++x;
  t.inside_end = x;
#endif
}

CrossRenderer::RowState CrossRenderer::row_state(int y) const {
  const AxisSample s = axis_sample(y, scale_y_, src_height_);
  return {s.index, s.fraction, axis_weights(vertical_, s.fraction)};
}

void CrossRenderer::draw_span(const SourceRows& source, const RowState& state, PXDATA* row) const {
  const ColumnTable& t = *columns_;
#if defined(KVRN_SIMD_128)
  const auto offset = [&](int dy) {
    return static_cast<int32_t>((clamp_index(state.ry + dy, src_height_) - state.ry) *
                                static_cast<std::ptrdiff_t>(source.width));
  };
  RowTaps r{};
  r.centre = source.row(state.ry);
  r.up = offset(-1);
  r.down = offset(+1);
  r.distant = offset(state.v.distant_step);
  r.near_up = state.v.distant_step < 0;
  r.near = r.near_up ? r.up : r.down;
  r.last_row = state.ry == src_height_ - 1;
  r.v_centre = state.v.centre;
  r.v_minus = state.v.minus;
  r.v_plus = state.v.plus;
  r.v_distant = state.v.distant;
  r.v_near = r.near_up ? state.v.minus : state.v.plus;
  const bool reduced_x = horizontal_.c != 0.0f;
  const bool reduced_y = vertical_.c != 0.0f;
  if (reduced_x && reduced_y) {
    draw_columns<Widest, true, true>(t, r, src_width_, row);
  } else if (reduced_x) {
    draw_columns<Widest, true, false>(t, r, src_width_, row);
  } else if (reduced_y) {
    draw_columns<Widest, false, true>(t, r, src_width_, row);
  } else {
    draw_columns<Widest, false, false>(t, r, src_width_, row);
  }
#else
  for (int x = t.begin; x < t.end; ++x) {
    const AxisSample s = axis_sample(x, scale_x_, src_width_);
    row[x] = sample_cross_kernel(source, src_width_, src_height_, horizontal_, vertical_, s.index,
                               s.fraction, state.ry, state.fy);
  }
#endif
}

void CrossRenderer::draw_row(const SourceRows& source, int y, PXDATA* row) {
  const RowState state = row_state(y);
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
      draw_span(source, row_state(y), dest + static_cast<std::ptrdiff_t>(y) * dest_width_);
    }
  }
}

}  // namespace kvrn::stretch
