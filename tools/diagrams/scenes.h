// SPDX-License-Identifier: MIT
// The 21 background placements, each drawn by the library itself on the
// software platform and explained: what the call painted, the rectangles it
// was given, and every transfer it made, numbered in the order made.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/image.h"

namespace kvrn::diagrams {

struct Scene {
  std::string name;  // the export's name, and the diagram's file name
  std::function<cli::Image()> draw;
};

std::vector<Scene> scenes();

}  // namespace kvrn::diagrams
