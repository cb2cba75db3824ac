// SPDX-License-Identifier: MIT
// Where kvrn reads and writes, as Unix tools do. '-' is standard input or
// standard output. An output that is a regular file, or a name not yet
// taken, is written under a temporary name in its folder and renamed into
// place when complete, keeping an existing file's permissions and owner; a
// symbolic link is written through to its target the same way; anything else
// (a device, a FIFO, /dev/stdout) is opened and written directly, never
// replaced. A failed write or close is an error that names the reason.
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
// is written, so a name with a suffix must end in .png (any case); at most
// one input is standard input; and the output is none of the inputs, however
// either is named.
void check_output(const std::string& output, const std::vector<std::string>& inputs);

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
  void open_temporary(const struct stat* existing);  // existing: null for a new file
  bool close();  // false, with errno set, when buffered data could not be written

  std::string name_, shown_;
  std::string target_;     // the file replaced: the name with symbolic links followed
  std::string temporary_;  // empty when written directly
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
  // taken by anything but a regular file.
  StagedFolder(const std::string& target, const std::vector<std::string>& names);
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Where to write names[index]; from now on it is removed with the folder.
  std::string path(size_t index);
  void commit();

 private:
  std::string target_, staging_;
  bool target_exists_ = false;
  std::vector<std::string> names_;
  Leftover folder_leftover_;
  std::vector<Leftover> file_leftovers_;
};

}  // namespace kvrn::cli
