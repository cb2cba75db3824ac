// SPDX-License-Identifier: MIT
// The software drawing layer's sections and scan-line transfers with caller
// headers of every size: the core header, the 40-byte one, longer ones and
// the sizes between, with fields of every kind. Each header lies in a block
// of exactly its own size and each caller's buffer in one of exactly the
// rows it describes, so that a read or write past either is a heap overflow
// for AddressSanitizer. Besides, every call must leave the objects it did
// not make as they were, report no more lines than asked for (a fetch that
// starts past the picture reports 1), and a section must describe itself as
// its header does.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "KVRNimage/platform/soft/instrument.h"
#include "fuzz/support.h"

namespace {

using kvrn::fuzz::check;

constexpr size_t kCoreSize = 12;
constexpr size_t kInfoSize = 40;
constexpr int64_t kLargestBuffer = 1 << 18;

struct Described {
  int64_t width, height, planes, bits;
  uint32_t compression;
};

// A header of `size` bytes describing `d`: the core layout for 12 bytes, the
// 40-byte layout cut or padded to the size otherwise.
std::vector<unsigned char> header_bytes(size_t size, const Described& d,
                                        FuzzedDataProvider& data) {
  std::vector<unsigned char> bytes(size);
  const auto size_field = static_cast<uint32_t>(size);
  if (size == kCoreSize) {
    const uint16_t fields[4] = {static_cast<uint16_t>(d.width), static_cast<uint16_t>(d.height),
                                static_cast<uint16_t>(d.planes), static_cast<uint16_t>(d.bits)};
    std::memcpy(bytes.data(), &size_field, 4);
    std::memcpy(bytes.data() + 4, fields, sizeof fields);
    return bytes;
  }
  BITMAPINFOHEADER header{};
  header.biSize = size_field;
  header.biWidth = static_cast<LONG>(d.width);
  header.biHeight = static_cast<LONG>(d.height);
  header.biPlanes = static_cast<WORD>(d.planes);
  header.biBitCount = static_cast<WORD>(d.bits);
  header.biCompression = d.compression;
  header.biSizeImage = data.ConsumeIntegral<uint32_t>();
  std::memcpy(bytes.data(), &header, std::min(size, sizeof header));
  for (size_t i = sizeof header; i < size; ++i) bytes[i] = data.ConsumeIntegral<uint8_t>();
  return bytes;
}

size_t draw_header_size(FuzzedDataProvider& data) {
  switch (data.ConsumeIntegralInRange(0, 5)) {
    case 0: return kCoreSize;
    case 1: return kInfoSize;
    case 2: return 108;
    case 3: return 124;
    case 4: return data.ConsumeIntegralInRange<size_t>(4, 39);
    default: return data.ConsumeIntegralInRange<size_t>(4, 160);
  }
}

int64_t draw_side(FuzzedDataProvider& data, bool core) {
  switch (data.ConsumeIntegralInRange(0, 4)) {
    case 0: return 0;
    case 1: return core ? 65535 : INT32_MIN;
    case 2: return core ? data.ConsumeIntegral<uint16_t>() : data.ConsumeIntegral<int32_t>();
    default: return data.ConsumeIntegralInRange(-20, 20);
  }
}

Described draw_described(FuzzedDataProvider& data, bool core) {
  Described d{};
  d.width = draw_side(data, core);
  d.height = draw_side(data, core);
  if (core) {
    d.width &= 0xFFFF;
    d.height &= 0xFFFF;
  }
  d.planes = data.ConsumeIntegralInRange(0, 3) == 0 ? data.ConsumeIntegral<uint16_t>() : 1;
  constexpr int64_t depths[] = {1, 4, 8, 16, 24, 32, 0, 2, 15, 48};
  d.bits = depths[data.ConsumeIntegralInRange<size_t>(0, std::size(depths) - 1)];
  d.compression = data.ConsumeIntegralInRange(0, 3) == 0 ? data.ConsumeIntegral<uint32_t>() : BI_RGB;
  return d;
}

int64_t row_bytes(int64_t width, int64_t bits) { return (width * bits + 31) / 32 * 4; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const size_t header_size = draw_header_size(data);
  const bool core = header_size == kCoreSize;
  const Described d = draw_described(data, core);
  const std::vector<unsigned char> header = header_bytes(header_size, d, data);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(header.data());
  kvrn::fuzz::context() = "header of " + std::to_string(header_size) + " bytes, " +
                          std::to_string(d.width) + " x " + std::to_string(d.height) + ", " +
                          std::to_string(d.planes) + " planes, " + std::to_string(d.bits) +
                          " bits, compression " + std::to_string(d.compression);

  const kvrn::soft::LiveObjects before = kvrn::soft::live_objects();
  HDC dc = CreateCompatibleDC(nullptr);
  check(dc != nullptr, "a memory device context");

  // A section made from the header, which describes itself as the header does.
  const bool small = d.width > 0 && d.width <= 256 && d.height != 0 && d.height >= -256 &&
                     d.height <= 256;
  if (small) {
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section) {
      BITMAP description{};
      check(GetObjectA(section, sizeof description, &description) != 0, "a section describes itself");
      check(description.bmWidth == d.width && description.bmHeight == (d.height < 0 ? -d.height : d.height) &&
                description.bmBitsPixel == d.bits && bits != nullptr,
            "a section differs from its header");
      check(d.planes == 1, "a section of other than one plane");
      check(DeleteObject(section), "a section deleted");
    }
  }

  // Scan lines between a 32-bit section and a caller's buffer of exactly the
  // rows asked for, as the header lays them out.
  const int bitmap_w = data.ConsumeIntegralInRange(1, 24), bitmap_h = data.ConsumeIntegralInRange(1, 24);
  BITMAPINFO own{};
  own.bmiHeader = {sizeof(BITMAPINFOHEADER), bitmap_w, bitmap_h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &own, DIB_RGB_COLORS, &pixels, nullptr, 0);
  check(bitmap != nullptr, "the test's own section");
  const auto start = static_cast<UINT>(data.ConsumeIntegralInRange(0, 40));
  const auto lines = static_cast<UINT>(data.ConsumeIntegralInRange(0, 40));
  const int64_t stride = d.width > 0 && d.bits > 0 ? row_bytes(d.width, d.bits) : 0;
  const int64_t buffer_bytes = stride * lines;
  if (stride > 0 && buffer_bytes <= kLargestBuffer) {
    // At least one byte, so that a request for no lines still passes a buffer
    // (without one, GetDIBits describes instead of fetching).
    std::vector<unsigned char> buffer(static_cast<size_t>(std::max<int64_t>(buffer_bytes, 1)));
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<unsigned char>(i * 37);
    std::vector<unsigned char> copy(header);  // GetDIBits takes a writable header
    const int fetched = GetDIBits(dc, bitmap, start, lines, buffer.data(),
                                  reinterpret_cast<BITMAPINFO*>(copy.data()), DIB_RGB_COLORS);
    check(fetched >= 0 && static_cast<UINT>(fetched) <= (lines == 0 ? 0 : std::max(lines, 1u)),
          "a fetch reported more lines than asked for");
    const int set = SetDIBits(dc, bitmap, start, lines, buffer.data(), info, DIB_RGB_COLORS);
    check(set >= 0 && static_cast<UINT>(set) <= lines, "a set reported more lines than asked for");
  }
  check(DeleteObject(bitmap), "the test's own section deleted");
  check(DeleteDC(dc), "the device context deleted");
  check(kvrn::soft::live_objects() == before, "an object left behind");
  return 0;
}
