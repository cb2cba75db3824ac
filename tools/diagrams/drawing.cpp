// SPDX-License-Identifier: MIT
#include "tools/diagrams/drawing.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "tools/diagrams/font.h"

namespace kvrn::diagrams {
namespace {

// Paints diagrams into one picture by turning each Rgb into an opaque pixel stored blue, green,
// red. The constructor fills the picture with the background; after that every write goes through
// put, which drops points outside it, so callers may pass boxes that overhang an edge. Later calls
// overwrite earlier ones, so surfaces must be shown before the outlines and labels meant to lie on
// top.
PXDATA pixel_of(Rgb colour) {
  PXDATA pixel{};
  pixel.bytes[0] = colour.blue;
  pixel.bytes[1] = colour.green;
  pixel.bytes[2] = colour.red;
  pixel.bytes[3] = 0xFF;
  return pixel;
}

// The sum is computed as int, so it can't wrap: 0 becomes 170, 90 becomes 200 and 255 stays 255.
uint8_t faded(uint8_t channel) { return static_cast<uint8_t>((channel + 2 * 255) / 3); }

}  // namespace

// Boxes that are only vertically apart give bottom ≤ top while right may still exceed left, so a
// caller must test both axes for emptiness.
Box intersect(const Box& a, const Box& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

Drawing::Drawing(int width, int height, Rgb background) : picture_(width, height) {
  std::fill(picture_.pixels.begin(), picture_.pixels.end(), pixel_of(background));
}

void Drawing::put(int x, int y, Rgb colour) {
  if (x >= 0 && y >= 0 && x < picture_.width && y < picture_.height) {
    picture_.at(x, y) = pixel_of(colour);
  }
}

void Drawing::show(const cli::Image& surface, const Panel& panel, bool fade) {
  for (int y = 0; y < surface.height; ++y) {
    for (int x = 0; x < surface.width; ++x) {
      const PXDATA& p = surface.at(x, y);
      // The fourth byte is dropped here; put writes 0xFF in its place.
      Rgb colour{p.bytes[2], p.bytes[1], p.bytes[0]};
      if (fade) colour = {faded(colour.red), faded(colour.green), faded(colour.blue)};
      const Box cell = panel.box(x, y, 1, 1);
      for (int dy = cell.top; dy < cell.bottom; ++dy) {
        for (int dx = cell.left; dx < cell.right; ++dx) put(dx, dy, colour);
      }
    }
  }
}

void Drawing::outline(const Box& box, Rgb ink, int thickness) {
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const bool edge = x < box.left + thickness || x >= box.right - thickness ||
                        y < box.top + thickness || y >= box.bottom - thickness;
      if (edge) put(x, y, ink);
    }
  }
}

void Drawing::hatch(const Box& box, Rgb ink) {
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      // Counting from the picture's origin, not the box's, makes the diagonals of overlapping
      // boxes coincide.
      if ((x + y) % 3 == 0) put(x, y, ink);
    }
  }
}

void Drawing::label(int x, int y, std::string_view text, Rgb ink, int scale) {
  const Rgb ground{255, 255, 255};
  // The ground goes down first, or it would cover the glyphs. "VS" at scale 2 gets 24 × 16 pixels.
  for (int dy = -1; dy < kGlyphHeight * scale + 1; ++dy) {
    for (int dx = -1; dx < text_width(text) * scale + 1; ++dx) put(x + dx, y + dy, ground);
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    const auto rows = glyph(text[i]);
    // By now the ground and any earlier glyphs are already in the picture.
    if (!rows) throw std::logic_error(std::string("no glyph for '") + text[i] + "'");
    const int left = x + static_cast<int>(i) * kGlyphAdvance * scale;
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        if ((*rows)[row][column] != '#') continue;
        for (int sy = 0; sy < scale; ++sy) {
          for (int sx = 0; sx < scale; ++sx) {
            put(left + column * scale + sx, y + row * scale + sy, ink);
          }
        }
      }
    }
  }
}

}  // namespace kvrn::diagrams
