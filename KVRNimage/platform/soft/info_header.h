// SPDX-License-Identifier: MIT
// The header at the start of a caller's BITMAPINFO, read no further than its
// own size field says it reaches. Two layouts are understood, as on the
// platform: the 12-byte core header (16-bit width, height, planes and depth,
// always bottom-up) and the 40-byte header or any longer one that begins
// with it. Other sizes describe nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "KVRNimage/platform/soft/win32_api.h"

namespace kvrn::soft {

inline constexpr DWORD core_header_size = 12;

// The header as a 40-byte one; a core header's fields are widened into it
// and its biSize stays 12. Null for no header or a size of neither layout.
inline std::optional<BITMAPINFOHEADER> read_info_header(const BITMAPINFO* info) {
  if (!info) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(info);
  DWORD size = 0;
  std::memcpy(&size, bytes, sizeof size);
  BITMAPINFOHEADER header{};
  if (size >= sizeof(BITMAPINFOHEADER)) {
    std::memcpy(&header, bytes, sizeof header);
    return header;
  }
  if (size != core_header_size) return std::nullopt;
  uint16_t fields[4];  // width, height, planes, depth
  std::memcpy(fields, bytes + sizeof size, sizeof fields);
  header.biSize = core_header_size;
  header.biWidth = fields[0];
  header.biHeight = fields[1];
  header.biPlanes = fields[2];
  header.biBitCount = fields[3];
  header.biCompression = BI_RGB;
  return header;
}

}  // namespace kvrn::soft
