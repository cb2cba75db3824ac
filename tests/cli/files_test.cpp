// SPDX-License-Identifier: MIT
// Where the tool writes: regular files replaced whole with their
// permissions, symbolic links written through, devices and FIFOs written
// directly and never replaced, '-' both ways; nothing left behind when a
// write fails or a signal stops the tool; a fade's frames all or none.
#include <acl/libacl.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>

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
// The mode a new file or folder made with `mode` gets.
mode_t new_mode(mode_t mode) {
  mode_t mask = umask(0);
  umask(mask);
  return mode & ~mask;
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
         EXPECT_EQ(mode_of(dir / "new.png"), S_IFREG | new_mode(0666));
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
      {"a link to a file whose name is not a PNG file's",
       [](const fs::path& dir) {
         put(dir / "notes.txt", "mine");
         fs::create_symlink("notes.txt", dir / "notes.png");
       },
       "notes.png", 2, "kvrn: error: cannot write 'notes.png': it leads to 'notes.txt': only PNG",
       [](const fs::path& dir, const std::string&) {
         EXPECT_EQ(bytes_of(dir / "notes.txt"), "mine");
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
  // Every signal whose default action ends the process, as a user or the
  // system sends it: a sample of those that dump core, of the user's, the
  // timers' and the real-time ones.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                     SIGRTMIN + 3}) {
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
  // A file grown past the shell's ulimit -f (SIGXFSZ, not ignored): the
  // temporary file goes, the old file stays.
  put(path("out.png"), "kept");
  ToolRun limited = run_shell("ulimit -f 8 && exec $KVRN fill big.png out.png --level 50 "
                              "--color 204080", dir_);
  EXPECT_EQ(limited.signal, SIGXFSZ) << limited.err;
  EXPECT_EQ(bytes_of(path("out.png")), "kept");
  expect_no_leftovers();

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

  // A thousand frames, with room for few files open at once.
  ToolRun many = run_shell("ulimit -n 32 && $KVRN fade in.png many --color 000000 --frames 1000",
                           dir_);
  EXPECT_EQ(many.exit_code, 0) << many.err;
  EXPECT_EQ(entries(path("many")).size(), 1000u);
  expect_no_leftovers();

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

// Whose a file is, in the cases below.
enum class Whose { runner, other, root };
uid_t owner(Whose whose, const Runner& runner) {
  return whose == Whose::runner ? runner.uid : whose == Whose::other ? kOtherUser : 0;
}

// A shared folder, as /tmp is one, and a name in it of another user's, of
// its owner's or of the runner's: kvrn follows and writes what the kernel
// lets a shell's '>' follow and write (fs.protected_symlinks=1,
// fs.protected_regular=2, fs.protected_fifos=1), whatever this machine's
// settings, and replaces only what it may give the old file's owner.
TEST_F(Outputs, SharedFoldersProtectWhatOthersOwn) {
  enum Kind { kLink, kFile, kFifo, kLinkReached };  // the last: by way of the runner's own link
  struct Shared {
    const char* what;
    mode_t folder_mode;
    Whose folder_owner;
    Kind kind;
    Whose entry_owner;
    int exit_as_root, exit_as_user;
    const char* message;  // part of the error, where there is one
  };
  const char* const link_refused = "is another user's symbolic link in a sticky folder that anyone "
                                   "may write, and such a link is not followed";
  const char* const not_written = "belongs to another user, in a sticky folder that others may "
                                  "write, and such a file is not written";
  const Shared cases[] = {
      {"another user's link in a sticky world-writable folder", 01777, Whose::root, kLink,
       Whose::other, 1, 1, link_refused},
      {"another user's link there, reached through the runner's link", 01777, Whose::root,
       kLinkReached, Whose::other, 1, 1,
       "cannot write 'via.png': 'shared/out.png' is another user's symbolic link"},
      {"the folder owner's link there", 01777, Whose::root, kLink, Whose::root, 0, 0, nullptr},
      {"the runner's own link there", 01777, Whose::root, kLink, Whose::runner, 0, 0, nullptr},
      {"another user's link in a sticky folder only its owner may write", 01755, Whose::runner,
       kLink, Whose::other, 0, 0, nullptr},
      {"another user's file in a sticky world-writable folder", 01777, Whose::root, kFile,
       Whose::other, 1, 1, not_written},
      {"another user's file in a sticky group-writable folder", 01770, Whose::root, kFile,
       Whose::other, 1, 1, not_written},
      {"the folder owner's file in a sticky world-writable folder", 01777, Whose::other, kFile,
       Whose::other, 0, 1, "belongs to another user, in a sticky folder, where only its owner"},
      {"another user's FIFO in a sticky world-writable folder", 01777, Whose::root, kFifo,
       Whose::other, 1, 1, not_written},
      {"another user's FIFO in a sticky group-writable folder", 01770, Whose::root, kFifo,
       Whose::other, 0, 0, nullptr},
      {"another user's file in a folder that is not sticky", 0777, Whose::root, kFile,
       Whose::other, 0, 1, "cannot give the new file the owner and group of the old (4321:"},
      {"a writable file in a folder the runner may not write", 0555, Whose::runner, kFile,
       Whose::runner, 0, 1,
       "Permission denied in its folder 'shared', where the new file is written before it "
       "replaces the old"},
  };
  if (geteuid() != 0) GTEST_SKIP() << "files of other users are made by root";
  const fs::path shared = path("shared"), entry = shared / "out.png", victim = path("victim.png");
  for (const Runner& runner : runners()) {
    for (const Shared& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", as " + runner.who);
      fs::remove_all(shared);
      fs::create_directory(shared);
      ASSERT_EQ(chown(shared.c_str(), owner(c.folder_owner, runner), runner.gid), 0);
      ASSERT_EQ(chmod(shared.c_str(), c.folder_mode), 0);
      put(victim, "secret");  // what a link leads to
      ASSERT_EQ(chown(victim.c_str(), runner.uid, runner.gid), 0);
      ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
      fs::remove(path("via.png"));
      if (c.kind == kLink || c.kind == kLinkReached) {
        fs::create_symlink(victim, entry);
        fs::create_symlink("shared/out.png", path("via.png"));
      } else if (c.kind == kFile) {
        put(entry, "old");
        ASSERT_EQ(chmod(entry.c_str(), 0666), 0);
      } else {
        ASSERT_EQ(mkfifo(entry.c_str(), 0666), 0);
        ASSERT_EQ(chmod(entry.c_str(), 0666), 0);
      }
      ASSERT_EQ(lchown(entry.c_str(), owner(c.entry_owner, runner), runner.gid), 0);
      int reader = c.kind == kFifo ? open(entry.c_str(), O_RDONLY | O_NONBLOCK) : -1;

      const std::string output = c.kind == kLinkReached ? "via.png" : "shared/out.png";
      ToolRun run = tool_as(runner, fill_to(output));
      int expected = runner.account ? c.exit_as_user : c.exit_as_root;
      EXPECT_EQ(run.exit_code, expected) << run.err;
      if (expected != 0) {
        EXPECT_TRUE(run.err.starts_with("kvrn: error: cannot write '" + output + "': ")) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      }
      bool link = c.kind == kLink || c.kind == kLinkReached;
      std::string written = link ? bytes_of(victim) : "";
      if (c.kind == kFile) written = bytes_of(entry);
      if (c.kind == kFifo) {
        char buffer[4096];
        ssize_t size = read(reader, buffer, sizeof buffer);
        written.assign(buffer, static_cast<size_t>(std::max<ssize_t>(size, 0)));
        close(reader);
      }
      const char* kept = link ? "secret" : c.kind == kFile ? "old" : "";
      EXPECT_EQ(written, expected == 0 ? reference_ : kept);
      struct stat status {};
      ASSERT_EQ(lstat(entry.c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, owner(c.entry_owner, runner));
      EXPECT_EQ(S_ISLNK(status.st_mode), link);
      expect_no_leftovers();
    }
  }
}

// A path of 4,095 bytes, the most the system takes: the temporary file is
// named in its folder, not by a path 8 bytes longer.
TEST_F(Outputs, AnOutputPathOfTheLongestLengthIsWritten) {
  std::string full = fs::absolute(dir_).string();
  fs::path folder = fs::absolute(dir_);
  // Folders until a short name is left, one that the temporary name does
  // not shorten: only its path is too long.
  while (4095 - full.size() > 30) {
    folder /= std::string(std::min<size_t>(200, 4095 - full.size() - 12), 'd');
    full = folder.string();
  }
  fs::create_directories(folder);
  std::string name(4095 - full.size() - 1 - 4, 'n');
  std::string output = full + "/" + name + ".png";
  ASSERT_EQ(output.size(), 4095u);
  expect_success(tool(fill_to(output)));
  EXPECT_EQ(bytes_of(output), reference_);
}

// As `mode` and `acl` (in libacl's short text form) say, of a file.
std::string acl_text(const fs::path& file) {
  acl_t acl = acl_get_file(file.c_str(), ACL_TYPE_ACCESS);
  if (!acl) return std::string("no ACL: ") + strerror(errno);
  char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE);
  std::string result = text ? text : "";
  acl_free(text);
  acl_free(acl);
  return result;
}
std::string attribute(const fs::path& file, const char* name) {
  char value[256];
  ssize_t size = getxattr(file.c_str(), name, value, sizeof value);
  return size < 0 ? std::string("none: ") + strerror(errno) : std::string(value, size);
}
void set_acl(const fs::path& file, acl_type_t type, const char* text) {
  acl_t acl = acl_from_text(text);
  ASSERT_NE(acl, nullptr) << text;
  int result = acl_set_file(file.c_str(), type, acl);
  acl_free(acl);
  ASSERT_EQ(result, 0) << file << ": " << strerror(errno);
}

// What the kernel makes of a new file in the folder, as touch makes it.
std::string acl_of_a_new_file(const fs::path& folder) {
  fs::path probe = folder / "touched";
  close(open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
  std::string acl = acl_text(probe);
  fs::remove(probe);
  return acl;
}

// A replaced file keeps its access ACL and user extended attributes, and a
// new one gets what the folder's default ACL gives any new file.
TEST_F(Outputs, ReplacingKeepsTheAclAndAttributesANewFileGetsTheDefaultAcl) {
  put(path("probe"), "");
  acl_t probe = acl_from_text("u::rw-,u:4321:rw-,g::r--,m::rw-,o::---");
  bool acls = acl_set_file(path("probe").c_str(), ACL_TYPE_ACCESS, probe) == 0 || errno != ENOTSUP;
  acl_free(probe);
  bool attributes = setxattr(path("probe").c_str(), "user.probe", "1", 1, 0) == 0 ||
                    errno != ENOTSUP;
  fs::remove(path("probe"));
  if (!acls || !attributes) {
    GTEST_SKIP() << "the file system of " << dir_ << " keeps no "
                 << (acls ? "user extended attributes" : "POSIX ACLs");
  }
  for (const Runner& runner : runners()) {
    SCOPED_TRACE(runner.who);
    fs::remove_all(path("kept"));
    fs::create_directory(path("kept"));
    ASSERT_EQ(chown(path("kept").c_str(), runner.uid, runner.gid), 0);
    put(path("kept/out.png"), "old");
    ASSERT_EQ(chown(path("kept/out.png").c_str(), runner.uid, runner.gid), 0);
    set_acl(path("kept/out.png"), ACL_TYPE_ACCESS, "u::rw-,u:4321:rw-,g::r--,m::rw-,o::---");
    ASSERT_EQ(setxattr(path("kept/out.png").c_str(), "user.origin", "camera 7", 8, 0), 0);
    std::string acl = acl_text(path("kept/out.png"));
    mode_t mode = mode_of(path("kept/out.png"));
    expect_success(tool_as(runner, fill_to("kept/out.png")));
    EXPECT_EQ(bytes_of(path("kept/out.png")), reference_);
    EXPECT_EQ(acl_text(path("kept/out.png")), acl);
    EXPECT_EQ(mode_of(path("kept/out.png")), mode);
    EXPECT_EQ(attribute(path("kept/out.png"), "user.origin"), "camera 7");

    set_acl(path("kept"), ACL_TYPE_DEFAULT, "u::rwx,u:4321:rwx,g::r-x,m::rwx,o::r-x");
    std::string touched = acl_of_a_new_file(path("kept"));
    expect_success(tool_as(runner, fill_to("kept/new.png")));
    EXPECT_EQ(acl_text(path("kept/new.png")), touched);
  }
}

// A permission that cannot be kept is an error, and the old file stays.
TEST_F(Outputs, PermissionsThatCannotBeKeptFailTheWrite) {
  put(path("out.png"), "old");
  ToolRun run = run_shell("KVRN_TEST_FCHMOD_ERRNO=1 " KVRN_PRELOAD KVRN_FILE_EVENTS
                          " $KVRN fill in.png out.png --level 50 --color 204080",
                          dir_);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "kvrn: error: cannot write 'out.png': cannot give the new file the "
                     "permissions of the old: Operation not permitted\n");
  EXPECT_EQ(bytes_of(path("out.png")), "old");
  expect_no_leftovers();
}

// A hidden folder swapped for a link to another file just after it is made
// leads nowhere: nothing is done to a folder kvrn made by its name.
TEST_F(Outputs, FadesStagingFolderIsNeverReachedByName) {
  put(path("victim.png"), "secret");
  ASSERT_EQ(chmod(path("victim.png").c_str(), 0600), 0);
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "into an existing folder" : "into a new folder");
    if (existing) fs::create_directory(path("frames"));
    ToolRun run = run_shell("KVRN_TEST_SWAP_FOLDERS=$PWD/victim.png " KVRN_PRELOAD KVRN_FILE_EVENTS
                            " $KVRN fade in.png frames --color 000000 --frames 2",
                            dir_);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(mode_of(path("victim.png")), S_IFREG | 0600);
    EXPECT_EQ(bytes_of(path("victim.png")), "secret");
  }
}

