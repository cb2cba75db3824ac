// SPDX-License-Identifier: MIT
#include "cli/files.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <sys/acl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>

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

// Why a file cannot be written, thrown by the steps below and given with
// the file's name by the output that took them.
struct Refused {
  std::string reason;
};
[[noreturn]] void refuse(const std::string& reason) { throw Refused{reason}; }
[[noreturn]] void refuse_errno() { refuse(std::strerror(errno)); }

// The status of a named file, or of standard input or output for '-'.
bool status_of(const std::string& name, int standard_fd, struct stat& status) {
  return name == "-" ? ::fstat(standard_fd, &status) == 0 : ::stat(name.c_str(), &status) == 0;
}

struct stat status_of(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) refuse_errno();
  return status;
}

// `path` split into its folder, opened relative to `base` (shown as
// `base_shown` in messages), and its last component.
Place place_in(int base, const std::string& base_shown, const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) name.assign(1, '.');  // "folder/"
  int fd = ::openat(base, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) refuse_errno();
  std::string shown = folder;
  if (folder.front() != '/' && !base_shown.empty() && base_shown != ".") {
    shown = folder == "." ? base_shown : (fs::path(base_shown) / folder).string();
  }
  return {Descriptor(fd), shown, name};
}

bool on_proc(int folder) {
  struct statfs system {};
  return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

std::string read_link(const Place& place) {
  std::string target(PATH_MAX, '\0');
  ssize_t size = ::readlinkat(place.folder.get(), place.name.c_str(), target.data(), target.size());
  if (size < 0) refuse_errno();
  if (static_cast<size_t>(size) == target.size()) {
    errno = ENAMETOOLONG;
    refuse_errno();
  }
  target.resize(static_cast<size_t>(size));
  return target;
}

std::string shown_in(const Place& place) {
  return place.folder_shown == "." ? place.name : (fs::path(place.folder_shown) / place.name).string();
}

// Whether the process may act as the owner of any file (CAP_FOWNER), as the
// kernel lets it remove other users' files from a sticky folder.
bool may_act_as_any_owner() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return geteuid() == 0;
  return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// The kernel protects a sticky folder that others may write from a user
// being led by files that belong to neither that user nor the folder's
// owner. kvrn follows links and replaces files itself, so it applies the
// rule itself, as the kernel does with fs.protected_symlinks=1,
// fs.protected_regular=2 and fs.protected_fifos=1.
bool another_users_in_sticky(const struct stat& file, const struct stat& folder) {
  return (folder.st_mode & S_ISVTX) && file.st_uid != geteuid() && file.st_uid != folder.st_uid;
}

// A link is followed only where the folder is not both sticky and
// world-writable, or the link belongs to the user or to the folder's owner.
void check_may_follow(const struct stat& link, const struct stat& folder, const std::string& shown) {
  if ((folder.st_mode & S_IWOTH) && another_users_in_sticky(link, folder)) {
    refuse(shown + " is another user's symbolic link in a sticky folder that anyone may "
           "write, and such a link is not followed");
  }
}

// An existing regular file is written only where it is not another user's
// in a sticky folder that its group or anyone may write; a FIFO, only where
// it is not another user's in a sticky world-writable folder.
void check_may_write(const struct stat& file, const struct stat& folder, const std::string& shown) {
  if (!another_users_in_sticky(file, folder)) return;
  bool world = folder.st_mode & S_IWOTH, group = folder.st_mode & S_IWGRP;
  if ((S_ISREG(file.st_mode) && (world || group)) || (S_ISFIFO(file.st_mode) && world)) {
    refuse(shown + " belongs to another user, in a sticky folder that others may write, and such a "
           "file is not written");
  }
}

// A file is replaced by renaming another onto it: in a sticky folder, only
// the file's owner, the folder's owner or a process that may act as any
// owner may do so.
void check_may_replace(const struct stat& file, const struct stat& folder,
                       const std::string& shown) {
  check_may_write(file, folder, shown);
  if ((folder.st_mode & S_ISVTX) && file.st_uid != geteuid() && folder.st_uid != geteuid() &&
      !may_act_as_any_owner()) {
    refuse(shown + " belongs to another user, in a sticky folder, where only its owner may replace "
           "it");
  }
}

// Where a chain of symbolic links ends: a name, which may not exist yet, or
// an open file of the process, as /dev/stdout leads to /proc/self/fd/1.
struct LinkEnd {
  Place place;
  bool open_file = false;
};

LinkEnd follow_links(const std::string& name) {
  LinkEnd end{place_in(AT_FDCWD, "", name)};
  for (int hops = 0;; ++hops) {
    struct stat link {};
    if (::fstatat(end.place.folder.get(), end.place.name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return end;  // a name not taken yet
      refuse_errno();
    }
    if (!S_ISLNK(link.st_mode)) return end;
    if (on_proc(end.place.folder.get())) {
      end.open_file = true;
      return end;
    }
    if (hops == 40) {  // as the system refuses loops
      errno = ELOOP;
      refuse_errno();
    }
    // The name given is "it" in messages; a link it leads to is named.
    check_may_follow(link, status_of(end.place.folder.get()),
                     hops == 0 ? "it" : in_quotes(shown_in(end.place)));
    std::string target = read_link(end.place);
    int base = target.starts_with('/') ? AT_FDCWD : end.place.folder.get();
    end.place = place_in(base, end.place.folder_shown, target);
  }
}

// A hidden name beside `name` in `folder`, made by `make` (which returns a
// descriptor or 0 for success, and below 0 with errno set on failure): the
// name, cut to fit the folder's file system however long it is, then `tag`,
// then random characters until one is free.
std::string make_hidden(int folder, const std::string& name, const std::string& tag,
                        const std::function<int(const char*)>& make, int& made) {
  long limit = ::fpathconf(folder, _PC_NAME_MAX);
  if (limit <= 0) limit = NAME_MAX;
  const size_t random = 6;
  size_t room = static_cast<size_t>(
      std::max<long>(0, limit - 2 - static_cast<long>(tag.size() + random)));  // the dots
  std::string hidden(1, '.');
  hidden.append(name, 0, room).append(tag).append(1, '.').append(random, 'X');
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  made = -1;
  for (int tries = 0; tries < 100; ++tries) {
    unsigned char bytes[random];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) break;
    for (size_t i = 0; i < random; ++i) hidden[hidden.size() - random + i] = kLetters[bytes[i] % 62];
    made = make(hidden.c_str());
    if (made >= 0 || errno != EEXIST) break;
  }
  return hidden;
}

std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The replacement (open as `fd`) gets what the file it replaces (a handle,
// `existing`, of status `old`) has: owner and group, user extended
// attributes, permissions and access ACL, in that order, since a change of
// owner clears the set-user-ID bits and permissions may deny writing the
// attributes. The attributes are read through /proc, as a handle opened
// only to name the file cannot read them itself.
void keep_owner(int fd, const struct stat& old) {
  struct stat now = status_of(fd);
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    refuse("cannot give the new file the owner and group of the old (" +
           std::to_string(old.st_uid) + ":" + std::to_string(old.st_gid) + "): " +
           std::strerror(errno));
  }
}

void keep_user_attributes(int existing, int fd) {
  std::string path = fd_path(existing);
  auto failed = [](const std::string& what) {
    refuse("cannot keep " + what + " of the old file: " + std::strerror(errno));
  };
  std::string names;
  for (;;) {
    ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0 && errno == ENOTSUP) return;  // a file system without them
    if (size < 0) failed("the extended attributes");
    names.resize(static_cast<size_t>(size));
    size = ::listxattr(path.c_str(), names.data(), names.size());
    if (size >= 0) {
      names.resize(static_cast<size_t>(size));
      break;
    }
    if (errno != ERANGE) failed("the extended attributes");  // ERANGE: it grew meanwhile
  }
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    std::string name = names.c_str() + at;
    if (!name.starts_with("user.")) continue;
    std::string value;
    ssize_t size;
    do {
      size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
      if (size < 0) failed("the extended attribute " + in_quotes(name));
      value.resize(static_cast<size_t>(size));
      size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    } while (size < 0 && errno == ERANGE);
    if (size < 0) failed("the extended attribute " + in_quotes(name));
    value.resize(static_cast<size_t>(size));
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      failed("the extended attribute " + in_quotes(name));
    }
  }
}

