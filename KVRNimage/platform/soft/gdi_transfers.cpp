// SPDX-License-Identifier: MIT
// Pixel transfers between the bitmaps selected into device contexts and to
// and from the caller's scan-line buffers, and the rectangle fill. Each
// operation finds its objects under the table's lock, then works on the
// pixels under the bitmaps' own locks, so that transfers on different
// bitmaps run side by side.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "KVRNimage/platform/soft/info_header.h"
#include "KVRNimage/platform/soft/objects.h"
#include "KVRNimage/platform/soft/trace.h"
#include "KVRNimage/platform/soft/win32_api.h"

using kvrn::soft::detail::begin_call;

namespace kvrn::soft {

namespace {

constexpr int black_on_white = 1;

std::shared_ptr<Bitmap> bitmap_in(HDC dc) {
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  auto context = objects.find<DeviceContext>(handle_of(dc));
  return context ? context->bitmap : nullptr;
}

// Holds the pixel locks of one or two bitmaps, taken without deadlock.
class PixelsLock {
 public:
  PixelsLock(Bitmap& a, Bitmap& b) : first_(a.pixels_lock, std::defer_lock) {
    if (&a == &b) {
      first_.lock();
    } else {
      second_ = std::unique_lock(b.pixels_lock, std::defer_lock);
      std::lock(first_, second_);
    }
  }

 private:
  std::unique_lock<std::mutex> first_;
  std::unique_lock<std::mutex> second_;
};

// One axis of a transfer clipped to both surfaces: `count` pixels from
// `dest` on in the destination and from `src` on in the source.
struct Span {
  int64_t dest, src, count;
};

Span clip_span(int64_t dest, int64_t src, int64_t count, int dest_size, int src_size) {
  const int64_t skip = std::max({int64_t{0}, -dest, -src});
  dest += skip;
  src += skip;
  count = std::min({count - skip, dest_size - dest, src_size - src});
  return {dest, src, std::max(count, int64_t{0})};
}

// A negative extent counts from the position's pixel leftwards (upwards):
// the block is the pixels position + extent + 1 .. position.
void normalise(int64_t& position, int64_t& extent) {
  if (extent < 0) {
    position += extent + 1;
    extent = -extent;
  }
}

// One destination pixel of a stretch along one axis and the source pixels
// it is made of, each with its share of the destination pixel.
struct Tap {
  int src;
  int64_t weight;
};
struct Sample {
  int dest;
  std::vector<Tap> taps;
};

// The destination pixels of one axis that lie inside the destination, each
// with its source pixels inside the source. For an area average: every
// source pixel it covers, weighted by the length covered in units of
// 1 / dest_extent of a source pixel. Otherwise one source
// pixel, picked as the platform's line-dropping modes do: an enlargement
// repeats pixel floor(i * src / dest), a reduction keeps the last pixel of
// each group.
std::vector<Sample> stretch_axis(int64_t dest, int64_t dest_extent, int dest_size, int64_t src,
                                 int64_t src_extent, int src_size, bool area) {
  const bool mirrored = (dest_extent < 0) != (src_extent < 0);
  normalise(dest, dest_extent);
  normalise(src, src_extent);
  std::vector<Sample> samples;
  for (int64_t i = std::max(int64_t{0}, -dest); i < dest_extent && dest + i < dest_size; ++i) {
    const int64_t j = mirrored ? dest_extent - 1 - i : i;
    Sample sample{static_cast<int>(dest + i), {}};
    if (area) {
      // Source pixel k spans k * dest_extent .. (k + 1) * dest_extent.
      const int64_t begin = j * src_extent, end = (j + 1) * src_extent;
      const int64_t first = std::max(begin / dest_extent, -src);
      const int64_t last = std::min((end - 1) / dest_extent, src_size - 1 - src);
      for (int64_t k = first; k <= last; ++k) {
        const int64_t covered =
            std::min(end, (k + 1) * dest_extent) - std::max(begin, k * dest_extent);
        sample.taps.push_back({static_cast<int>(src + k), covered});
      }
    } else {
      const int64_t k = src_extent <= dest_extent ? j * src_extent / dest_extent
                                                  : ((j + 1) * src_extent - 1) / dest_extent;
      if (src + k >= 0 && src + k < src_size) sample.taps.push_back({static_cast<int>(src + k), 1});
    }
    if (!sample.taps.empty()) samples.push_back(std::move(sample));
  }
  return samples;
}

// The weights of one axis in lowest terms: every covered length is a
// multiple of the gcd of the two extents, so dividing them all by their gcd
// keeps every average and makes the sums small.
void reduce_weights(std::vector<Sample>& samples) {
  int64_t divisor = 0;
  for (const Sample& sample : samples)
    for (const Tap& tap : sample.taps) divisor = std::gcd(divisor, tap.weight);
  if (divisor > 1) {
    for (Sample& sample : samples)
      for (Tap& tap : sample.taps) tap.weight /= divisor;
  }
}

int64_t total_weight(const Sample& sample) {
  int64_t total = 0;
  for (const Tap& tap : sample.taps) total += tap.weight;
  return total;
}

int64_t largest_total(const std::vector<Sample>& samples) {
  int64_t most = 0;
  for (const Sample& sample : samples) most = std::max(most, total_weight(sample));
  return most;
}

// Rounds each of `count` sums to nearest, halves up, after dividing it by
// `total`; every sum is at most 255 x total.
//
// Sums that fit 32 bits, for totals up to 2^22: q = floor(n / d) with
// n = 2 sum + total < 2^31 and d = 2 total, as floor(n r + 2^-30) with r the
// double nearest 1 / d. n r differs from n / d by less than 2^-43 (n / d is
// below 256), and n / d is either a whole number or at least 1 / d >= 2^-23
// below the next one, so the added 2^-30 lifts a whole number that came out
// just below itself and carries nothing else past a whole number.
struct ExactRounding {
  using Sum = uint32_t;
  static constexpr int64_t largest_total = int64_t{1} << 22;

