// SPDX-License-Identifier: MIT
// The blur of one row. The last row and rows too narrow for a vector take
// the rule pixel by pixel; the other rows take a vector path that computes
// the same integers:
//
// - With Box the nine-pixel sum that includes P, the numerator
//   centre * P + neighbour * (Box - P) is (centre - neighbour) * P +
//   neighbour * Box, one multiply-add of 16-bit pairs (P, Box) per channel.
//   On the first row the north row is the row itself, which gives exactly
//   the table's substitutes (N = P, NW = W, NE = E).
// - Box comes from column sums N + X + S of 16-bit channels, each used by
//   three neighbouring outputs. The first and last columns' substitutes
//   amount to one more column on either side: before column 0, three times
//   P (W, NW and SW take P); after the last, 2 W + P (NE and SE take W, E
//   takes P).
// - The division by 40000 is a float multiply: every numerator the rule can
//   make (at most 10200000 < 2^24) converts to float exactly, and truncating
//   n * (1 / 40000.0f) gives n / 40000 over that whole range (a test checks
//   every value).
// - The reserved byte goes through the same lanes with weights (1, 0) and a
//   multiplier of 1, so it comes out as it went in (for centre weights that
//   do not fit 16 bits, see PixelLanes).
// - The buffer blur takes two rows per pass: rows i and i + 1 share the sum
//   of their own two rows, so each block loads four rows instead of six and
//   unpacks and adds each shared row once. What a block needs of the block
//   before it is carried from block to block, and across vector widths, and
//   the last block of a row is computed before any pixel is written, so no
//   column is read once its pixels are rewritten. Row i + 1 is copied, for
//   the next pass, by the stores of its blocks as they are loaded.
#include "KVRNimage/blur/blur_row.h"

#include <cstring>
#include <utility>

#if defined(KVRN_SIMD_128)
#include "KVRNimage/blur/lane_division.h"
#endif

