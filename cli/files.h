// SPDX-License-Identifier: MIT
// Where kvrn reads and writes, as Unix tools do. '-' is standard input or
// standard output. An output that is a regular file, or a name not yet
// taken, is written under a temporary name in its folder and renamed into
// place when complete, keeping an existing file's permissions, owner, access
// ACL and user extended attributes; a symbolic link is written through to
// its target the same way; anything else (a device, a FIFO, /dev/stdout) is
// opened and written directly, never replaced. A failed write or close is an
// error that names the reason.
//
// Every name is reached through a handle on its folder, opened once: what is
// done to a file kvrn made never depends on a path that could be changed
// under it, and a name works however long the path leading to it is. The
// kernel's protection of sticky world-writable folders (fs.protected_symlinks,
// fs.protected_regular=2, fs.protected_fifos=1) is kvrn's own rule, whatever
// the machine's settings: kvrn follows links and replaces files itself, where
// the kernel would not see it.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/leftovers.h"

namespace kvrn::cli {

// How a file is named in messages: 'NAME', or standard input or output for '-'.
std::string input_name(const std::string& name);
std::string output_name(const std::string& name);

// Checks a command's output before any work is done (usage errors): only PNG
// is written, so a name with a suffix must end in .png (any case), and so
// must the file a symbolic link of that name leads to; at most one input is
// standard input; and the output is none of the inputs, however either is
// named.
void check_output(const std::string& output, const std::vector<std::string>& inputs);

// An open file descriptor, closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A name in a folder held open: where a file is, or is to be made.
struct Place {
  Descriptor folder;  // opened O_PATH | O_DIRECTORY
  std::string folder_shown;  // the folder's path, for messages
  std::string name;          // one component
};

// An input opened for reading; standard input for '-'.
class InputFile {
 public:
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_ = nullptr;
};

// An output being written. commit() completes it; an output destroyed
// before that leaves a replaced file as it was and no temporary file.
class OutputFile {
 public:
  // `shown` names the file in messages when `name` is only where it is
  // written for now (a frame in a staging folder).
  explicit OutputFile(const std::string& name, const std::string& shown = {});
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* get() const { return file_; }
  void commit();
  [[noreturn]] void fail(const std::string& reason) const;

 private:
  void open_directly(bool truncate);
  void open_into(int fd);
  void open_temporary(int existing);  // existing: a handle on the file replaced, or -1
  bool close();  // false, with errno set, when buffered data could not be written
  void discard();  // closes the file and removes the temporary one

  std::string name_, shown_;
  Place target_;           // the file replaced: the name with symbolic links followed
  std::string temporary_;  // in target_'s folder; empty when written directly
  Leftover leftover_;
  std::FILE* file_ = nullptr;
};

// A set of files written into a folder all together or not at all: they are
// made in a hidden staging folder, beside the target folder when it does not
// exist yet (made if missing, with its parents) or inside it when it does,
// and moved into place by commit(). Until then the target is untouched; the
// staging folder goes when the object does, or when a signal stops kvrn.
class StagedFolder {
 public:
  // Fails, before anything is made, when a name in an existing target is
  // taken by anything but a regular file, or by a file that may not be
  // replaced, or when the target may not be written.
  StagedFolder(const std::string& target, const std::vector<std::string>& names);
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Where to write names[index]; from now on it is removed with the folder.
  std::string path(size_t index);
  // With the stop signals held, moves every file into place, each existing
  // one first moved aside into the staging folder; if one cannot be, those
  // moved so far are put back.
  void commit();

 private:
  [[noreturn]] void fail(const std::string& reason) const;
  int staging_parent() const;  // the folder the staging folder is in
  // An existing name in the target may be replaced: a regular file that the
  // rules of sticky folders let kvrn replace.
  void check_replaceable(const std::string& name) const;
  void check_replaceable(const std::string& name, const struct stat& taken) const;
  void commit_into_existing();

  std::string shown_;
  Place target_;          // where the folder is to be, or is
  Descriptor existing_;   // the existing target folder, O_PATH; -1 when it is made
  Descriptor staging_;    // the staging folder, open
  std::string staging_name_;  // in existing_ or in target_'s folder
  std::vector<std::string> names_;
  Leftover folder_leftover_;
  std::vector<Leftover> file_leftovers_;
};

}  // namespace kvrn::cli
