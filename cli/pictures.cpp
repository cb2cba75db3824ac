// SPDX-License-Identifier: MIT
#include "cli/pictures.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "cli/font.h"

namespace kvrn::cli {
namespace {

PXDATA rgb(int red, int green, int blue) {
  PXDATA pixel{};
  pixel.bytes[0] = static_cast<uint8_t>(blue);
  pixel.bytes[1] = static_cast<uint8_t>(green);
  pixel.bytes[2] = static_cast<uint8_t>(red);
  pixel.bytes[3] = 0xFF;
  return pixel;
}

// Writes `text` with its top-left corner at (x, y), each font pixel `scale` wide.
void letter(Image& image, int x, int y, std::string_view text, int scale, PXDATA ink) {
  for (char c : text) {
    const auto rows = glyph(c);
    for (int row = 0; rows && row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        if ((*rows)[row][column] != '#') continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            int px = x + column * scale + dx, py = y + row * scale + dy;
            if (px >= 0 && px < image.width && py >= 0 && py < image.height) {
              image.at(px, py) = ink;
            }
          }
        }
      }
    }
    x += kGlyphAdvance * scale;
  }
}

void box(Image& image, int x0, int y0, int x1, int y1, PXDATA colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) image.at(x, y) = colour;
  }
}

}  // namespace

Image make_test_picture() {
  Image image(160, 120);
  const PXDATA black = rgb(0, 0, 0), white = rgb(255, 255, 255);
  // Background: red across, green down, blue against both.
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      image.at(x, y) = rgb(x * 255 / 159, y * 255 / 119, 255 - (x + y) * 255 / 278);
    }
  }
  // Zone plate: rings that get finer outward, where resampling shows its aliasing.
  for (int y = 6; y < 58; ++y) {
    for (int x = 6; x < 58; ++x) {
      float dx = static_cast<float>(x - 32), dy = static_cast<float>(y - 32);
      int v = static_cast<int>(127.5f + 127.5f * std::cos((dx * dx + dy * dy) * 0.045f));
      image.at(x, y) = rgb(v, v, v);
    }
  }
  // Lettering on a white strip, small and large.
  box(image, 64, 6, 154, 38, white);
  letter(image, 67, 8, "KVRNIMAGE", 1, black);
  letter(image, 67, 18, "353", 3, rgb(200, 0, 0));
  letter(image, 125, 18, "KV", 2, rgb(0, 0, 160));
  // One-pixel lines: vertical, horizontal, and a checkerboard.
  for (int y = 44; y < 58; ++y) {
    for (int x = 64; x < 94; ++x) image.at(x, y) = x % 2 ? black : white;
    for (int x = 94; x < 124; ++x) image.at(x, y) = y % 2 ? black : white;
    for (int x = 124; x < 154; ++x) image.at(x, y) = (x + y) % 2 ? black : white;
  }
  // Diagonal lines, two pixels apart.
  for (int y = 66; y < 112; ++y) {
    for (int x = 6; x < 58; ++x) {
      if ((x + y) % 4 == 0) image.at(x, y) = white;
      if ((x - y + 400) % 6 == 0) image.at(x, y) = black;
    }
  }
  // A wedge of eight greys and a disc with a hard edge.
  for (int step = 0; step < 8; ++step) {
    int v = step * 255 / 7;
    box(image, 64 + step * 11, 66, 75 + step * 11, 80, rgb(v, v, v));
  }
  for (int y = 84; y < 114; ++y) {
    for (int x = 64; x < 154; ++x) {
      int dx = x - 109, dy = y - 99;
      if (dx * dx + 4 * dy * dy < 40 * 40) image.at(x, y) = rgb(250, 200, 40);
    }
  }
  return image;
}

Image make_test_mask() {
  Image mask(160, 120);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      int dx = x - 80, dy = y - 60, d = dx * dx + dy * dy;
      mask.at(x, y) = d < 50 * 50 && d >= 25 * 25 ? rgb(255, 0, 0) : rgb(0, 0, 0);
    }
  }
  return mask;
}

Image make_tile() {
  Image tile(40, 30);
  for (int y = 0; y < tile.height; ++y) {
    for (int x = 0; x < tile.width; ++x) {
      bool frame = x == 0 || y == 0 || x == tile.width - 1 || y == tile.height - 1;
      tile.at(x, y) = frame ? rgb(40, 40, 90) : rgb(230 - y * 3, 220 - x, 150 + x * 2);
    }
  }
  letter(tile, 4, 4, "KV", 2, rgb(150, 20, 20));
  box(tile, 30, 22, 36, 26, rgb(20, 120, 20));  // a mark near the bottom-right corner
  return tile;
}

}  // namespace kvrn::cli