  static void round(const Sum* sums, size_t count, uint64_t total, uint32_t* out) {
    const auto bias = static_cast<int32_t>(total);
    const double reciprocal = 1.0 / static_cast<double>(2 * total);
    for (size_t i = 0; i < count; ++i) {
      const int32_t n = 2 * static_cast<int32_t>(sums[i]) + bias;
      const double quotient = static_cast<double>(n) * reciprocal + 0x1p-30;
      out[i] = static_cast<uint32_t>(static_cast<int32_t>(quotient));
    }
  }
};

// Sums beyond 32 bits, for extents far beyond any surface's: in doubles,
// exact integers up to 2^53.
struct WideRounding {
  using Sum = double;

  static void round(const Sum* sums, size_t count, uint64_t total, uint32_t* out) {
    const auto divisor = static_cast<double>(total);
    for (size_t i = 0; i < count; ++i)
      out[i] = static_cast<uint32_t>(std::floor(sums[i] / divisor + 0.5));
  }
};

// The source columns of every destination column, flattened for the inner
// loop: column i's taps are taps[begin[i] .. begin[i + 1]), each an offset
// into the row of column sums and a weight; and the runs of neighbouring
// columns whose weights have the same total (all but the columns at a
// clipped edge, as a rule), which share one divisor.
template <class Sum>
struct ColumnTaps {
  struct Entry {
    size_t offset;
    Sum weight;
  };
  struct Run {
    size_t begin, end;
    uint64_t total;
  };
  std::vector<size_t> begin;
  std::vector<Entry> taps;
  std::vector<Run> runs;

