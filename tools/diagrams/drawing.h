// SPDX-License-Identifier: MIT
// The diagram's own drawing: a picture in which the library's pixels are
// shown enlarged, with rectangles outlined and labelled on top.
#pragma once

#include <cstdint>
#include <string_view>

#include "cli/image.h"

namespace kvrn::diagrams {

struct Rgb {
  uint8_t red, green, blue;
};

// A rectangle, right and bottom edges excluded.
struct Box {
  int left, top, right, bottom;
};

// Where a surface of the library's pixels is shown in the diagram: its
// pixel (0, 0) at `origin`, every pixel `scale` × `scale` diagram pixels.
struct Panel {
  int x, y;
  int scale;
  // The diagram pixels that cover the surface's block of w × h at (x, y).
  Box box(int x0, int y0, int width, int height) const {
    return {x + x0 * scale, y + y0 * scale, x + (x0 + width) * scale, y + (y0 + height) * scale};
  }
};

class Drawing {
 public:
  Drawing(int width, int height, Rgb background);

  int width() const { return picture_.width; }
  int height() const { return picture_.height; }
  Box bounds() const { return {0, 0, picture_.width, picture_.height}; }

  // Shows `surface`'s pixels (x, y counted from its top) in `panel`. With
  // `faded`, each is mixed two parts white to one part pixel, for context.
  void show(const cli::Image& surface, const Panel& panel, bool faded = false);
  // A frame `thickness` pixels wide along the inside of `box`, clipped to the
  // picture.
  void outline(const Box& box, Rgb ink, int thickness = 1);
  // Every third diagonal of `box` in `ink`, clipped to the picture: a strip
  // that the rest of the picture shows through.
  void hatch(const Box& box, Rgb ink);
  // `text` in the font at `scale`, its top-left at (x, y), on a white ground
  // one pixel wider on each side. Characters the font lacks are an error.
  void label(int x, int y, std::string_view text, Rgb ink, int scale);

  const cli::Image& picture() const { return picture_; }

 private:
  void put(int x, int y, Rgb colour);
  cli::Image picture_;
};

// The intersection of two boxes; empty (right ≤ left) when they do not meet.
Box intersect(const Box& a, const Box& b);

}  // namespace kvrn::diagrams
