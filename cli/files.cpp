// SPDX-License-Identifier: MIT
#include "cli/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "cli/errors.h"

namespace kvrn::cli {
namespace {

namespace fs = std::filesystem;

// Checks output names before work starts, opens streams for reading and writing, and turns an
// open, write or rename that fails into an error naming the file. An output either goes straight
// to its stream or is built as a hidden temporary file, which commit() flushes, syncs and renames
// over the target. A set of files follows the same plan one level up: path() hands out names in a
// staging folder and commit() moves them. In both classes an emptied temporary name tells the
// destructor that commit() finished; otherwise the destructor removes what was made.
std::string in_quotes(const std::string& name) { return "'" + name + "'"; }

std::string lower(std::string text) {
  // std::tolower is defined for unsigned char values and EOF, so a byte above 127 must not reach
  // it as a negative char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The status of a named file, or of standard input or output for '-'.
bool status_of(const std::string& name, int standard_fd, struct stat& status) {
  return name == "-" ? ::fstat(standard_fd, &status) == 0 : ::stat(name.c_str(), &status) == 0;
}

// A bare name such as out.png has an empty parent path, which names no folder, so "." stands in
// for it.
fs::path folder_of(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Where a chain of symbolic links ends: a name, which may not exist yet, or
// an open file of the process, as /dev/stdout leads to /proc/self/fd/1.
struct LinkEnd {
  fs::path path;
  bool open_file = false;
};

// Takes one link per turn and stops at the first name that is not a link, even one that does not
// exist. For /dev/stdout, the first turn reads the link to /proc/self/fd/1; the second finds that
// name's folder under /proc/ and returns it as an open file without reading the link.
LinkEnd follow_links(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {  // the system refuses loops itself, with ELOOP
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) break;
    if (fs::weakly_canonical(folder_of(path), error).string().starts_with("/proc/")) {
      return {path, true};
    }
    fs::path link = fs::read_symlink(path, error);
    if (error) break;
    // A relative link counts from the folder that holds it: a/b linking to c leads to a/c.
    path = link.is_absolute() ? link : folder_of(path) / link;
  }
  return {path, false};
}

// A template for mkstemp or mkdtemp beside `name` in `folder`: hidden, and
// short enough for the folder's file system however long the name is.
std::string temporary_template(const fs::path& folder, const std::string& name) {
  long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  // pathconf gives -1 both on failure and when there is no fixed limit.
  if (limit <= 0) limit = NAME_MAX;
  const std::string dot = ".", suffix = ".XXXXXX";
  // With a limit of 255, room is 247, and 1 + 247 + 7 characters fill it exactly. The name is cut
  // rather than the suffix, because mkstemp needs the six X at the end.
  size_t room = static_cast<size_t>(std::max<long>(0, limit - 8));  // "." and suffix
  return (folder / (dot + name.substr(0, room) + suffix)).string();
}

}  // namespace

std::string input_name(const std::string& name) {
  return name == "-" ? "standard input" : in_quotes(name);
}
std::string output_name(const std::string& name) {
  return name == "-" ? "standard output" : in_quotes(name);
}

void check_output(const std::string& output, const std::vector<std::string>& inputs) {
  std::string suffix = lower(fs::path(output).extension().string());
  if (output != "-" && !suffix.empty() && suffix != ".png") {
    usage_error("cannot write " + in_quotes(output) + ": only PNG is written; give a name ending "
                "in .png, or - for standard output");
  }
  if (std::count(inputs.begin(), inputs.end(), "-") > 1) {
    usage_error("standard input ('-') can be only one of the inputs");
  }
  // Only a regular file can be both: a device or a pipe is never read back.
  struct stat out {};
  if (!status_of(output, STDOUT_FILENO, out) || !S_ISREG(out.st_mode)) return;
  for (const std::string& input : inputs) {
    struct stat in {};
    // Device and inode together identify a file, so hard links, symbolic links and redirected
    // standard streams are recognised where comparing names would miss them. An input that cannot
    // be examined is passed over; InputFile reports it on opening.
    if (status_of(input, STDIN_FILENO, in) && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      usage_error("the output " + output_name(output) + " is the input " + input_name(input) +
                  "; choose another output file");
    }
  }
}

InputFile::InputFile(const std::string& name) {
  if (name == "-") {
    file_ = stdin;
    return;
  }
  file_ = std::fopen(name.c_str(), "rb");
  if (!file_) operation_error("cannot read " + in_quotes(name) + ": " + std::strerror(errno));
  struct stat status {};
  // A folder can be opened for reading, and the error would then come only at the first read. The
  // stream is closed by hand because the destructor does not run when the constructor is left by
  // an error.
  if (::fstat(::fileno(file_), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file_);
    operation_error("cannot read " + in_quotes(name) + ": it is a folder");
  }
}

InputFile::~InputFile() {
  if (file_ != stdin) std::fclose(file_);
}

OutputFile::OutputFile(const std::string& name, const std::string& shown)
    : name_(name), shown_(shown.empty() ? output_name(name) : in_quotes(shown)) {
  if (name == "-") {
    file_ = stdout;
    return;
  }
  struct stat status {};
  bool exists = ::stat(name.c_str(), &status) == 0;
  // ENOENT covers both a new name and a link to a missing file; other errors end here.
  if (!exists && errno != ENOENT) fail(std::strerror(errno));
  if (exists && S_ISDIR(status.st_mode)) fail("it is a folder");
  LinkEnd end = follow_links(name);
  // stat has followed the links, so this tests what the name leads to. Such a file is opened
  // without O_TRUNC, and the test comes before the one for an open file, which is truncated.
  if (exists && !S_ISREG(status.st_mode)) {
    open_directly(false);
  } else if (end.open_file) {
    open_directly(true);  // such as /dev/stdout redirected to a file
  } else {
    target_ = end.path.string();
    open_temporary(exists ? &status : nullptr);
  }
}

void OutputFile::open_directly(bool truncate) {
  // There is no O_CREAT, since this route serves names that already exist. O_NOCTTY keeps a
  // terminal from becoming the process's controlling terminal.
  int fd = ::open(name_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
  if (fd < 0) fail(std::strerror(errno));
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    int error = errno;
    ::close(fd);
    fail(std::strerror(error));
  }
}

void OutputFile::open_temporary(const struct stat* existing) {
  fs::path target = target_;
  std::string name = temporary_template(folder_of(target), target.filename().string());
  int fd;
  {
    // Held across both steps, so that the file is recorded as a leftover before a stop signal can
    // act on the process.
    StopSignalsHeld held;
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) leftover_ = Leftover(name, false);
  }
  if (fd < 0) fail(std::strerror(errno));
  temporary_ = name;
  // A replaced file with mode 0640 gives a replacement with 0640; a new file under umask 022 gets
  // 0666 & ~022 = 0644.
  if (existing) {
    // The replacement keeps the file's owner where the process may set it
    // (as root), then its permissions, which a change of owner may clear.
    if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
      // Without the right to change the owner, the group may still be settable; -1 leaves the
      // owner alone.
      [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
    }
    ::fchmod(fd, existing->st_mode & 07777);
  } else {
    // mkstemp makes the file private; give it the mode a new file would get.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    int error = errno;
    ::close(fd);
    fail(std::strerror(error));
  }
}

// Clears file_ first, so the destructor does not close the stream again. The first error is the
// one kept, and errno is set last because fclose may change it.
bool OutputFile::close() {
  std::FILE* file = file_;
  file_ = nullptr;
  bool written = std::fflush(file) == 0 && !std::ferror(file);
  int error = errno;
  // The data must reach the disk before commit() renames the file, or a crash could leave the new
  // name on incomplete contents. Direct outputs skip this, as pipes and terminals do not support
  // it.
  if (written && !temporary_.empty() && ::fsync(::fileno(file)) != 0) {
    written = false;
    error = errno;
  }
  if (file != stdout && std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  errno = error;
  return written;
}

OutputFile::~OutputFile() {
  if (file_) close();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

// Call it once, while the stream is open. The temporary name is cleared only after the rename
// succeeds, so a failure before that leaves the file for the destructor to remove.
void OutputFile::commit() {
  if (!close()) fail(std::strerror(errno));
  if (temporary_.empty()) return;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(std::strerror(errno));
  temporary_.clear();
  leftover_.release();
}

void OutputFile::fail(const std::string& reason) const {
  operation_error("cannot write " + shown_ + ": " + reason);
}

StagedFolder::StagedFolder(const std::string& target, const std::vector<std::string>& names)
    : names_(names) {
  fs::path path = target;
  if (!path.has_filename()) path = path.parent_path();  // "frames/"
  target_ = path.string();
  auto fail = [&](const std::string& reason) {
    operation_error("cannot write the folder " + in_quotes(target) + ": " + reason);
  };
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  target_exists_ = fs::exists(status);
  if (target_exists_ && !fs::is_directory(status)) fail("a file of that name is in the way");
  fs::path folder;
  if (target_exists_) {
    for (const std::string& name : names_) {
      // symlink_status does not follow links, so a symbolic link under one of the names is refused
      // too.
      fs::file_status taken = fs::symlink_status(path / name, error);
      if (fs::exists(taken) && !fs::is_regular_file(taken)) {
        fail(in_quotes(name) + " in it is not a regular file");
      }
    }
    folder = path;
  } else {
    folder = folder_of(path);
    fs::create_directories(folder, error);
    if (error) fail(error.message());
  }
  // Staging beside or inside the target keeps both on one file system, as rename requires.
  staging_ = temporary_template(folder, target_exists_ ? "frames" : path.filename().string());
  {
    StopSignalsHeld held;
    if (!::mkdtemp(staging_.data())) fail(std::strerror(errno));
    folder_leftover_ = Leftover(staging_, true);
  }
  // mkdtemp makes the folder private; give it the mode a new folder would get.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(staging_.c_str(), 0777 & ~mask);
}

// The index must be below the number of names. The file is recorded before the caller creates it.
std::string StagedFolder::path(size_t index) {
  std::string file = (fs::path(staging_) / names_[index]).string();
  file_leftovers_.emplace_back(file, false);
  return file;
}

void StagedFolder::commit() {
  auto fail = [&](const std::string& reason) {
    operation_error("cannot write the folder " + in_quotes(target_) + ": " + reason);
  };
  if (!target_exists_) {
    if (std::rename(staging_.c_str(), target_.c_str()) != 0) fail(std::strerror(errno));
  } else {
    // Files with the same names are replaced one by one, and others in the folder stay. Each name
    // must have been written, or its rename fails.
    for (const std::string& name : names_) {
      fs::path from = fs::path(staging_) / name, to = fs::path(target_) / name;
      if (std::rename(from.c_str(), to.c_str()) != 0) fail(std::strerror(errno));
    }
    ::rmdir(staging_.c_str());
  }
  staging_.clear();
  file_leftovers_.clear();
  folder_leftover_.release();
}

StagedFolder::~StagedFolder() {
  if (staging_.empty()) return;
  // rmdir takes only an empty folder, so the files go first; unlinking a name never written does
  // no harm.
  for (const std::string& name : names_) ::unlink((fs::path(staging_) / name).c_str());
  ::rmdir(staging_.c_str());
}

}  // namespace kvrn::cli
