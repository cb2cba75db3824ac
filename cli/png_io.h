// SPDX-License-Identifier: MIT
// Reading and writing PNG files ('-' is standard input or output; see
// cli/files.h for where outputs go). Every failure is a Failure with a
// one-line message naming the file; no file is ever left half-written.
#pragma once

#include <string>

#include "cli/image.h"

namespace kvrn::cli {

// The largest picture read or made, each way, so that memory stays bounded:
// one picture of this size takes 256 MiB. The size is checked from the
// file's header before any pixel memory is allocated.
constexpr int kMaxSide = 8192;

// Reads any PNG (palette, grey, 16-bit and interlaced files included) as
// 8-bit pixels; `alpha` is set when the file has an alpha channel or a
// transparent colour. Memory and time stay bounded whatever the file holds:
// chunks other than the picture's are skipped undecoded, at any legal length;
// the picture's memory is committed only as its rows are decoded; and image
// data is inflated into the rows and little further (a file whose image data
// goes on after the last row is refused).
Image read_png(const std::string& name);

// Writes `image` as 8-bit RGB, or RGBA when `with_alpha`, taking alpha from the
// reserved bytes; a replaced file is replaced whole or not at all. `shown`
// names the file in messages, if not `name`.
void write_png(const std::string& name, const Image& image, bool with_alpha,
               const std::string& shown = {});

}  // namespace kvrn::cli
