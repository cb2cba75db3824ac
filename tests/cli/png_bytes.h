// SPDX-License-Identifier: MIT
// PNG files put together byte by byte with zlib, so that a test can make
// the damaged and hostile files no encoder would write.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kvrn::test::png_bytes {

inline std::string be32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

inline const std::string signature = "\x89PNG\r\n\x1a\n";

// A chunk: length, type, data, CRC of type and data.
inline std::string chunk(const std::string& type, const std::string& data) {
  std::string body = type + data;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
}

// The start of a chunk that claims `length` bytes of data, none of which follow.
inline std::string chunk_claiming(const std::string& type, uint32_t length) {
  return be32(length) + type;
}

// 8-bit RGB (colour type 2), optionally interlaced.
inline std::string ihdr(uint32_t width, uint32_t height, bool interlaced = false) {
  std::string data = be32(width) + be32(height) + std::string{8, 2, 0, 0};
  data.push_back(interlaced ? 1 : 0);
  return chunk("IHDR", data);
}

inline std::string deflate(const std::string& raw, int level = Z_BEST_COMPRESSION) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                level) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  out.resize(size);
  return out;
}

// The zlib stream of `raw` followed by `mebibytes` MiB of zeros, made from
// one compressed MiB repeated: each is compressed after a full flush, which
// makes it independent of what came before, so that a test can write a file
// that inflates to gigabytes without compressing them.
inline std::string deflate_then_zeros(const std::string& raw, uint32_t mebibytes) {
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit failed");
  std::string out;
  auto put = [&](const std::string& in, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    do {
      char buffer[1 << 14];
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  put(raw, Z_FULL_FLUSH);
  const std::string zeros(1 << 20, '\0');
  const size_t start = out.size();
  put(zeros, Z_FULL_FLUSH);
  const std::string mebibyte = out.substr(start);
  for (uint32_t i = 1; i < mebibytes; ++i) out += mebibyte;
  put("", Z_FINISH);
  deflateEnd(&stream);
  // The checksum the stream ends with is of all it holds.
  uLong check = adler32(1, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size()));
  const uLong zeros_check = adler32(1, reinterpret_cast<const Bytef*>(zeros.data()), 1u << 20);
  for (uint32_t i = 0; i < mebibytes; ++i) check = adler32_combine(check, zeros_check, 1 << 20);
  out.replace(out.size() - 4, 4, be32(static_cast<uint32_t>(check)));
  return out;
}

// The image data of an RGB picture: each row a filter byte (none) and its pixels.
inline std::string rgb_rows(uint32_t width, uint32_t height, const std::string& pixels) {
  std::string raw;
  raw.reserve((static_cast<size_t>(width) * 3 + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back('\0');
    raw.append(pixels, static_cast<size_t>(y) * width * 3, static_cast<size_t>(width) * 3);
  }
  return raw;
}

// A zlib stream as image data, in IDAT chunks of `size` bytes or less.
inline std::string image_data(const std::string& stream, size_t size = 1 << 16) {
  std::string chunks;
  for (size_t at = 0; at < stream.size(); at += size) chunks += chunk("IDAT", stream.substr(at, size));
  return chunks;
}

inline const std::string iend = chunk("IEND", "");

}  // namespace kvrn::test::png_bytes
