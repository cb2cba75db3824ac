// SPDX-License-Identifier: MIT
// The values written on kvrn's command line, parsed strictly: each function
// returns the value or throws a usage error that names the option and says
// how the value is written.
#pragma once

#include <string>

namespace kvrn::cli {

struct Size {
  int width = 0;
  int height = 0;
};
struct Point {
  int x = 0;
  int y = 0;
};
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A colour as people write it, RRGGBB in hex with red first (a leading '#' is
// allowed), returned in the library's layout 0x00BBGGRR.
unsigned long parse_color(const std::string& option, const std::string& text);
// The library's 0x00BBGGRR as RRGGBB, for messages and command lines.
std::string format_color(unsigned long color);

int parse_level(const std::string& option, const std::string& text);             // 0 to 100
int parse_count(const std::string& option, const std::string& text, int limit);  // 1 to limit
float parse_weight(const std::string& option, const std::string& text);          // 0.0 to 1.0
Size parse_size(const std::string& option, const std::string& text);    // WxH, each 1 to kMaxSide
Point parse_point(const std::string& option, const std::string& text);  // x,y, each 0 or more
Rect parse_rect(const std::string& option, const std::string& text);    // x,y,w,h

}  // namespace kvrn::cli