  ColumnTaps(const std::vector<Sample>& columns, int first) {
    for (size_t i = 0; i < columns.size(); ++i) {
      begin.push_back(taps.size());
      for (const Tap& tap : columns[i].taps)
        taps.push_back({4 * static_cast<size_t>(tap.src - first), static_cast<Sum>(tap.weight)});
      const auto total = static_cast<uint64_t>(total_weight(columns[i]));
      if (runs.empty() || runs.back().total != total) runs.push_back({i, i, total});
      runs.back().end = i + 1;
    }
    begin.push_back(taps.size());
  }
};

// An area average, one destination row at a time: first the weighted sums
// of the row's source rows for every source column in use, byte by byte
// (the reserved byte is summed too, and dropped); then per destination pixel
// the weighted sums of its columns' sums; then each channel divided and
// rounded to nearest, run by run of columns with one divisor. The reserved
// byte is 0.
template <class Rounding>
void area_average_with(const PixelView& src, const std::vector<Sample>& columns,
                       const std::vector<Sample>& rows, const PixelView& dest) {
  using Sum = typename Rounding::Sum;
  int first = columns.front().taps.front().src, last = first;
  for (const Sample& column : columns) {
    first = std::min(first, column.taps.front().src);
    last = std::max(last, column.taps.back().src);
  }
  const auto span = static_cast<size_t>(last - first + 1);
  const ColumnTaps<Sum> column_taps(columns, first);
  std::vector<uint32_t> line(src.bits == 32 ? 0 : span);
  std::vector<Sum> column_sums(4 * span);
  std::vector<Sum> pixel_sums(3 * columns.size());
  std::vector<uint32_t> channels(3 * columns.size());
  std::vector<uint32_t> out(columns.size());
  // The destination pixels of a row are one run unless parts of it lie
  // beyond the source.
  const bool one_run = columns.back().dest - columns.front().dest + 1 ==
                       static_cast<int>(columns.size());
  for (const Sample& row : rows) {
    Sum* sums = column_sums.data();
    for (size_t t = 0; t < row.taps.size(); ++t) {
      const Tap& ty = row.taps[t];
      const uint8_t* bytes;
      if (src.bits == 32) {
        bytes = src.row(ty.src) + 4 * static_cast<size_t>(first);
      } else {
        kvrn::soft::read_row(src, first, ty.src, static_cast<int>(span), line.data());
        bytes = reinterpret_cast<const uint8_t*>(line.data());
      }
      const auto weight = static_cast<Sum>(ty.weight);
      if (t == 0) {
        for (size_t i = 0; i < 4 * span; ++i) sums[i] = weight * bytes[i];
      } else if (weight == 1) {
        for (size_t i = 0; i < 4 * span; ++i) sums[i] += bytes[i];
      } else {
        for (size_t i = 0; i < 4 * span; ++i) sums[i] += weight * bytes[i];
      }
    }
    for (size_t i = 0; i < columns.size(); ++i) {
      Sum blue = 0, green = 0, red = 0;
      for (size_t t = column_taps.begin[i]; t < column_taps.begin[i + 1]; ++t) {
        const Sum weight = column_taps.taps[t].weight;
        const Sum* at = sums + column_taps.taps[t].offset;
        blue += weight * at[0];
        green += weight * at[1];
        red += weight * at[2];
      }
      pixel_sums[3 * i] = blue;
      pixel_sums[3 * i + 1] = green;
      pixel_sums[3 * i + 2] = red;
    }
    const auto row_total = static_cast<uint64_t>(total_weight(row));
    for (const auto& run : column_taps.runs) {
      Rounding::round(&pixel_sums[3 * run.begin], 3 * (run.end - run.begin), row_total * run.total,
                      &channels[3 * run.begin]);
    }
    for (size_t i = 0; i < columns.size(); ++i)
      out[i] = channels[3 * i] | channels[3 * i + 1] << 8 | channels[3 * i + 2] << 16;
    if (one_run && dest.bits == 32) {
      std::memcpy(dest.row(row.dest) + 4 * static_cast<size_t>(columns.front().dest), out.data(),
                  4 * out.size());
    } else if (one_run) {
      kvrn::soft::write_row(dest, columns.front().dest, row.dest, static_cast<int>(out.size()),
                            out.data());
    } else {
      for (size_t i = 0; i < columns.size(); ++i)
        kvrn::soft::write_pixel(dest, columns[i].dest, row.dest, out[i]);
    }
  }
}

void area_average(const PixelView& src, std::vector<Sample>& columns, std::vector<Sample>& rows,
                  const PixelView& dest) {
  reduce_weights(columns);
  reduce_weights(rows);
  // Totals multiply: compare in doubles, which cannot overflow here.
  const double largest = static_cast<double>(largest_total(columns)) *
                         static_cast<double>(largest_total(rows));
  if (largest <= static_cast<double>(ExactRounding::largest_total)) {
    area_average_with<ExactRounding>(src, columns, rows, dest);
  } else {
    area_average_with<WideRounding>(src, columns, rows, dest);
  }
}

struct ScanHeader {
  int width;
  int height;  // the header's, signed
  int bits;
};

// The header of a scan-line transfer, when it describes rows the platform
// converts: one plane of 16, 24 or 32 bits per pixel, uncompressed.
std::optional<ScanHeader> read_header(const BITMAPINFO* info, UINT usage) {
  if (usage != DIB_RGB_COLORS && usage != kvrn::soft::dib_pal_colors) return std::nullopt;
  const auto h = kvrn::soft::read_info_header(info);
  if (!h || h->biWidth <= 0 || h->biHeight == 0 ||
      h->biHeight == std::numeric_limits<LONG>::min() || h->biPlanes != 1 ||
      h->biCompression != BI_RGB || !kvrn::soft::dib_depth(h->biBitCount))
    return std::nullopt;
  return ScanHeader{h->biWidth, h->biHeight, h->biBitCount};
}

// Where scan lines start .. start + lines - 1 of a transfer lie. The header
// describes a picture laid over the bitmap from its top-left corner, its scan
// lines counted from its bottom row up whichever way the header runs; of the
// lines asked for, those of the picture take part (`lines`), and of them the
// upper `inside` lie in the bitmap, in its rows `block` (from the top); a
// picture taller than the bitmap has its lowest lines below it. `rows` is the
// caller's memory for the `lines` lines as a view from the highest line down.
// A bottom-up buffer holds line s in its row s - start. A top-down buffer
// holds its rows the other way, the first of them being line
// start + top_down_span - 1, where the span is `lines` or, for a caller's
// buffer laid out for every line it asked for, the lines asked for.
struct ScanLines {
  int lines;
  int inside;
  Block block;
  PixelView rows;
};

enum class TopDownSpan { LinesOfThePicture, LinesAskedFor };

std::optional<ScanLines> scan_lines(const Bitmap& bitmap, const ScanHeader& header, UINT start,
                                    UINT lines_asked, void* bits, TopDownSpan span) {
  const int64_t picture_height = header.height < 0 ? -int64_t{header.height} : header.height;
  if (start >= picture_height || lines_asked == 0) return std::nullopt;
  const int64_t end = std::min<int64_t>(int64_t{start} + lines_asked, picture_height);
  const auto lines = static_cast<int>(end - start);
  const int64_t first_inside = std::max<int64_t>(start, picture_height - bitmap.height);
  const auto inside = static_cast<int>(std::max<int64_t>(end - first_inside, 0));
  const auto stride = static_cast<ptrdiff_t>(kvrn::soft::row_bytes(header.width, header.bits, 4));
  auto* memory = static_cast<uint8_t*>(bits);
  PixelView rows{memory + (lines - 1) * stride, -stride, header.width, lines, header.bits};
  if (header.height < 0) {
    const int64_t rows_laid = span == TopDownSpan::LinesAskedFor ? int64_t{lines_asked} : lines;
    rows = {memory + (rows_laid - lines) * stride, stride, header.width, lines, header.bits};
  }
  const auto top = static_cast<int>(picture_height - end);
  return ScanLines{lines, inside, {0, top, std::min(header.width, bitmap.width), inside}, rows};
}

// GetDIBits without a buffer describes instead of fetching: a header of
// depth 0 gets the bitmap's size and depth, any other the bytes its own rows
// take (biSizeImage). Only headers of 40 bytes or more are written.
int describe_scan_lines(const Bitmap& bitmap, BITMAPINFO* info) {
  const auto given = kvrn::soft::read_info_header(info);
  if (!given || given->biSize < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER& header = info->bmiHeader;
  const bool of_the_bitmap = header.biBitCount == 0;
  if (of_the_bitmap) {
    header.biWidth = bitmap.width;
    header.biHeight = bitmap.height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitmap.bits);
    header.biCompression = BI_RGB;
  } else if (header.biWidth <= 0 || header.biHeight == 0 ||
             header.biHeight == std::numeric_limits<LONG>::min() ||
             !kvrn::soft::dib_depth(header.biBitCount)) {
    return 0;
  }
  const uint64_t rows = header.biHeight < 0 ? -int64_t{header.biHeight} : header.biHeight;
  const uint64_t bytes = kvrn::soft::row_bytes(header.biWidth, header.biBitCount, 4) * rows;
  if (bytes > std::numeric_limits<DWORD>::max()) return 0;
  header.biSizeImage = static_cast<DWORD>(bytes);
  return of_the_bitmap ? bitmap.height : 1;
}

int64_t header_arg(const std::optional<BITMAPINFOHEADER>& header, LONG BITMAPINFOHEADER::*field) {
  return header ? (*header).*field : 0;
}
int64_t depth_arg(const std::optional<BITMAPINFOHEADER>& header) {
  return header ? header->biBitCount : 0;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  if (begin_call(Op::BitBlt, {x, y, width, height, srcX, srcY, static_cast<int64_t>(rop)}))
    return FALSE;
  if (rop != SRCCOPY) return FALSE;  // the only raster operation provided
  auto to = bitmap_in(dest);
  auto from = bitmap_in(src);
  if (!to || !from) return FALSE;
  int64_t dx = x, dy = y, w = width, h = height, sx = srcX, sy = srcY;
  // A negative extent turns both blocks alike, so nothing is mirrored.
  if (w < 0) sx += w + 1;
  if (h < 0) sy += h + 1;
  normalise(dx, w);
  normalise(dy, h);
  const Span across = clip_span(dx, sx, w, to->width, from->width);
  const Span down = clip_span(dy, sy, h, to->height, from->height);
  if (across.count == 0 || down.count == 0) return TRUE;
  PixelsLock lock(*from, *to);
  kvrn::soft::copy_block(from->view(),
                         {static_cast<int>(across.src), static_cast<int>(down.src),
                          static_cast<int>(across.count), static_cast<int>(down.count)},
                         to->view(), static_cast<int>(across.dest), static_cast<int>(down.dest));
  return TRUE;
}

int SetStretchBltMode(HDC dc, int mode) {
  if (begin_call(Op::SetStretchBltMode, {mode})) return 0;
  if (mode < black_on_white || mode > HALFTONE) return 0;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  auto context = objects.find<DeviceContext>(handle_of(dc));
  if (!context) return 0;
  return std::exchange(context->stretch_mode, mode);
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  if (begin_call(Op::SetBrushOrgEx, {x, y})) return FALSE;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  auto context = objects.find<DeviceContext>(handle_of(dc));
  if (!context) return FALSE;
  if (previous) *previous = context->brush_origin;
  context->brush_origin = {x, y};
  return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop) {
  if (begin_call(Op::StretchBlt, {x, y, width, height, srcX, srcY, srcWidth, srcHeight,
                                  static_cast<int64_t>(rop)}))
    return FALSE;
  if (rop != SRCCOPY) return FALSE;
  int mode = 0;
  std::shared_ptr<Bitmap> to, from;
  {
    Objects& objects = Objects::instance();
    std::lock_guard lock(objects.lock());
    auto dest_context = objects.find<DeviceContext>(handle_of(dest));
    auto src_context = objects.find<DeviceContext>(handle_of(src));
    if (!dest_context || !src_context) return FALSE;
    mode = dest_context->stretch_mode;
    to = dest_context->bitmap;
    from = src_context->bitmap;
  }
  if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return TRUE;
  // HALFTONE averages the source area under each destination pixel; the
  // other modes copy one source pixel to each.
  const bool area = mode == HALFTONE;
  auto columns = stretch_axis(x, width, to->width, srcX, srcWidth, from->width, area);
  auto rows = stretch_axis(y, height, to->height, srcY, srcHeight, from->height, area);
  if (columns.empty() || rows.empty()) return TRUE;

  PixelsLock lock(*from, *to);
  PixelView source = from->view();
  std::vector<uint8_t> snapshot;  // a stretch onto its own source reads the pixels as they were
  if (from == to) {
    snapshot.assign(from->memory.get(), from->memory.get() + from->stride * from->height);
    source = kvrn::soft::view_of(snapshot.data(), from->width, from->height, from->bits,
                                 from->stride, from->top_down);
  }
  const PixelView target = to->view();
  if (area) {
    area_average(source, columns, rows, target);
    return TRUE;
  }
  for (const Sample& row : rows) {
    for (const Sample& column : columns) {
      const uint32_t pixel = kvrn::soft::read_pixel(source, column.taps[0].src, row.taps[0].src);
      kvrn::soft::write_pixel(target, column.dest, row.dest, pixel);
    }
  }
  return TRUE;
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage) {
  const auto given = kvrn::soft::read_info_header(info);
  if (begin_call(Op::GetDIBits,
                 {static_cast<int64_t>(start), static_cast<int64_t>(lines),
                  header_arg(given, &BITMAPINFOHEADER::biWidth),
                  header_arg(given, &BITMAPINFOHEADER::biHeight), depth_arg(given),
                  static_cast<int64_t>(usage)}))
    return 0;
  std::shared_ptr<Bitmap> from;
  {
    Objects& objects = Objects::instance();
    std::lock_guard lock(objects.lock());
    if (!objects.find<DeviceContext>(handle_of(dc))) return 0;
    from = objects.find<Bitmap>(handle_of(bitmap));
  }
  if (from && !bits) return describe_scan_lines(*from, info);
  const auto header = read_header(info, usage);
  if (!from || !bits || !header) return 0;
  const auto transfer =
      scan_lines(*from, *header, start, lines, bits, TopDownSpan::LinesOfThePicture);
  // A start past the picture's last line moves nothing, yet succeeds as on
  // the platform.
  if (!transfer) return lines == 0 ? 0 : 1;
  std::lock_guard lock(from->pixels_lock);
  const Block& block = transfer->block;
  kvrn::soft::copy_block(from->view(), block, transfer->rows, 0, 0);
  // Columns beyond the bitmap's width, and lines of the picture below the
  // bitmap, come back black.
  kvrn::soft::fill_block(transfer->rows,
                         {block.width, 0, header->width - block.width, block.height}, 0);
  kvrn::soft::fill_block(transfer->rows,
                         {0, block.height, header->width, transfer->lines - block.height}, 0);
  return transfer->inside;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
  const auto given = kvrn::soft::read_info_header(info);
  if (begin_call(Op::SetDIBits,
                 {static_cast<int64_t>(start), static_cast<int64_t>(lines),
                  header_arg(given, &BITMAPINFOHEADER::biWidth),
                  header_arg(given, &BITMAPINFOHEADER::biHeight), depth_arg(given),
                  static_cast<int64_t>(usage)}))
    return 0;
  std::shared_ptr<Bitmap> to;
  {
    Objects& objects = Objects::instance();
    std::lock_guard lock(objects.lock());
    // The device context is optional here, as on the platform.
    if (dc && !objects.find<DeviceContext>(handle_of(dc))) return 0;
    to = objects.find<Bitmap>(handle_of(bitmap));
  }
  const auto header = read_header(info, usage);
  if (!to || !bits || !header) return 0;
  // The buffer is only read.
  const auto transfer =
      scan_lines(*to, *header, start, lines, const_cast<void*>(bits), TopDownSpan::LinesAskedFor);
  if (!transfer) return 0;
  std::lock_guard lock(to->pixels_lock);
  const Block& block = transfer->block;
  kvrn::soft::copy_block(transfer->rows, {0, 0, block.width, block.height}, to->view(), block.x,
                         block.y);
  // Every line of the picture counts as set, also those below the bitmap.
  return transfer->lines;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  int64_t color = -1;
  {
    Objects& objects = Objects::instance();
    std::lock_guard lock(objects.lock());
    if (auto found = objects.find<Brush>(handle_of(brush))) color = found->color;
  }
  const RECT area = rect ? *rect : RECT{};
  if (begin_call(Op::FillRect, {area.left, area.top, area.right, area.bottom, color})) return 0;
  auto to = bitmap_in(dc);
  if (!to || !rect || color < 0) return 0;
  // The right and bottom edges are not filled; the rectangle runs from its
  // left and top edges towards them, also leftwards or upwards.
  int64_t x = area.left, y = area.top, w = int64_t{area.right} - area.left,
          h = int64_t{area.bottom} - area.top;
  normalise(x, w);
  normalise(y, h);
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(x + w, to->width);
  const int64_t bottom = std::min<int64_t>(y + h, to->height);
  if (left < right && top < bottom) {
    std::lock_guard lock(to->pixels_lock);
    kvrn::soft::fill_block(to->view(),
                           {static_cast<int>(left), static_cast<int>(top),
                            static_cast<int>(right - left), static_cast<int>(bottom - top)},
                           kvrn::soft::pixel_of_colorref(static_cast<COLORREF>(color)));
  }
  return 1;
}

}  // namespace kvrn::soft