// The frames go into an existing folder all or none: a frame name that
// another user owns in a sticky folder is refused before anything is
// written, and whatever happens during the moves into place (a frame name
// turned into a folder, a signal) leaves the old frames or all new ones.
TEST_F(Outputs, FadeIntoAnExistingFolderMovesAllFramesOrNone) {
  const std::string fade =
      " $KVRN fade in.png frames --color 000000 --frames 4";
  auto old_frames = [&] {
    fs::remove_all(path("frames"));
    fs::create_directory(path("frames"));
    for (const char* name : {"frame_001.png", "frame_002.png", "frame_004.png"}) {
      put(path("frames") / name, std::string("old ") + name);
    }
  };
  auto expect_old = [&] {
    for (const char* name : {"frame_001.png", "frame_002.png", "frame_004.png"}) {
      EXPECT_EQ(bytes_of(path("frames") / name), std::string("old ") + name);
    }
    expect_no_leftovers();
  };
  // Four renames write the frames in the staging folder; the next are the
  // commit's. Before the commit's second rename, frame 3's name becomes a
  // folder: every frame moved so far goes back.
  old_frames();
  ToolRun blocked = run_shell("KVRN_TEST_RENAME=6 KVRN_TEST_RENAME_MKDIR=frames/frame_003.png "
                              KVRN_PRELOAD KVRN_FILE_EVENTS + fade, dir_);
  EXPECT_EQ(blocked.exit_code, 1);
  EXPECT_EQ(blocked.err, "kvrn: error: cannot write the folder 'frames': 'frame_003.png' in it is "
                         "not a regular file\n");
  EXPECT_TRUE(fs::is_directory(path("frames/frame_003.png")));
  expect_old();

  // SIGINT there waits until every frame is in place.
  old_frames();
  ToolRun stopped = run_shell("KVRN_TEST_RENAME=6 KVRN_TEST_RENAME_SIGNAL=2 " KVRN_PRELOAD
                              KVRN_FILE_EVENTS " exec" + fade, dir_);
  EXPECT_EQ(stopped.signal, SIGINT);
  for (const char* name : {"frame_001.png", "frame_002.png", "frame_003.png", "frame_004.png"}) {
    EXPECT_EQ(output(std::string("frames/") + name).width, 5) << name;
  }
  expect_no_leftovers();

  if (geteuid() != 0) return;  // another user's frame is made by root
  for (const Runner& runner : runners()) {
    SCOPED_TRACE(runner.who);
    old_frames();
    ASSERT_EQ(chmod(path("frames").c_str(), 01777), 0);
    ASSERT_EQ(chown(path("frames/frame_002.png").c_str(), kOtherUser, kOtherUser), 0);
    for (const char* name : {"frame_001.png", "frame_004.png"}) {
      ASSERT_EQ(chown((path("frames") / name).c_str(), runner.uid, runner.gid), 0);
    }
    ToolRun refused = tool_as(runner, {"fade", "in.png", "frames", "--color", "000000",
                                       "--frames", "4"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("kvrn: error: cannot write the folder 'frames': 'frame_002.png' in "
                               "it belongs to another user, in a sticky folder"),
              std::string::npos)
        << refused.err;
    expect_old();
  }
}

// A fade into a link to a name not taken yet makes the folder there, as a
// file output through such a link makes the file.
TEST_F(Outputs, FadeIntoADanglingLinkMakesTheFolderItNames) {
  fs::create_symlink("made", path("frames"));
  expect_success(tool({"fade", "in.png", "frames", "--color", "000000", "--frames", "2"}));
  EXPECT_EQ(fs::read_symlink(path("frames")), "made");
  EXPECT_EQ(entries(path("made")), (std::set<std::string>{"frame_001.png", "frame_002.png"}));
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
