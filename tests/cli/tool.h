// Running kvrn as a user does, and PNG files made and read with libpng's
// own simplified interface, independent of the tool's reader and writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvrn::test {

struct ToolRun {
  int exit_code = -1;  // -1 when the tool did not exit normally (a crash)
  std::string out, err;
};
// Runs the tool with `arguments` in `folder`; a `file_size_limit` above 0
// makes every write past that many bytes of a file fail, as on a full disk.
ToolRun run_tool(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 long file_size_limit = 0);

// An 8-bit RGBA picture, rows top-down as in the file.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool has_alpha = true;  // whether the file has an alpha channel
  uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};
void write_png(const std::filesystem::path& path, const Png& png);  // RGBA, or RGB without alpha
Png read_png(const std::filesystem::path& path);                     // as RGBA; throws on failure

}  // namespace kvrn::test