void keep_permissions(int existing, int fd, const struct stat& old) {
  if (::fchmod(fd, old.st_mode & 07777) != 0) {
    refuse(std::string("cannot give the new file the permissions of the old: ") +
           std::strerror(errno));
  }
  // The access ACL, set even when it only repeats the permissions: that
  // clears one the new file took from its folder's default ACL.
  acl_t acl = ::acl_get_file(fd_path(existing).c_str(), ACL_TYPE_ACCESS);
  if (!acl && errno == ENOTSUP) return;  // a file system without ACLs: the permissions are all
  int result = acl ? ::acl_set_fd(fd, acl) : -1;
  int error = errno;
  // One that only repeats the permissions needs no ACL where there are none.
  bool minimal = acl && ::acl_equiv_mode(acl, nullptr) == 0;
  if (acl) ::acl_free(acl);
  if (result != 0 && !(error == ENOTSUP && minimal)) {
    refuse(std::string("cannot keep the access ACL of the old file: ") + std::strerror(error));
  }
}

// The messages' words for the folder where a name is made.
std::string making_in_folder_failed(const Place& place, const std::string& what) {
  if (errno != EACCES && errno != EPERM) return std::strerror(errno);
  return std::string(std::strerror(errno)) + " in its folder " + in_quotes(place.folder_shown) +
         ", where " + what;
}

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::string input_name(const std::string& name) {
  return name == "-" ? "standard input" : in_quotes(name);
}
std::string output_name(const std::string& name) {
  return name == "-" ? "standard output" : in_quotes(name);
}

