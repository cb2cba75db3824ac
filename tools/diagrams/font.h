// SPDX-License-Identifier: MIT
// A 5 x 7 bitmap font of the digits and the few capitals the diagrams' labels
// use, so that the pictures need no font file and come out the same on every
// machine.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kvrn::diagrams {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = kGlyphWidth + 1;

// The glyph's rows from the top, '#' for ink; nothing for a character the font
// lacks (a space among them, which leaves its cell blank).
std::optional<std::array<std::string_view, kGlyphHeight>> glyph(char c);

// Width of `text` in font pixels, without the gap after the last character.
constexpr int text_width(std::string_view text) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * kGlyphAdvance - 1;
}

}  // namespace kvrn::diagrams
