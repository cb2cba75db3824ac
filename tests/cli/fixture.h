// SPDX-License-Identifier: MIT
// The fixture of the tool's tests: kvrn runs as a user runs it, in a folder
// of its own, on PNG files the tests write; its results are compared with
// the library called directly on the same pixels, held bottom-up as the
// library's bitmaps are.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/cli/tool.h"
#include "tests/support/random.h"
#include "tests/support/surfaces.h"

namespace kvrn::test {

namespace fs = std::filesystem;

// Pixels as the library holds them: memory row 0 is the picture's bottom row.
inline std::vector<PXDATA> to_buffer(Png& png) {
  std::vector<PXDATA> buffer(static_cast<size_t>(png.width) * png.height);
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const uint8_t* p = png.at(x, y);
      PXDATA& q = buffer[static_cast<size_t>(png.height - 1 - y) * png.width + x];
      q.bytes[0] = p[2];
      q.bytes[1] = p[1];
      q.bytes[2] = p[0];
      q.bytes[3] = p[3];
    }
  }
  return buffer;
}

// The picture the tool should write: alpha from the reserved bytes only
// where the effect keeps them; a file without alpha reads back as opaque.
inline Png from_buffer(const std::vector<PXDATA>& buffer, int width, int height, bool alpha) {
  Png png{width, height, std::vector<uint8_t>(buffer.size() * 4), alpha};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const PXDATA& q = buffer[static_cast<size_t>(height - 1 - y) * width + x];
      uint8_t* p = png.at(x, y);
      p[0] = q.bytes[2];
      p[1] = q.bytes[1];
      p[2] = q.bytes[0];
      p[3] = alpha ? q.bytes[3] : 255;
    }
  }
  return png;
}

inline Png random_png(int width, int height, uint32_t seed, bool alpha = true) {
  Random random(seed);
  Png png{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4), alpha};
  for (uint8_t& byte : png.rgba) byte = static_cast<uint8_t>(random.between(0, 255));
  if (!alpha) {
    for (size_t i = 3; i < png.rgba.size(); i += 4) png.rgba[i] = 255;
  }
  return png;
}

// Copies a bottom-up buffer into a 32-bit section and back.
inline void load(Surface& surface, const std::vector<PXDATA>& pixels) {
  std::copy(pixels.begin(), pixels.end(), surface.pixels());
}
inline std::vector<PXDATA> contents(Surface& surface) {
  return {surface.pixels(), surface.pixels() + surface.width() * surface.height()};
}

inline void expect_same_picture(const Png& expected, const Png& actual) {
  ASSERT_EQ(expected.width, actual.width);
  ASSERT_EQ(expected.height, actual.height);
  EXPECT_EQ(expected.has_alpha, actual.has_alpha);
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const uint8_t* e = &expected.rgba[(static_cast<size_t>(y) * expected.width + x) * 4];
      const uint8_t* a = &actual.rgba[(static_cast<size_t>(y) * actual.width + x) * 4];
      ASSERT_TRUE(std::equal(e, e + 4, a)) << "pixel (" << x << ", " << y << ") from the top";
    }
  }
}

// Who runs the tool. As root, the tests run it both as root and as an
// unprivileged user, whom the rules of shared folders treat differently;
// run by anyone else, as that user alone.
struct Runner {
  const char* who;
  std::optional<Account> account;  // none: as the tests themselves run
  uid_t uid;
  gid_t gid;
};
inline std::vector<Runner> runners() {
  if (geteuid() != 0) return {{"the user running the tests", std::nullopt, geteuid(), getegid()}};
  return {{"root", std::nullopt, 0, 0}, {"an unprivileged user", Account{65534, 65534}, 65534, 65534}};
}
// A user who is neither the runner nor root, for files of another user.
constexpr uid_t kOtherUser = 4321;

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "kvrn-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path path(const std::string& name) const { return dir_ / name; }
  ToolRun tool(const std::vector<std::string>& arguments) const {
    return run_tool(arguments, dir_);
  }
  // As `runner`, to whom the test's folder is given.
  ToolRun tool_as(const Runner& runner, const std::vector<std::string>& arguments) const {
    give_folder(runner);
    return run_tool(arguments, dir_, {0, 0, runner.account});
  }
  ToolRun shell_as(const Runner& runner, const std::string& command) const {
    give_folder(runner);
    return run_shell(command, dir_, {0, 0, runner.account});
  }
  void give_folder(const Runner& runner) const {
    if (runner.account) {
      ASSERT_EQ(chown(dir_.c_str(), runner.uid, runner.gid), 0) << strerror(errno);
    }
  }
  // Done, quietly, with no temporary file left anywhere in the folder.
  void expect_success(const ToolRun& result) const {
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
  }
  Png output(const std::string& name) const { return read_png(path(name)); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

}  // namespace kvrn::test
