// Reading and writing PNG files. Every failure is a Failure with a one-line
// message naming the file; nothing is ever left half-written.
#pragma once

#include <filesystem>
#include <vector>

#include "cli/image.h"

namespace kvrn::cli {

// The largest picture read or made, each way, so that memory stays bounded:
// one picture of this size takes 256 MiB. The size is checked from the
// file's header before any pixel memory is allocated.
constexpr int kMaxSide = 8192;

// Reads any PNG (palette, grey, 16-bit and interlaced files included) as
// 8-bit pixels; `alpha` is set when the file has an alpha channel or a
// transparent colour.
Image read_png(const std::filesystem::path& path);

// Writes `image` as 8-bit RGB, or RGBA when `with_alpha`, taking alpha from the
// reserved bytes. The file is written under a temporary name in the same
// folder and renamed into place when complete, so an existing file is
// replaced whole or not at all.
void write_png(const std::filesystem::path& path, const Image& image, bool with_alpha);

// Refuses (usage error) an output that is one of the inputs: the same file,
// however it is named.
void refuse_overwriting_inputs(const std::filesystem::path& output,
                               const std::vector<std::filesystem::path>& inputs);

}  // namespace kvrn::cli