void check_output(const std::string& output, const std::vector<std::string>& inputs) {
  auto png_or_none = [](const std::string& name) {
    std::string suffix = lower(fs::path(name).extension().string());
    return suffix.empty() || suffix == ".png";
  };
  const std::string advice = ": only PNG is written; give a name ending in .png, or - for "
                             "standard output";
  if (output != "-" && !png_or_none(output)) {
    usage_error("cannot write " + in_quotes(output) + advice);
  }
  if (output != "-") {
    try {
      LinkEnd end = follow_links(output);
      if (!end.open_file && !png_or_none(end.place.name)) {
        usage_error("cannot write " + in_quotes(output) + ": it leads to " +
                    in_quotes(shown_in(end.place)) + advice);
      }
    } catch (const Refused&) {
      // Writing it fails with the reason.
    }
  }
  if (std::count(inputs.begin(), inputs.end(), "-") > 1) {
    usage_error("standard input ('-') can be only one of the inputs");
  }
  // Only a regular file can be both: a device or a pipe is never read back.
  struct stat out {};
  if (!status_of(output, STDOUT_FILENO, out) || !S_ISREG(out.st_mode)) return;
  for (const std::string& input : inputs) {
    struct stat in {};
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
  try {
    LinkEnd end = follow_links(name);
    if (end.open_file) {  // such as /dev/stdout, written as what it stands for
      struct stat status {};
      if (::stat(name.c_str(), &status) != 0) refuse_errno();
      if (S_ISDIR(status.st_mode)) refuse("it is a folder");
      open_directly(S_ISREG(status.st_mode));
      return;
    }
    target_ = std::move(end.place);
    Descriptor existing(
        ::openat(target_.folder.get(), target_.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (existing.get() < 0 && errno != ENOENT) refuse_errno();
    struct stat status {};
    if (existing.get() >= 0) status = status_of(existing.get());
    if (S_ISDIR(status.st_mode)) refuse("it is a folder");
    struct stat folder = status_of(target_.folder.get());
    if (existing.get() >= 0 && !S_ISREG(status.st_mode)) {
      check_may_write(status, folder, "it");
      int fd = ::openat(target_.folder.get(), target_.name.c_str(),
                        O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) refuse_errno();
      open_into(fd);
      struct stat opened = status_of(fd);
      if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
        refuse("it was replaced while being opened");
      }
      return;
    }
    if (existing.get() >= 0) check_may_replace(status, folder, "it");
    open_temporary(existing.get());
    if (existing.get() >= 0) {
      int fd = ::fileno(file_);
      keep_owner(fd, status);
      keep_user_attributes(existing.get(), fd);
      keep_permissions(existing.get(), fd, status);
    }
  } catch (const Refused& refused) {
    discard();
    fail(refused.reason);
  }
}

void OutputFile::open_directly(bool truncate) {
  int fd = ::open(name_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
  if (fd < 0) refuse_errno();
  open_into(fd);
}

void OutputFile::open_into(int fd) {
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    int error = errno;
    ::close(fd);
    errno = error;
    refuse_errno();
  }
}

void OutputFile::open_temporary(int existing) {
  // A new file is made with the mode any new file gets, so that the kernel
  // applies the umask and the folder's default ACL; a replacement is made
  // private until it has the old file's permissions.
  mode_t mode = existing >= 0 ? 0600 : 0666;
  int folder = target_.folder.get(), fd;
  std::string name;
  {
    StopSignalsHeld held;
    name = make_hidden(folder, target_.name, "", [&](const char* hidden) {
      return ::openat(folder, hidden, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    }, fd);
    if (fd >= 0) leftover_ = Leftover(folder, name, false);
  }
  if (fd < 0) refuse(making_in_folder_failed(target_, "the new file is written before it replaces "
                                                       "the old"));
  temporary_ = name;
  open_into(fd);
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

void OutputFile::discard() {
  if (file_) close();
  if (!temporary_.empty()) ::unlinkat(target_.folder.get(), temporary_.c_str(), 0);
  temporary_.clear();
  leftover_.release();
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::commit() {
  if (!close()) fail(std::strerror(errno));
  if (temporary_.empty()) return;
  int folder = target_.folder.get();
  if (::renameat(folder, temporary_.c_str(), folder, target_.name.c_str()) != 0) {
    fail(std::strerror(errno));
  }
  temporary_.clear();
  leftover_.release();
}

void OutputFile::fail(const std::string& reason) const {
  operation_error("cannot write " + shown_ + ": " + reason);
}

StagedFolder::StagedFolder(const std::string& target, const std::vector<std::string>& names)
    : shown_(target), names_(names) {
  std::string path = target;
  while (path.size() > 1 && path.back() == '/') path.pop_back();  // "frames/"
  try {
    fs::path parent = fs::path(path).parent_path();
    std::error_code error;
    if (!parent.empty()) fs::create_directories(parent, error);
    if (error) refuse(error.message());
    // A link is followed as a file output's is: to a folder, or to a name
    // where the folder is then made.
    target_ = std::move(follow_links(path).place);
    existing_ = Descriptor(
        ::openat(target_.folder.get(), target_.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (existing_.get() < 0 && errno != ENOENT) refuse_errno();
    std::string beside = target_.name, tag = ".kvrn-fade";
    mode_t mode = 0777;  // beside the target, it becomes the target: the umask and the
                         // folder's default ACL are applied by the kernel
    if (existing_.get() >= 0) {
      if (!S_ISDIR(status_of(existing_.get()).st_mode)) refuse("a file of that name is in the way");
      if (::faccessat(existing_.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) refuse_errno();
      for (const std::string& name : names_) check_replaceable(name);
      // Inside the target, the staging folder is kvrn's alone.
      beside.clear();
      tag = "kvrn-fade";
      mode = 0700;
    }
    int parent_fd = staging_parent(), made;
    {
      StopSignalsHeld held;
      staging_name_ = make_hidden(parent_fd, beside, tag, [&](const char* hidden) {
        return ::mkdirat(parent_fd, hidden, mode);
      }, made);
      if (made >= 0) folder_leftover_ = Leftover(parent_fd, staging_name_, true);
    }
    if (made < 0) {
      staging_name_.clear();
      refuse(making_in_folder_failed(target_, "the frames are written first"));
    }
    // Opened without following a link, and checked to be the folder made,
    // so that a folder swapped in by name is never written.
    staging_ = Descriptor(::openat(parent_fd, staging_name_.c_str(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (staging_.get() < 0) refuse_errno();
    struct stat staging = status_of(staging_.get());
    if (staging.st_uid != geteuid() || !S_ISDIR(staging.st_mode)) {
      refuse("its staging folder was replaced as it was made");
    }
  } catch (const Refused& refused) {
    // The folder made goes if it is still there and empty; anything else is
    // left alone.
    if (!staging_name_.empty()) ::unlinkat(staging_parent(), staging_name_.c_str(), AT_REMOVEDIR);
    fail(refused.reason);
  }
}

int StagedFolder::staging_parent() const {
  return existing_.get() >= 0 ? existing_.get() : target_.folder.get();
}

void StagedFolder::fail(const std::string& reason) const {
  operation_error("cannot write the folder " + in_quotes(shown_) + ": " + reason);
}

void StagedFolder::check_replaceable(const std::string& name) const {
  struct stat taken {};
  if (::fstatat(existing_.get(), name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return;
    refuse_errno();
  }
  check_replaceable(name, taken);
}

void StagedFolder::check_replaceable(const std::string& name, const struct stat& taken) const {
  if (!S_ISREG(taken.st_mode)) refuse(in_quotes(name) + " in it is not a regular file");
  check_may_replace(taken, status_of(existing_.get()), in_quotes(name) + " in it");
}

std::string StagedFolder::path(size_t index) {
  // Through the handle, so that the frames go into the folder made whatever
  // its name comes to lead to.
  file_leftovers_.emplace_back(staging_.get(), names_[index], false);
  return fd_path(staging_.get()) + "/" + names_[index];
}

void StagedFolder::commit() {
  StopSignalsHeld held;
  try {
    if (existing_.get() < 0) {
      int folder = target_.folder.get();
      if (::renameat(folder, staging_name_.c_str(), folder, target_.name.c_str()) != 0) {
        refuse_errno();
      }
    } else {
      commit_into_existing();
    }
  } catch (const Refused& refused) {
    fail(refused.reason);
  }
  staging_name_.clear();
  file_leftovers_.clear();
  folder_leftover_.release();
}

void StagedFolder::commit_into_existing() {
  // Checked again now that the frames are written: nothing is moved unless
  // every one can be.
  for (const std::string& name : names_) check_replaceable(name);
  int target = existing_.get(), staging = staging_.get();
  auto aside = [](const std::string& name) { return "old-" + name; };
  struct Moved {
    const std::string* name;
    bool had_old;
  };
  std::vector<Moved> moved;
  // Puts back what was moved, the last first, and fails with `reason`.
  auto undo = [&](const std::string& reason) {
    bool restored = true;
    for (auto m = moved.rbegin(); m != moved.rend(); ++m) {
      const char* name = m->name->c_str();
      restored &= ::renameat(target, name, staging, name) == 0;
      if (m->had_old) restored &= ::renameat(staging, aside(*m->name).c_str(), target, name) == 0;
    }
    refuse(restored ? reason
                    : reason + "; old frames that could not be put back are in " +
                          in_quotes((fs::path(shown_) / staging_name_).string()));
  };
  for (const std::string& name : names_) {
    const std::string old = aside(name);
    bool had_old = ::renameat(target, name.c_str(), staging, old.c_str()) == 0;
    if (!had_old && errno != ENOENT) undo(std::strerror(errno));
    auto put_back = [&] {
      if (had_old) ::renameat(staging, old.c_str(), target, name.c_str());
    };
    if (had_old) {
      // What was moved aside is what was checked, or it goes back.
      std::string wrong;
      struct stat taken {};
      try {
        if (::fstatat(staging, old.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0) refuse_errno();
        check_replaceable(name, taken);
      } catch (const Refused& refused) {
        wrong = refused.reason;
      }
      if (!wrong.empty()) {
        put_back();
        undo(wrong);
      }
    }
    if (::renameat(staging, name.c_str(), target, name.c_str()) != 0) {
      int error = errno;
      put_back();
      undo(std::strerror(error));
    }
    moved.push_back({&name, had_old});
  }
  for (const Moved& m : moved) {
    if (m.had_old) ::unlinkat(staging, aside(*m.name).c_str(), 0);
  }
  ::unlinkat(target, staging_name_.c_str(), AT_REMOVEDIR);
}

StagedFolder::~StagedFolder() {
  if (staging_name_.empty()) return;
  for (const std::string& name : names_) ::unlinkat(staging_.get(), name.c_str(), 0);
  ::unlinkat(staging_parent(), staging_name_.c_str(), AT_REMOVEDIR);
}

}  // namespace kvrn::cli