namespace kvrn::blur {
namespace {

// The row one pixel at a time by the rule alone.
void blur_row_plain(PXDATA* out, const RowInputs& in, int width, Weights weights) {
  for (int j = 0; j < width; ++j)
    out[j].value = blurred_pixel(in.row[j].value, gather_neighbours(in, j, width), weights);
}

#if defined(KVRN_SIMD_128)
using namespace simd;

// The multiply-add weights and the float multipliers for the four channel
// lanes of one pixel. A centre - neighbour above 32767 does not fit a 16-bit
// lane (high_centre). The pairs are then laid out (Box, P), so that a pair
// read as one 32-bit lane is Box + 65536 * P; adding it to the multiply-add
// with weights (neighbour - 1, centre - neighbour - 65536) gives the same
// numerator at the cost of one addition. The reserved lane then takes
// weights (-1, 0), which leave 65536 * P, and the multiplier 1 / 65536 (both
// exact in float), so that it still comes out unchanged.
struct PixelLanes {
  V128 pair_weights;
  F128 multipliers;
  bool high_centre;
};

PixelLanes pixel_lanes(Weights weights) {
  const int32_t own = weights.centre - weights.neighbour;
  const bool high_centre = own > 32767;
  const int16_t own16 = static_cast<int16_t>(high_centre ? own - 65536 : own);
  const int16_t box16 =
      static_cast<int16_t>(high_centre ? weights.neighbour - 1 : weights.neighbour);
  const int16_t pairs[2][8] = {{own16, box16, own16, box16, own16, box16, 1, 0},
                               {box16, own16, box16, own16, box16, own16, -1, 0}};
  const float multipliers[4] = {inverse_weight_scale, inverse_weight_scale, inverse_weight_scale,
                                high_centre ? 1.0f / 65536.0f : 1.0f};
  return {load<V128>(pairs[high_centre]), loadf<F128>(multipliers), high_centre};
}

// The same in every 128-bit lane of V: each lane holds two pixels' channels.
template <class V>
struct VectorLanes {
  V pair_weights;
  Float<V> multipliers;
};

template <class V>
VectorLanes<V> vector_lanes(const PixelLanes& lanes) {
  return {repeat_lane<V>(lanes.pair_weights), repeat_lanef<Float<V>>(lanes.multipliers)};
}

// The input rows of one pass that blurs `count` rows side by side: row k of
// the pass is at[k + 1], with at[k] north of it and at[k + 2] south of it.
// With two rows, `copy` receives the second row's input values as its blocks
// are read: the next pass's north row.
template <int count>
struct Rows {
  static_assert(count == 1 || count == 2);
  const PXDATA* at[count + 2];
  PXDATA* copy = nullptr;
};

// Where each row of a pass is written.
template <int count>
struct Outputs {
  PXDATA* at[count];
};

// The three input rows of row k of a pass.
template <int count>
Rows<1> rows_of(const Rows<count>& r, int k) {
  return {{r.at[k], r.at[k + 1], r.at[k + 2]}};
}

// A block's own channels and column sums N + X + S as 16-bit lanes. In each
// 128-bit lane q of V (pixels 4q .. 4q + 3 of the block) the low vectors hold
// pixels 4q and 4q + 1, the high ones 4q + 2 and 4q + 3, as unpacking gives.
template <class V>
struct Columns {
  V own_lo, own_hi, sum_lo, sum_hi;
};

// One block's columns in every row of a pass.
template <class V, int count>
struct Block {
  Columns<V> row[count];
};

// The block at column j of every row of the pass. Two rows blurred together
// share the sum of their own two rows, each unpacked once.
//
// The loops over the rows of a pass are unrolled by the compiler on request
// (#pragma GCC unroll) so that the per-row arrays of vectors become plain
// registers; left as loops, their vectors were kept in memory.
template <class V, int count>
inline Block<V, count> columns(const Rows<count>& r, int j) {
  const V none = zero<V>();
  V lo[count + 2], hi[count + 2];
  #pragma GCC unroll 4
  for (int k = 0; k < count + 2; ++k) {
    const V v = load<V>(r.at[k] + j);
    if constexpr (count == 2) {
      if (k == 2) store(r.copy + j, v);
    }
    lo[k] = unpacklo8(v, none);
    hi[k] = unpackhi8(v, none);
  }
  Block<V, count> c;
  if constexpr (count == 1) {
    c.row[0] = {lo[1], hi[1], add16(add16(lo[0], lo[2]), lo[1]),
                add16(add16(hi[0], hi[2]), hi[1])};
  } else {
    const V middle_lo = add16(lo[1], lo[2]), middle_hi = add16(hi[1], hi[2]);
    c.row[0] = {lo[1], hi[1], add16(middle_lo, lo[0]), add16(middle_hi, hi[0])};
    c.row[1] = {lo[2], hi[2], add16(middle_lo, lo[3]), add16(middle_hi, hi[3])};
  }
  return c;
}

// The column sum of pixel j alone, in the low 64 bits.
inline V128 column1(const Rows<1>& r, int j) {
  const V128 none = zero<V128>();
  const V128 n = unpacklo8(load_one(r.at[0] + j), none);
  const V128 x = unpacklo8(load_one(r.at[1] + j), none);
  const V128 s = unpacklo8(load_one(r.at[2] + j), none);
  return add16(add16(n, s), x);
}

// The column sums that stand in for column j - 1 and for the column after
// the row, in the low 64 bits.
inline V128 column_before(const Rows<1>& r, int j) {
  if (j > 0) return column1(r, j - 1);
  const V128 p = unpacklo8(load_one(r.at[1]), zero<V128>());
  return add16(add16(p, p), p);
}
inline V128 column_after_row(const Rows<1>& r, int width) {
  const V128 none = zero<V128>();
  const V128 w = unpacklo8(load_one(r.at[1] + width - 2), none);
  return add16(add16(w, w), unpacklo8(load_one(r.at[1] + width - 1), none));
}

// Columns j - 1 and j as the low and high halves.
inline V128 columns_around(const Rows<1>& r, int j) {
  return unpacklo64(column_before(r, j), column1(r, j));
}

// Two pixels' results per 128-bit lane as 16-bit lanes, from their own
// channels and Box: the pairs times the pair weights (plus the pairs
// themselves for a high centre weight), divided by 40000.
template <class V, bool high_centre>
inline V two_pixels(V own, V box, const VectorLanes<V>& lanes) {
  const auto result = [&lanes](V pairs) {
    V numerators = madd16(pairs, lanes.pair_weights);
    if constexpr (high_centre) numerators = add32(numerators, pairs);
    return scaled_quotients(numerators, lanes.multipliers);
  };
  if constexpr (high_centre)
    return packs32(result(unpacklo16(box, own)), result(unpackhi16(box, own)));
  else
    return packs32(result(unpacklo16(own, box)), result(unpackhi16(own, box)));
}

// The two columns after each 128-bit lane's pixels (4q + 3 and 4q + 4); the
// first lane of next_lo holds the column after the block as its low pixel.
template <class V>
inline V columns_after(const Columns<V>& c, V next_lo) {
  return straddle(c.sum_hi, lanes_from_next(c.sum_lo, next_lo));
}

// What a block passes on to the next one, from which that one takes its
// columns 4q - 1 and 4q of each 128-bit lane. At 128 bits it is the block's
// columns after it, which are those columns already. Wider, it is the
// block's high column sums, which the next block shuffles with its own:
// taking them from the columns after would make every block wait for the
// loads of the block after it. `carried` holds columns j - 1 and j.
template <class V>
inline V passed_on(const Columns<V>& c, V after) {
  if constexpr (sizeof(V) == 16)
    return after;
  else
    return c.sum_hi;
}
template <class V>
inline V passed_on_from(V128 carried) {
  return in_last_lane<V>(sizeof(V) == 16 ? carried : unpacklo64(carried, carried));
}
template <class V>
inline V columns_before(const Columns<V>& c, V passed) {
  if constexpr (sizeof(V) == 16)
    return passed;
  else
    return straddle(lanes_from_previous(passed, c.sum_hi), c.sum_lo);
}

// The block's blurred pixels, from what the block before it passed on and
// its columns after (columns_after).
template <class V, bool high_centre>
inline V blurred_block(const Columns<V>& c, V passed, V after, const VectorLanes<V>& lanes) {
  const V middle = straddle(c.sum_lo, c.sum_hi);  // per lane: pixels 4q + 1, 4q + 2
  const V box_lo = add16(add16(columns_before(c, passed), c.sum_lo), middle);
  const V box_hi = add16(add16(middle, c.sum_hi), after);
  return packus16(two_pixels<V, high_centre>(c.own_lo, box_lo, lanes),
                  two_pixels<V, high_centre>(c.own_hi, box_hi, lanes));
}

// Blocks of lanes<V> pixels from column j while they end before the last
// column, in every row of the pass; returns the first column left to do.
// carry[k] holds row k's columns j - 1 and j on entry and is brought up to
// date, so that no column is read again once its pixels are written.
template <class V, bool high_centre, int count>
int row_blocks(Outputs<count> out, Rows<count> r, int width, int j, const PixelLanes& pixel,
               V128* carry) {
  constexpr int n = static_cast<int>(lanes<V>);
  if (j + n > width - 1) return j;
  const VectorLanes<V> lanes = vector_lanes<V>(pixel);
  V passed[count];
  #pragma GCC unroll 4
  for (int k = 0; k < count; ++k) passed[k] = passed_on_from<V>(carry[k]);
  Block<V, count> c = columns<V, count>(r, j);
  // A narrower vector comes after the blocks of the wider ones, which leave
  // fewer than two of its blocks: only the widest has blocks before its last.
  if constexpr (sizeof(V) == sizeof(Widest)) {
    for (; j + 2 * n <= width - 1; j += n) {
      const Block<V, count> next = columns<V, count>(r, j + n);
      #pragma GCC unroll 4
      for (int k = 0; k < count; ++k) {
        const V after = columns_after(c.row[k], next.row[k].sum_lo);
        store(out.at[k] + j, blurred_block<V, high_centre>(c.row[k], passed[k], after, lanes));
        passed[k] = passed_on(c.row[k], after);
      }
      c = next;
    }
  }
  #pragma GCC unroll 4
  for (int k = 0; k < count; ++k) {
    const V after = columns_after(c.row[k], in_first_lane<V>(column1(rows_of(r, k), j + n)));
    store(out.at[k] + j, blurred_block<V, high_centre>(c.row[k], passed[k], after, lanes));
    carry[k] = last_lane(after);
  }
  return j + n;
}

// Rows that are not the last; width >= 4. Blocks of the widest vectors first,
// then narrower ones; the last four columns, which hold the last column's
// substitutes, are one block of four moved back to end at the row's end.
// That block is computed before any pixel is written, since rows may be
// blurred in place, and stored last: the pixels it shares with the blocks
// before it get the same values again.
template <bool high_centre, int count>
void row_vector(Outputs<count> out, Rows<count> r, int width, const PixelLanes& lanes) {
  const int tail = width - 4;
  V128 last_block[count], carry[count];
  #pragma GCC unroll 4
  for (int k = 0; k < count; ++k) {
    const Rows<1> own = rows_of(r, k);
    const auto c = columns<V128, 1>(own, tail).row[0];
    last_block[k] = blurred_block<V128, high_centre>(
        c, columns_around(own, tail), columns_after(c, column_after_row(own, width)),
        vector_lanes<V128>(lanes));
    carry[k] = columns_around(own, 0);
  }
  int j = 0;
  widest_to_narrowest([&]<class V>() {
    j = row_blocks<V, high_centre, count>(out, r, width, j, lanes, carry);
  });
  // The blocks copied the second row up to column j; the rest is still input.
  if constexpr (count == 2)
    std::memcpy(r.copy + j, r.at[2] + j, static_cast<size_t>(width - j) * sizeof(PXDATA));
  #pragma GCC unroll 4
  for (int k = 0; k < count; ++k) store(out.at[k] + tail, last_block[k]);
}

// Rows at least this wide, other than the last, take the vector path.
constexpr int vector_min_width = 4;

template <int count>
void rows_vector(Outputs<count> out, Rows<count> r, int width, Weights weights) {
  const PixelLanes lanes = pixel_lanes(weights);
  if (lanes.high_centre)
    row_vector<true, count>(out, r, width, lanes);
  else
    row_vector<false, count>(out, r, width, lanes);
}

bool blur_row_fast(PXDATA* out, const RowInputs& in, int width, Weights weights) {
  if (in.last_row || width < vector_min_width) return false;
  rows_vector<1>(Outputs<1>{{out}}, Rows<1>{{in.first_row ? in.row : in.north, in.row, in.south}},
                 width, weights);
  return true;
}

// Rows i and i + 1 of the buffer, neither of them the last, blurred in place:
// `north` is row i - 1 (null for the first row) and `south` row i + 2. Both
// rows are read only ahead of their written pixels; row i + 1's input values
// go to `copy` as they are read, for the next pass's north row.
bool blur_two_rows_fast(PXDATA* line, PXDATA* next, const PXDATA* north, PXDATA* copy,
                        const PXDATA* south, int width, Weights weights) {
  if (width < vector_min_width) return false;
  rows_vector<2>(Outputs<2>{{line, next}}, Rows<2>{{north ? north : line, line, next, south}, copy},
                 width, weights);
  return true;
}

constexpr simd::Path blur_path = path_of<Widest>();

#else

bool blur_row_fast(PXDATA*, const RowInputs&, int, Weights) { return false; }
bool blur_two_rows_fast(PXDATA*, PXDATA*, const PXDATA*, PXDATA*, const PXDATA*, int, Weights) {
  return false;
}

constexpr simd::Path blur_path = simd::Path::scalar;

#endif

}  // namespace

simd::Path blur_row_path() { return blur_path; }

void blur_row(PXDATA* out, const RowInputs& in, int width, Weights weights) {
  if (!blur_row_fast(out, in, width, weights)) blur_row_plain(out, in, width, weights);
}

void RowSequence::blur(int i, PXDATA* line, const PXDATA* next) {
  std::memcpy(copy_, line, static_cast<size_t>(width_) * sizeof(PXDATA));
  const bool last = i == height_ - 1;
  blur_row(line, RowInputs{north_, copy_, last ? nullptr : next, i == 0, last}, width_, weights_);
  // The copy of this row is the next row's north copy; the old north copy
  // takes the next row's copy.
  std::swap(north_, copy_);
}

void RowSequence::blur_two(int i, PXDATA* line, PXDATA* next, const PXDATA* after) {
  if (blur_two_rows_fast(line, next, i == 0 ? nullptr : north_, copy_, after, width_, weights_)) {
    std::swap(north_, copy_);  // row i + 1's copy is the next north copy
  } else {
    blur(i, line, next);
    blur(i + 1, next, after);
  }
}

}  // namespace kvrn::blur
