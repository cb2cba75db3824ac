// SPDX-License-Identifier: MIT
// Whole rows of the cross-and-corner kernel at speed. Per-column positions
// and weights are computed once per chunk of columns, per-row ones once per
// row; every pixel of a row is computed several at a time with SIMD, one lane
// per destination pixel and the same sequence of single-precision operations
// in every lane as in sample_cross_kernel: the positions, the weights and the
// corner taps' columns come from the kernel's own rules (cross_kernel.h),
// computed over vectors. The taps are clamped to the source and the corner
// rules applied per lane, so the columns and rows at the picture's edges (all
// of them, in a source a few pixels wide) take the same vector path as the
// others. Terms whose weight is 0 for every pixel of the
// call (the outer taps of an axis that is not reduced) are left out: adding
// the +0 they contribute to a non-negative sum changes no bit. Builds without
// SSE2 compute every pixel with sample_cross_kernel.
#pragma once

#include <cstdint>
#include <span>

#include "KVRNimage/simd/path.h"
#include "KVRNimage/stretch/cross_kernel.h"

namespace kvrn::stretch {

// Destination columns per chunk of column tables. A renderer's own table
// lives where the renderer does, on the stack of the export (about 4.5 KiB, so
// that an export runs on a host thread with a small stack); a caller that
// draws row by row can give one table per chunk instead, so that every
// chunk's table is made once for all rows.
inline constexpr int column_chunk = 128;
// The tables run on past a chunk's last column, repeating it, so that a group
// of columns (up to 16) from any column of the chunk reads valid entries.
inline constexpr int column_pad = 15;
inline constexpr int column_table_length = column_chunk + column_pad;

// Per destination column, for the columns [begin, end) of one chunk.
struct ColumnTable {
  int begin = 0;
  int end = 0;
  // The columns whose taps rx - 2 .. rx + 2 all lie inside the source.
  int inside_begin = 0;
  int inside_end = 0;
  int32_t centre[column_table_length];          // rx
  int32_t near_column[column_table_length];     // rx - 1 or rx + 1 on the near side, clamped
  int32_t distant_column[column_table_length];  // the horizontal distant tap's column, clamped
  float minus[column_table_length];
  float middle[column_table_length];
  float plus[column_table_length];
  float distant[column_table_length];
  float total[column_table_length];  // the four weights above, summed in term order
};

// How many column tables hold every chunk of a destination `destWidth` wide.
constexpr int64_t column_chunks(int destWidth) {
  return destWidth <= 0 ? 0 : (int64_t{destWidth} + column_chunk - 1) / column_chunk;
}

// The vector path the renderer takes in this build.
simd::Path cross_render_path();

class CrossRenderer {
 public:
  // With one column table of its own, made afresh for each chunk in turn.
  CrossRenderer(int srcWidth, int srcHeight, int destWidth, float scaleX, float scaleY);
  // With `tables`, column_chunks(destWidth) of them, each kept for its chunk.
  CrossRenderer(int srcWidth, int srcHeight, int destWidth, float scaleX, float scaleY,
                std::span<ColumnTable> tables);

  // Destination rows 0 .. destHeight - 1, row y at dest + y * destWidth.
  void draw(const SourceRows& source, int destHeight, PXDATA* dest);
  // Destination row y alone, into `row` (destWidth pixels).
  void draw_row(const SourceRows& source, int y, PXDATA* row);

 private:
  struct RowState;
  void prepare_columns(int begin);
  RowState row_state(int y) const;
  void draw_span(const SourceRows& source, const RowState& state, PXDATA* row) const;

  int src_width_;
  int src_height_;
  int dest_width_;
  float scale_x_;
  float scale_y_;
  AxisProfile horizontal_;
  AxisProfile vertical_;
  ColumnTable own_;
  std::span<ColumnTable> tables_;
  ColumnTable* columns_ = nullptr;  // the table of the chunk being drawn
};

}  // namespace kvrn::stretch
