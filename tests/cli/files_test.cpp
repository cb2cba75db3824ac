// SPDX-License-Identifier: MIT
// Where the tool writes: regular files replaced whole with their
// permissions, symbolic links written through, devices and FIFOs written
// directly and never replaced, '-' both ways; nothing left behind when a
// write fails or a signal stops the tool; a fade's frames all or none.
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "tests/cli/fixture.h"
#include "tests/cli/png_bytes.h"

namespace kvrn::test {
namespace {

std::string bytes_of(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}
void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
mode_t mode_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}
mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

class Outputs : public Cli {
 protected:
  void SetUp() override {
    Cli::SetUp();
    write_png(path("in.png"), random_png(5, 4, 91));
    ToolRun reference = tool(fill_to("reference.png"));
    ASSERT_EQ(reference.exit_code, 0) << reference.err;
    reference_ = bytes_of(path("reference.png"));
  }
  static std::vector<std::string> fill_to(const std::string& output) {
    return {"fill", "in.png", output, "--level", "50", "--color", "204080"};
  }
  // Nothing hidden (a temporary file or folder) anywhere in the folder.
  void expect_no_leftovers() const {
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
  }
  std::string reference_;
};

struct Destination {
  const char* what;
  std::function<void(const fs::path& dir)> make;
  std::string output;
  int exit_code;
  const char* message;  // part of the error, for a failure
  std::function<void(const fs::path& dir, const std::string& reference)> check;
};

TEST_F(Outputs, EachKindOfDestinationIsWrittenAsUnixToolsWriteIt) {
  const std::string long_name = std::string(251, 'n') + ".png";  // 255 bytes, the usual limit
  const Destination destinations[] = {
      {"a new file", nullptr, "new.png", 0, nullptr,
       [](const fs::path& dir, const std::string& reference) {
         EXPECT_EQ(bytes_of(dir / "new.png"), reference);
         EXPECT_EQ(mode_of(dir / "new.png"), S_IFREG | new_file_mode());
       }},
      {"an existing file of mode 0600",
       [](const fs::path& dir) {
         put(dir / "private.png", "old");
         fs::permissions(dir / "private.png", fs::perms::owner_read | fs::perms::owner_write);
       },
       "private.png", 0, nullptr,
       [](const fs::path& dir, const std::string& reference) {
         EXPECT_EQ(bytes_of(dir / "private.png"), reference);
         EXPECT_EQ(mode_of(dir / "private.png"), S_IFREG | 0600);
       }},
      {"a symbolic link to a file of mode 0600",
       [](const fs::path& dir) {
         put(dir / "private.png", "old");
         fs::permissions(dir / "private.png", fs::perms::owner_read | fs::perms::owner_write);
         fs::create_symlink("private.png", dir / "link.png");
       },
       "link.png", 0, nullptr,
       [](const fs::path& dir, const std::string& reference) {
         EXPECT_EQ(fs::read_symlink(dir / "link.png"), "private.png");
         EXPECT_EQ(bytes_of(dir / "private.png"), reference);
         EXPECT_EQ(mode_of(dir / "private.png"), S_IFREG | 0600);
       }},
      {"a relative link in another folder, through a second link",
       [](const fs::path& dir) {
         fs::create_directory(dir / "sub");
         put(dir / "real.png", "old");
         fs::create_symlink("real.png", dir / "hop.png");
         fs::create_symlink("../hop.png", dir / "sub" / "link.png");
       },
       "sub/link.png", 0, nullptr,
       [](const fs::path& dir, const std::string& reference) {
         EXPECT_EQ(fs::read_symlink(dir / "sub" / "link.png"), "../hop.png");
         EXPECT_EQ(fs::read_symlink(dir / "hop.png"), "real.png");
         EXPECT_EQ(bytes_of(dir / "real.png"), reference);
         EXPECT_EQ(std::distance(fs::directory_iterator(dir / "sub"), {}), 1);
       }},
      {"a link to a name not taken yet",
       [](const fs::path& dir) { fs::create_symlink("made.png", dir / "dangling.png"); },
       "dangling.png", 0, nullptr,
       [](const fs::path& dir, const std::string& reference) {
         EXPECT_EQ(fs::read_symlink(dir / "dangling.png"), "made.png");
         EXPECT_EQ(bytes_of(dir / "made.png"), reference);
       }},
      {"a name of 255 bytes", nullptr, long_name, 0, nullptr,
       [long_name](const fs::path& dir, const std::string& reference) {
         EXPECT_EQ(bytes_of(dir / long_name), reference);
       }},
      {"/dev/full", nullptr, "/dev/full", 1,
       "kvrn: error: cannot write '/dev/full': No space left on device",
       [](const fs::path&, const std::string&) {
         EXPECT_TRUE(S_ISCHR(mode_of("/dev/full")));
       }},
      {"a folder", [](const fs::path& dir) { fs::create_directory(dir / "folder.png"); },
       "folder.png", 1, "kvrn: error: cannot write 'folder.png': it is a folder",
       [](const fs::path& dir, const std::string&) {
         EXPECT_TRUE(fs::is_empty(dir / "folder.png"));
       }},
  };
  for (const Destination& d : destinations) {
    SCOPED_TRACE(d.what);
    if (d.make) d.make(dir_);
    ToolRun run = tool(fill_to(d.output));
    EXPECT_EQ(run.exit_code, d.exit_code) << run.err;
    if (d.message) {
      EXPECT_NE(run.err.find(d.message), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
    d.check(dir_, reference_);
    expect_no_leftovers();
  }
}

// As root: device nodes made in the test's own folder are written to, never
// replaced; a replaced file keeps another user's ownership.
TEST_F(Outputs, AsRootDeviceNodesAndOwnersAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "making device nodes and giving files away need root";
  struct Device {
    const char* name;
    unsigned minor;  // of the memory devices, major 1
    int exit_code;
    const char* message;
  };
  const Device devices[] = {
      {"null", 3, 0, ""},
      {"full", 7, 1, "kvrn: error: cannot write 'full': No space left on device\n"},
  };
  struct statvfs volume {};
  ASSERT_EQ(statvfs(dir_.c_str(), &volume), 0);
  if (volume.f_flag & ST_NODEV) GTEST_SKIP() << dir_ << " is mounted nodev";
  for (const Device& d : devices) {
    SCOPED_TRACE(d.name);
    if (mknod(path(d.name).c_str(), S_IFCHR | 0666, makedev(1, d.minor)) != 0) {
      ASSERT_EQ(errno, EPERM) << strerror(errno);
      GTEST_SKIP() << "root here may not make device nodes (a container without CAP_MKNOD)";
    }
    ToolRun run = tool(fill_to(d.name));
    EXPECT_EQ(run.exit_code, d.exit_code);
    EXPECT_EQ(run.err, d.message);
    struct stat status {};
    ASSERT_EQ(lstat(path(d.name).c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(status.st_rdev, makedev(1, d.minor));
  }
  put(path("theirs.png"), "old");
  ASSERT_EQ(chown(path("theirs.png").c_str(), 4321, 4322), 0);
  ASSERT_EQ(chmod(path("theirs.png").c_str(), 0640), 0);
  expect_success(tool(fill_to("theirs.png")));
  struct stat status {};
  ASSERT_EQ(stat(path("theirs.png").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 4322u);
  EXPECT_EQ(status.st_mode, S_IFREG | 0640);
  EXPECT_EQ(bytes_of(path("theirs.png")), reference_);
  expect_no_leftovers();
}

// Through the shell, as a user types it: pipes, a FIFO with a reader, and
// /dev/stdout, which stands for whatever standard output is.
TEST_F(Outputs, PipesFifosAndStandardStreams) {
  struct Line {
    const char* what;
    std::string command;
    int exit_code;
    const char* result;  // the file that must hold the reference picture
  };
  const std::string fill = " --level 50 --color 204080";
  const Line lines[] = {
      {"- both ways", "cat in.png | $KVRN fill - -" + fill + " | cat > piped.png", 0, "piped.png"},
      {"a FIFO with a reader",
       "mkfifo fifo && { cat fifo > got.png & } && $KVRN fill in.png fifo" + fill +
           "; s=$?; wait; test -p fifo && exit $s",
       0, "got.png"},
      {"/dev/stdout into a pipe", "$KVRN fill in.png /dev/stdout" + fill + " | cat > p.png", 0,
       "p.png"},
      {"/dev/stdout into a file, written in place (its second name sees it)",
       ": > o.bin && ln o.bin twin.bin && $KVRN fill in.png /dev/stdout" + fill + " > o.bin", 0,
       "twin.bin"},
      {"standard output appending to the input", "$KVRN fill - -" + fill + " < in.png >> in.png",
       2, nullptr},
  };
  std::string input = bytes_of(path("in.png"));
  for (const Line& line : lines) {
    SCOPED_TRACE(line.what);
    ToolRun run = run_shell(line.command, dir_);
    EXPECT_EQ(run.exit_code, line.exit_code) << run.err;
    if (line.result) {
      EXPECT_EQ(bytes_of(path(line.result)), reference_);
    }
    EXPECT_EQ(bytes_of(path("in.png")), input);
    expect_no_leftovers();
  }
}

// A stored (uncompressed) PNG of noise: quick to make, slow to compress.
std::string noise_png(uint32_t width, uint32_t height) {
  std::string pixels(static_cast<size_t>(width) * height * 3, '\0');
  Random random(97);
  for (char& byte : pixels) byte = static_cast<char>(random.between(0, 255));
  using namespace png_bytes;
  return signature + ihdr(width, height) +
         chunk("IDAT", deflate(rgb_rows(width, height, pixels), Z_NO_COMPRESSION)) + iend;
}

// Waits until `ready` holds of the folder's hidden entries, or the tool ends.
bool wait_for_hidden(const fs::path& dir, pid_t pid,
                     const std::function<bool(const fs::path&)>& ready) {
  for (int tries = 0; tries < 60000; ++tries) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      if (name.front() == '.' && !name.starts_with(".tool-") && ready(entry.path())) return true;
    }
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid == pid) {
      return false;  // it ended first
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// Sends `signal` to the tool once `ready` holds of a hidden entry in `dir`.
// On a busy machine the tool may finish first; then it must have finished
// well, and the caller tries again.
ToolRun stop_when(const std::vector<std::string>& arguments, const fs::path& dir, int signal,
                  const std::function<bool(const fs::path&)>& ready) {
  ToolProcess process(arguments, dir);
  if (wait_for_hidden(dir, process.pid(), ready)) kill(process.pid(), signal);
  return process.finish();
}

TEST_F(Outputs, SignalsRemoveWhatIsHalfWritten) {
  put(path("big.png"), noise_png(2000, 2000));
  const std::vector<std::string> fill = {"fill", "big.png", "out.png", "--level", "50",
                                         "--color", "204080"};
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    bool stopped = false;
    for (int attempt = 0; attempt < 5 && !stopped; ++attempt) {
      put(path("out.png"), "kept");
      // The temporary output appears once the picture is read and filled.
      ToolRun run = stop_when(fill, dir_, signal, [](const fs::path&) { return true; });
      stopped = run.signal == signal;
      if (!stopped) {
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(output("out.png").width, 2000);
      } else {
        EXPECT_EQ(bytes_of(path("out.png")), "kept");
      }
      expect_no_leftovers();
    }
    EXPECT_TRUE(stopped) << "the tool always finished before the signal came";
  }
  // A fade stopped after two frames: no frames and no folder.
  bool stopped = false;
  for (int attempt = 0; attempt < 5 && !stopped; ++attempt) {
    fs::remove_all(path("frames"));
    ToolRun run = stop_when({"fade", "big.png", "frames", "--color", "000000", "--frames", "9"},
                            dir_, SIGTERM, [](const fs::path& entry) {
                              return fs::is_directory(entry) &&
                                     std::distance(fs::directory_iterator(entry), {}) >= 2;
                            });
    stopped = run.signal == SIGTERM;
    if (!stopped) {
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(entries(path("frames")).size(), 9u);
    } else {
      EXPECT_FALSE(fs::exists(path("frames")));
    }
    expect_no_leftovers();
  }
  EXPECT_TRUE(stopped) << "the fade always finished before the signal came";
}


TEST_F(Outputs, FadeWritesAllFramesOrNone) {
  const std::vector<std::string> fade = {"fade", "in.png", "frames", "--color", "000000",
                                         "--frames", "4"};
  // Frame 3's name is taken by a folder: nothing changes, frame 1 included.
  fs::create_directories(path("frames") / "frame_003.png");
  put(path("frames") / "frame_001.png", "old");
  put(path("frames") / "notes.txt", "mine");
  std::set<std::string> before = entries(path("frames"));
  ToolRun blocked = tool(fade);
  EXPECT_EQ(blocked.exit_code, 1);
  EXPECT_NE(blocked.err.find("'frame_003.png' in it is not a regular file"), std::string::npos)
      << blocked.err;
  EXPECT_EQ(entries(path("frames")), before);
  EXPECT_EQ(bytes_of(path("frames") / "frame_001.png"), "old");
  expect_no_leftovers();

  // Once it is free, every frame is replaced or added and the rest kept.
  fs::remove(path("frames") / "frame_003.png");
  expect_success(tool(fade));
  EXPECT_EQ(entries(path("frames")),
            (std::set<std::string>{"frame_001.png", "frame_002.png", "frame_003.png",
                                   "frame_004.png", "notes.txt"}));
  EXPECT_EQ(output("frames/frame_004.png").width, 5);
  EXPECT_EQ(bytes_of(path("frames") / "notes.txt"), "mine");

  // A new folder of a 255-byte name, made whole.
  std::string long_name(255, 'f');
  expect_success(tool({"fade", "in.png", long_name, "--color", "000000", "--frames", "2"}));
  EXPECT_EQ(entries(path(long_name)), (std::set<std::string>{"frame_001.png", "frame_002.png"}));

  // Every frame too large for the disk: no folder at all.
  write_png(path("large.png"), random_png(64, 64, 93));  // far more than 2000 bytes a frame
  ToolRun full = run_tool({"fade", "large.png", "none", "--color", "000000", "--frames", "3"},
                          dir_, {2000});
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_NE(full.err.find("cannot write 'none/frame_001.png': File too large"), std::string::npos)
      << full.err;
  EXPECT_FALSE(fs::exists(path("none")));
  expect_no_leftovers();
}

// What bash offers for the words typed so far (the last one being completed).
std::set<std::string> completions(const fs::path& dir, const std::string& words) {
  put(dir / "complete.sh", std::string(". ") + KVRN_COMPLETION + "\nCOMP_WORDS=(kvrn " + words +
                               ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n_kvrn\n"
                               "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
  ToolRun run = run_shell("bash complete.sh", dir);
  EXPECT_EQ(run.err, "");
  std::set<std::string> offered;
  std::istringstream lines(run.out);
  for (std::string word; lines >> word;) offered.insert(word);
  return offered;
}

// The completion offers, for each command, exactly the options its help
// lists, and for --placement every placement the tool knows.
TEST_F(Cli, BashCompletionOffersWhatTheToolTakes) {
  if (system("command -v bash >/dev/null") != 0) GTEST_SKIP() << "no bash";
  for (const char* command : {"fill", "mask", "fade", "blur", "stretch", "background", "gallery"}) {
    SCOPED_TRACE(command);
    std::set<std::string> listed;
    std::istringstream help(tool({command, "--help"}).out);
    for (std::string line; std::getline(help, line);) {
      if (!line.starts_with("  -")) continue;  // the option lines: "  -h,--help  Print ..."
      std::string names = line.substr(2, line.find(' ', 2) - 2);
      for (size_t at = names.find("--"); at != std::string::npos; at = names.find("--", at + 2)) {
        listed.insert(names.substr(at, names.find(',', at) - at));
      }
    }
    EXPECT_EQ(completions(dir_, std::string(command) + " --"), listed);
  }

  std::string help = tool({"background", "--help"}).out;
  size_t start = help.find("Placements: ") + 12;
  std::istringstream names(help.substr(start, help.find('.', start) - start));
  std::set<std::string> placements;
  for (std::string name; std::getline(names >> std::ws, name, ',');) {
    placements.insert(name.substr(std::string("PaintBG").size()));
  }
  EXPECT_EQ(placements.size(), 21u);
  EXPECT_EQ(completions(dir_, "background in.png out.png --placement ''"), placements);
}

}  // namespace
}  // namespace kvrn::test
