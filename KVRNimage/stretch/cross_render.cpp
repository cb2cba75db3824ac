// SPDX-License-Identifier: MIT
#include "KVRNimage/stretch/cross_render.h"

#include <algorithm>
#include <cstddef>

#if defined(KVRN_SIMD_128)
#include "KVRNimage/simd/vectors.h"
#endif

namespace kvrn::stretch {

#if defined(KVRN_SIMD_128)
// The operations of the kernel's rules (cross_kernel.h) over the widest
// vectors of the build, one pixel a lane: the vocabulary's, comparisons
// giving all-ones lanes.
template <>
struct Lanes<sizeof(simd::Widest) / sizeof(int32_t)> {
  using Int = simd::Widest;
  using Float = decltype(simd::to_float(Int{}));
  using Mask = Int;
  static Float splatf(float v) { return simd::splatf<Float>(v); }
  static Int splat32(int32_t v) { return simd::splat32<Int>(static_cast<uint32_t>(v)); }
  static Float addf(Float a, Float b) { return simd::addf(a, b); }
  static Float subf(Float a, Float b) { return simd::subf(a, b); }
  static Float mulf(Float a, Float b) { return simd::mulf(a, b); }
  static Int add32(Int a, Int b) { return simd::add32(a, b); }
  static Float to_float(Int a) { return simd::to_float(a); }
  static Int truncate(Float a) { return simd::truncate(a); }
  static Mask lessf(Float a, Float b) { return simd::lessf(a, b); }
  static Mask less_equalf(Float a, Float b) { return simd::less_equalf(a, b); }
  static Mask cmpgt32(Int a, Int b) { return simd::cmpgt32(a, b); }
  static Mask cmpeq32(Int a, Int b) { return simd::cmpeq32(a, b); }
  static Mask both(Mask a, Mask b) { return simd::and_(a, b); }
  static Float choose(Mask m, Float a, Float b) { return simd::blendf(m, b, a); }
  static Int choose(Mask m, Int a, Int b) { return simd::blend32(m, b, a); }
};
#endif

namespace {

#if defined(KVRN_SIMD_128)
using namespace simd;

// The source columns of one group of destination pixels, one lane each. At
// the picture's edges (Edges) the straight taps are clamped and the corners
// take their own columns and rows, lane by lane, as tap_columns gives them.
// On an axis that is not reduced, the two corners on the near side count
// alone (the others weigh 0): near_corner is their column, the right-hand
// corners' where the near neighbour is on the right, else the left-hand
// ones'; their row falls back to the centre row where the near neighbour is
// clamped onto the centre, which is the first column on the left side and
// the last on the right. Away from the edges every tap lies inside the
// picture and none of this acts.
template <class V, bool Edges>
struct GroupColumns;

// Columns as lanes of a vector, at the edges.
template <class V>
struct GroupColumns<V, true> : TapColumns<V> {
  V centre, near, distant, near_corner, near_clamped;

  GroupColumns(const ColumnTable& t, int i, V last_column)
      : GroupColumns(load<V>(t.centre + i), t, i, last_column) {}

 private:
  GroupColumns(V centre_column, const ColumnTable& t, int i, V last_column)
      : TapColumns<V>(tap_columns(centre_column, last_column)),
        centre(centre_column),
        near(load<V>(t.near_column + i)),
        distant(load<V>(t.distant_column + i)),
        near_corner(blend32(cmpgt32(near, centre), this->left, this->right_corners)),
        near_clamped(cmpeq32(near, centre)) {}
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
using stretch::pick;

template <class V>
struct GroupColumns<V, false> {
  TableColumn centre, near, distant, left, right, right_corners, near_corner;
  V first{}, last{}, near_clamped{};  // no tap is clamped here

