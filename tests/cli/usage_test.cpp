// SPDX-License-Identifier: MIT
// Help, version, and every kind of bad input.
#include <fstream>

#include "KVRNimage/frame/version.h"
#include "tests/cli/fixture.h"

namespace kvrn::test {
namespace {

// Runs kvrn with chosen arguments and judges it from outside: by its exit status, its captured
// output and the files it leaves behind. Tests of failing commands take a listing of the folder
// after making their inputs and compare it again once the tool has run, so inputs must be complete
// before that point. The weight test instead compares the tool's picture with the library's own
// blur of the same pixels, and the gallery test follows the links of the page that the tool wrote.
TEST_F(Cli, HelpAndVersion) {
  ToolRun version = tool({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  // The tool's version and the library's, written alike.
  EXPECT_EQ(version.out, std::string("kvrn ") + KVRN_VERSION_STRING + "\nKVRNimage library " +
                             KVRN_VERSION_STRING + "\n");

  struct Help {
    // The words are looked for as plain substrings of the command's help, so its wording and
    // layout may change freely as long as each one still appears.
    const char* command;
    std::vector<const char*> words;
  };
  // Used twice: first each command is asked for its own help, then the same command names are
  // looked for in the top-level help. A command added here is therefore checked in both places.
  const Help helps[] = {
      {"fill", {"--level", "--color", "--rect", "--mmx", "alpha"}},
      {"mask", {"--level", "--marked", "--unmarked", "--mmx", "red"}},
      {"fade", {"--color", "--frames", "--mode", "--step"}},
      {"blur", {"--self", "--dc", "alpha"}},
      {"stretch", {"--size", "--variant", "alpha"}},
      {"background", {"--placement", "--area", "--view", "--color", "--part", "PaintBGCTile"}},
      {"gallery", {"DIR", "index.html"}},
  };
  for (const Help& help : helps) {
    SCOPED_TRACE(help.command);
    ToolRun help_run = tool({help.command, "--help"});
    EXPECT_EQ(help_run.exit_code, 0);
    for (const char* word : help.words) {
      EXPECT_NE(help_run.out.find(word), std::string::npos) << word;
    }
  }
  ToolRun top = tool({"--help"});
  EXPECT_EQ(top.exit_code, 0);
  for (const Help& help : helps) EXPECT_NE(top.out.find(help.command), std::string::npos);
  EXPECT_NE(top.out.find("Examples:\n  kvrn fill "), std::string::npos) << top.out;
}

// Bad input: the message, the status, and nothing written (no output, no
// temporary file), whatever the mistake.
TEST_F(Cli, BadInputGivesOneLineAndStatusAndWritesNothing) {
  // The sizes matter to the table below: messages there quote this picture as 4x3 and small.png as
  // 2x2.
  Png good = random_png(4, 3, 71);
  write_png(path("in.png"), good);
  write_png(path("small.png"), random_png(2, 2, 72));
  std::ofstream(path("text.png")) << "not a picture\n";
  // The good file's bytes serve twice: as raw material for the broken files, and as the reference
  // that in.png is compared with after every case.
  std::string bytes;
  {
    std::ifstream file(path("in.png"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), {});
  }
  // A PNG ends with an IEND chunk of 12 bytes, and the IDAT chunk before it with a 4-byte CRC.
  // Cutting 20 bytes thus takes away both and the last 4 bytes of the compressed data, while the
  // signature and header stay whole, so the file still starts as a PNG.
  std::ofstream(path("truncated.png"), std::ios::binary) << bytes.substr(0, bytes.size() - 20);
  std::string damaged = bytes;
  // An exclusive or with a nonzero value changes the byte whatever it held, so the damage does not
  // depend on the random picture.
  damaged[damaged.size() - 20] ^= 0x5A;  // inside the image data: its checksum no longer holds
  std::ofstream(path("damaged.png"), std::ios::binary) << damaged;
  // One side exceeds 8192 although the picture has only 9000 pixels in all, far fewer than
  // 8192x8192, so this checks a limit on each side and not on the area. The vector holds 4 bytes a
  // pixel even without alpha; write_png drops every fourth.
  Png huge{9000, 1, std::vector<uint8_t>(9000 * 4, 255), false};
  write_png(path("huge.png"), huge);
  // Two more names for in.png, for the cases that name the input as the output by another path.
  // Comparing the path strings would not reveal either. The symbolic link's target is relative to
  // the folder that holds the link.
  fs::create_hard_link(path("in.png"), path("link.png"));
  fs::create_symlink("in.png", path("symlink.png"));
  // Must come after the last input is made, or that input would count as something the tool had
  // written.
  std::vector<std::string> before = files();

  // The status is 1 where the files named cannot be used, such as a missing picture, a mask of
  // another size or a folder that does not exist, and 2 where the command line itself is wrong.
  // The message need only be a part of what the tool prints.
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string message;
  };
  // Some cases sit just beside valid input. A 5x5 part at 4,0 would reach column 4 + 5 = 9 of an 8
  // wide area. The weight -1e-50 is refused for its sign, although it would round to zero as a
  // float, and 1e-50x for what follows the number. The option --d is not taken as short for --dc,
  // and out.PnG.tiff is judged by its last extension.
  const Case cases[] = {
      {{"fill", "missing.png", "out.png", "--level", "5", "--color", "000000"}, 1,
       "cannot read 'missing.png': No such file"},
      {{"fill", "text.png", "out.png", "--level", "5", "--color", "000000"}, 1,
       "'text.png' is not a PNG file"},
      {{"blur", "truncated.png", "out.png", "--self", "0.5"}, 1,
       "'truncated.png' is a damaged or truncated PNG file"},
      {{"background", "damaged.png", "out.png", "--placement", "CTile", "--area", "8x8"}, 1,
       "'damaged.png' is a damaged or truncated PNG file"},
      {{"stretch", "huge.png", "out.png", "--size", "8x8"}, 1,
       "'huge.png' is 9000x1 pixels, larger than the limit of 8192x8192"},
      {{"mask", "in.png", "small.png", "out.png", "--level", "5", "--marked", "FF0000"}, 1,
       "the mask 'small.png' is 2x2 pixels but the picture 'in.png' is 4x3"},
      {{"fill", "in.png", "nofolder/out.png", "--level", "5", "--color", "000000"}, 1,
       "cannot write 'nofolder/out.png': No such file or directory"},
      {{"fill", "in.png", "out.png", "--level", "101", "--color", "000000"}, 2,
       "--level: '101' is not a level"},
      {{"fill", "in.png", "out.png", "--level", "-1", "--color", "000000"}, 2,
       "--level: '-1' is not a level"},
      {{"fill", "in.png", "out.png", "--level", "5", "--color", "12345G"}, 2,
       "--color: '12345G' is not a colour; write RRGGBB"},
      {{"fill", "in.png", "out.png", "--level", "5", "--color", "#FFF"}, 2,
       "--color: '#FFF' is not a colour"},
      {{"fill", "in.png", "out.png", "--level", "5", "--color", "000000", "--rect", "1,1,2"}, 2,
       "--rect: '1,1,2' is not a rectangle"},
      {{"fill", "in.png", "out.png", "--level", "5", "--color", "000000", "--rect", "3,0,2,1"}, 2,
       "--rect: '3,0,2,1' does not lie inside the 4x3 picture"},
      {{"fill", "in.png", "out.png", "--color", "000000"}, 2, "--level is required"},
      {{"fill", "in.png", "out.png", "--level", "5", "--color", "000000", "--bogus"}, 2,
       "unknown option '--bogus' for 'fill' (see 'kvrn fill --help')"},
      {{"fade", "in.png", "frames", "--color", "000000"}, 2,
       "--frames is required (see 'kvrn fade --help')"},
      {{"fill", "in.png", "out.png", "--levle", "5", "--color", "000000"}, 2,
       "unknown option '--levle' for 'fill'; did you mean '--level'?"},
      {{"blur", "in.png", "out.png", "--self=0.5", "--d"}, 2,
       "unknown option '--d' for 'blur'; did you mean '--dc'?"},
      {{"fil", "in.png", "out.png", "--level", "5", "--color", "000000"}, 2,
       "unknown command 'fil'; did you mean 'fill'?"},
      {{"--verison"}, 2, "unknown option '--verison'; did you mean '--version'?"},
      {{"sharpen", "in.png", "out.png"}, 2, "unknown command 'sharpen' (see 'kvrn --help')"},
      {{"fill", "in.png", "out.jpg", "--level", "5", "--color", "000000"}, 2,
       "cannot write 'out.jpg': only PNG is written"},
      {{"stretch", "in.png", "out.PnG.tiff", "--size", "8x8"}, 2, "only PNG is written"},
      {{"mask", "-", "-", "out.png", "--level", "5", "--marked", "FF0000"}, 2,
       "standard input ('-') can be only one of the inputs"},
      {{"fade", "in.png", "-", "--color", "000000", "--frames", "2"}, 2,
       "give a folder, not '-'"},
      {{"stretch", "in.png", "out.png", "--size", "10by10"}, 2, "--size: '10by10' is not a size"},
      {{"stretch", "in.png", "out.png", "--size", "0x10"}, 2, "--size: '0x10' is not a size"},
      {{"stretch", "in.png", "out.png", "--size", "9000x10"}, 2, "--size: '9000x10' is not a size"},
      {{"stretch", "in.png", "out.png", "--size", "8x8", "--variant", "3"}, 2,
       "--variant: '3' is not a variant"},
      {{"blur", "in.png", "out.png", "--self", "1.5"}, 2, "--self: '1.5' is not a weight"},
      {{"blur", "in.png", "out.png", "--self", "nan"}, 2, "--self: 'nan' is not a weight"},
      {{"blur", "in.png", "out.png", "--self", "0.5x"}, 2, "--self: '0.5x' is not a weight"},
      {{"blur", "in.png", "out.png", "--self", "-1e-50"}, 2, "--self: '-1e-50' is not a weight"},
      {{"blur", "in.png", "out.png", "--self", "1e50"}, 2, "--self: '1e50' is not a weight"},
      {{"blur", "in.png", "out.png", "--self", "1e-50x"}, 2, "--self: '1e-50x' is not a weight"},
      {{"fade", "in.png", "frames", "--color", "000000", "--frames", "0"}, 2,
       "--frames: '0' is not a count"},
      {{"fade", "in.png", "frames", "--color", "000000", "--frames", "2", "--mode", "sideways"}, 2,
       "--mode: 'sideways' is not a mode"},
      {{"fade", "in.png", "frames", "--color", "000000", "--frames", "2", "--step", "50"}, 2,
       "--step: only --mode out takes it"},
      {{"background", "in.png", "out.png", "--placement", "PaintBGNowhere", "--area", "8x8"}, 2,
       "--placement: 'PaintBGNowhere' is not a placement; the placements are PaintBGLeftTop, "},
      {{"background", "in.png", "out.png", "--placement", "CTile", "--area", "8x8", "--view",
        "8,0"}, 2, "--view: 8,0 does not lie inside the 8x8 area"},
      {{"background", "in.png", "out.png", "--placement", "CTile", "--area", "8x8", "--part",
        "2x2"}, 2, "--part: only PaintBGNoEveryWindow takes it"},
      {{"background", "in.png", "out.png", "--placement", "PaintBGNoEveryWindow", "--area",
        "8x8", "--part", "5x5", "--view", "4,0"}, 2, "--part: a window of 5x5 at --view 4,0"},
      {{"fill", "in.png", "in.png", "--level", "5", "--color", "000000"}, 2,
       "the output 'in.png' is the input 'in.png'"},
      {{"blur", "in.png", "./link.png", "--self", "0.5"}, 2, "is the input"},
      {{"stretch", "symlink.png", "in.png", "--size", "8x8"}, 2, "is the input"},
      {{"mask", "small.png", "in.png", "out.png", "--level", "5", "--marked", "FF0000"}, 1,
       "the mask"},
      {{}, 2, "A subcommand is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ToolRun result = tool(c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.out, "");
    // Position 0 means that the error opens the output; a missing prefix gives npos and fails as
    // well.
    EXPECT_EQ(result.err.find("kvrn: error: "), 0u) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Exactly one newline: a usage text printed after the message would fail here.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(files(), before);
    // Stops the test instead of going on, since the later cases read in.png too and would mean
    // little once it had changed.
    ASSERT_EQ(bytes, std::string(std::istreambuf_iterator<char>(
                         std::ifstream(path("in.png"), std::ios::binary).rdbuf()), {}));
  }
}

// A weight nearer 0 than any float is in range, and is taken as its nearest
// float, 0.
TEST_F(Cli, WeightsNearerZeroThanAnyFloatAreZero) {
  Png picture = random_png(5, 4, 73);
  write_png(path("in.png"), picture);
  std::vector<PXDATA> expected = to_buffer(picture);
  BokashiBitmap(expected.data(), 5, 4, 0.0f);
  // The second weight is 1e-60 written out in full, with 59 zeros between the point and the 1. The
  // smallest positive float is about 1.4e-45, so both spellings round to 0, and one expected
  // picture serves for both.
  for (const std::string& weight : {std::string("1e-50"), "0." + std::string(59, '0') + "1"}) {
    SCOPED_TRACE(weight);
    expect_success(tool({"blur", "in.png", "out.png", "--self", weight}));
    expect_same_picture(from_buffer(expected, 5, 4, true), output("out.png"));
  }
}

// The gallery: every command succeeds and the page shows only pictures
// that exist, with a command of every family.
TEST_F(Cli, GalleryWritesEveryPictureItsPageShows) {
  expect_success(tool({"gallery", "g"}));
  std::ifstream file(path("g/index.html"));
  std::string page((std::istreambuf_iterator<char>(file)), {});
  // A page without pictures would pass this check and the next; the count after the loop rules
  // that out.
  EXPECT_EQ(page.find("class=\"failed\""), std::string::npos);
  EXPECT_EQ(page.find("class=\"missing\""), std::string::npos);
  int pictures = 0;
  // The marker is 5 characters long, so the name starts at at + 5 and runs to the next quote. With
  // the marker at 10 and the closing quote at 20, the name is the 20 - 10 - 5 = 5 characters from
  // 15.
  for (size_t at = page.find("src=\""); at != std::string::npos; at = page.find("src=\"", at + 1)) {
    std::string name = page.substr(at + 5, page.find('"', at + 5) - at - 5);
    // read_png throws when the file is missing or cannot be decoded, so this proves more than that
    // the file exists. Names in the page are relative to the gallery folder.
    EXPECT_NO_THROW(read_png(path("g") / name)) << name;
    ++pictures;
  }
  EXPECT_GT(pictures, 60);
  for (const char* command : {"fill", "mask", "fade", "blur", "stretch", "background"}) {
    EXPECT_NE(page.find(std::string("<code>kvrn ") + command), std::string::npos) << command;
  }
  // The closing quote is part of the search, so a longer placement name that merely begins the
  // same way does not count.
  for (const char* placement : {"PaintBGRTTile\"", "PaintBGCenter_NoEveryWindow\"",
                                "PaintBGNoEveryWindow\""}) {
    EXPECT_NE(page.find(placement), std::string::npos) << placement;
  }
}

// A command that fails, before writing or while writing, leaves an existing
// output as it was and no temporary file.
TEST_F(Cli, ExistingOutputSurvivesAFailure) {
  write_png(path("in.png"), random_png(64, 64, 81));
  std::ofstream(path("text.png")) << "not a picture\n";
  // The old output is deliberately no picture: the short text is easy to recognise afterwards, and
  // the tool has to leave it alone whatever it holds.
  std::ofstream(path("out.png")) << "kept\n";
  std::vector<std::string> before = files();
  // Fails on reading the input, before there is a picture to write; the second run reads a good
  // input and fails during the write.
  ToolRun unreadable = tool({"blur", "text.png", "out.png", "--self", "0.5"});
  EXPECT_EQ(unreadable.exit_code, 1);
  // 64 x 64 random pixels take far more than 2000 bytes.
  ToolRun disk_full = run_tool({"blur", "in.png", "out.png", "--self", "0.5"}, dir_, {2000});
  // The 2000 is ToolLimits::file_size. ToolProcess ignores SIGXFSZ in the child, so the write past
  // the limit fails with EFBIG and the tool can report it and exit with 1; killed by the signal,
  // it would give -1 here.
  EXPECT_EQ(disk_full.exit_code, 1);
  EXPECT_NE(disk_full.err.find("kvrn: error: cannot write 'out.png': File too large"),
            std::string::npos)
      << disk_full.err;
  std::ifstream kept(path("out.png"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
  // A temporary file left by either run would show up as a difference from the first listing.
  EXPECT_EQ(files(), before);
}

}  // namespace
}  // namespace kvrn::test
