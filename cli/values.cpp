// SPDX-License-Identifier: MIT
#include "cli/values.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "cli/errors.h"
#include "cli/png_io.h"

namespace kvrn::cli {
namespace {

// Turns the text of command-line options into numbers, colours, sizes, points and rectangles, and
// turns a colour back into text. Each parser accepts the whole text or ends in a usage error that
// names the option, quotes the text and says what to write, so callers need no check of their own.
// The integer parsers share one strict digit reader, and the lists are split around it.
[[noreturn]] void bad(const std::string& option, const std::string& text, const std::string& how) {
  usage_error(option + ": '" + text + "' is not " + how);
}

// A whole decimal number and nothing else (no sign, space or fraction).
bool whole_number(std::string_view text, int& value) {
  // from_chars would take a leading minus, so the first character must be a digit. A number too
  // large for int is refused through the error code below.
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Numbers separated by `separator`, exactly `count` of them.
bool whole_numbers(std::string_view text, char separator, std::vector<int>& values, size_t count) {
  values.clear();
  while (true) {
    size_t end = text.find(separator);
    int value = 0;
    // Without a separator left, end is npos and the piece is the rest of the text. An empty piece
    // fails, so 640x, x480 and 10,,20 are all refused.
    if (!whole_number(text.substr(0, end), value)) return false;
    values.push_back(value);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return values.size() == count;
}

}  // namespace

unsigned long parse_color(const std::string& option, const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  unsigned long rgb = 0;
  bool hex = digits.size() == 6;
  // The cast matters: isxdigit is undefined for the negative values a plain char may hold.
  for (char c : digits) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
  if (!hex || std::from_chars(digits.data(), digits.data() + 6, rgb, 16).ec != std::errc()) {
    bad(option, text, "a colour; write RRGGBB, six hex digits with red first, such as FF8000");
  }
  unsigned long red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  // Red goes into the lowest byte, as in a COLORREF: FF8000 gives red FF, green 80, blue 00 and so
  // 0x0080FF.
  return red | green << 8 | blue << 16;
}

// The inverse of parse_color: 0x0080FF gives FF8000. The buffer holds six digits and the closing
// null.
std::string format_color(unsigned long color) {
  char text[7];
  std::snprintf(text, sizeof text, "%02lX%02lX%02lX", color & 0xFF, (color >> 8) & 0xFF,
                (color >> 16) & 0xFF);
  return text;
}

int parse_level(const std::string& option, const std::string& text) {
  int level = 0;
  // No lower bound is needed, since whole_number refuses a sign.
  if (!whole_number(text, level) || level > 100) {
    bad(option, text, "a level; give a whole number from 0 (all colour) to 100 (no change)");
  }
  return level;
}

int parse_count(const std::string& option, const std::string& text, int limit) {
  int count = 0;
  if (!whole_number(text, count) || count < 1 || count > limit) {
    bad(option, text, "a count; give a whole number from 1 to " + std::to_string(limit));
  }
  return count;
}

float parse_weight(const std::string& option, const std::string& text) {
  float weight = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), weight);
  // A number nearer 0 than any float, such as 1e-50, is reported out of
  // range as a huge one is, with `weight` left as it was. strtof reads the
  // same syntax in the C locale, which kvrn never changes, and gives the
  // nearest float with the number's sign: 0 (or a denormal) for a tiny
  // number, refused when negative; an infinity for a huge one, which the
  // range refuses.
  if (error == std::errc::result_out_of_range) {
    weight = std::strtof(text.c_str(), nullptr);
    if (!std::signbit(weight)) error = std::errc();
  }
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !(weight >= 0.0f && weight <= 1.0f)) {
    bad(option, text, "a weight; give a number from 0.0 (strongest) to 1.0 (no change)");
  }
  return weight;
}

Size parse_size(const std::string& option, const std::string& text) {
  std::vector<int> v;
  // The count is checked first, so v[0] and v[1] are read only when both exist.
  if (!whole_numbers(text, 'x', v, 2) || v[0] < 1 || v[1] < 1 || v[0] > kMaxSide ||
      v[1] > kMaxSide) {
    bad(option, text,
        "a size; write WxH, such as 640x480, each from 1 to " + std::to_string(kMaxSide));
  }
  return {v[0], v[1]};
}

Point parse_point(const std::string& option, const std::string& text) {
  std::vector<int> v;
  if (!whole_numbers(text, ',', v, 2)) {
    bad(option, text, "a position; write x,y with whole numbers of 0 or more, such as 30,10");
  }
  return {v[0], v[1]};
}

Rect parse_rect(const std::string& option, const std::string& text) {
  std::vector<int> v;
  if (!whole_numbers(text, ',', v, 4) || v[2] < 1 || v[3] < 1) {
    bad(option, text,
        "a rectangle; write x,y,w,h (left, top, width, height) with a width and height of 1 or "
        "more, such as 10,20,100,50");
  }
  return {v[0], v[1], v[2], v[3]};
}

}  // namespace kvrn::cli