  GroupColumns(const ColumnTable& t, int i, V)
      : centre{t.centre + i, 0},
        near{t.near_column + i, 0},
        distant{t.distant_column + i, 0},
        left{t.centre + i, -1},
        right{t.centre + i, +1},
        right_corners(right),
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
    const auto down_right = lower_right_column(r.last_row, c.left, c.right_corners);
    if constexpr (ReducedX && ReducedY) {
      sums.add(gather_corner<Edges>(r, c.left, r.up, c.first), mulf(v_minus, h_minus));
      sums.add(gather_corner<Edges>(r, c.left, r.down, c.first), mulf(v_plus, h_minus));
      sums.add(gather_corner<Edges>(r, c.right_corners, r.up, c.last), mulf(v_minus, h_plus));
      sums.add(gather_corner<Edges>(r, down_right, r.down, c.last), mulf(v_plus, h_plus));
    } else if constexpr (ReducedX) {
      sums.add(gather_corner<Edges>(r, c.left, r.near, c.first), mulf(v_near, h_minus));
      sums.add(gather_corner<Edges>(r, pick(r.near_up, c.right_corners, down_right), r.near,
                                    c.last),
               mulf(v_near, h_plus));
    } else {
      const F h_near = addf(h_minus, h_plus);
      // The lower of the near corners falls back on the last row as the
      // lower right one does; a lower left one has the left column anyway.
      const auto near_down = lower_right_column(r.last_row, c.left, c.near_corner);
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
// after its end (where the last column repeats): each column's sample and
// weights by axis_sample and axis_weights, one column a lane.
template <class V>
void fill_columns(ColumnTable& t, float scale, int src_width, const AxisProfile& p) {
  constexpr int n = static_cast<int>(lanes<V>);
  const V lane = lane_numbers<V>();
  const V last_x = splat32<V>(static_cast<uint32_t>(t.end - 1));
  const V width = splat32<V>(static_cast<uint32_t>(src_width));
  // Every entry a group from any column of the chunk reads: through n - 1
  // past its last column. A last vector that would run past the tables is
  // moved back to end with them; it writes the same values again.
  const int count = t.end - t.begin + n - 1;
  for (int next = 0; next < count; next += n) {
    const int i = std::min(next, column_table_length - n);
    const V column = add32(splat32<V>(static_cast<uint32_t>(t.begin + i)), lane);
    const auto s = axis_sample(blend32(cmpgt32(column, last_x), column, last_x), scale, src_width);
    const auto w = axis_weights(p, s.fraction);
    store(t.centre + i, s.index);
    store(t.near_column + i, clamp_index(add32(s.index, w.near_side), width));
    store(t.distant_column + i,
          clamp_index(add32(s.index, add32(w.near_side, w.near_side)), width));
    storef(t.minus + i, w.minus);
    storef(t.middle + i, w.centre);
    storef(t.plus + i, w.plus);
    storef(t.distant + i, w.distant);
    storef(t.total + i, addf(addf(addf(w.minus, w.centre), w.plus), w.distant));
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
  AxisWeights<float> v;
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
  columns_ = &tables_[tables_.size() == 1 ? 0 : static_cast<size_t>(begin / column_chunk)];
  if (columns_->begin == begin) return;
  ColumnTable& t = *columns_;
  t.begin = begin;
  t.end = std::min(dest_width_, begin + column_chunk);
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
  const AxisSample<int32_t> s = axis_sample(y, scale_y_, src_height_);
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
  r.distant = offset(2 * state.v.near_side);
  r.near_up = state.v.near_side < 0;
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
    const AxisSample<int32_t> s = axis_sample(x, scale_x_, src_width_);
    row[x] = sample_cross_kernel(source, src_width_, src_height_, horizontal_, vertical_, s.index,
                                 s.fraction, state.ry, state.fy);
  }
#endif
}

void CrossRenderer::draw_row(const SourceRows& source, int y, PXDATA* row) {
  const RowState state = row_state(y);
  for (int begin = 0; begin < dest_width_; begin += column_chunk) {
    prepare_columns(begin);
    draw_span(source, state, row);
  }
}

void CrossRenderer::draw(const SourceRows& source, int destHeight, PXDATA* dest) {
  // Chunks of columns outside, so that each column's table is made once.
  for (int begin = 0; begin < dest_width_; begin += column_chunk) {
    prepare_columns(begin);
    for (int y = 0; y < destHeight; ++y) {
      draw_span(source, row_state(y), dest + static_cast<std::ptrdiff_t>(y) * dest_width_);
    }
  }
}

}  // namespace kvrn::stretch
