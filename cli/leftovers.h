// SPDX-License-Identifier: MIT
// Files and folders that exist only while kvrn works on them: the temporary
// file an output is written under, a fade's staging folder and its frames.
// While registered, each is removed if a signal whose default action ends
// the process stops it, which then ends as that signal would have ended it.
#pragma once

#include <signal.h>

#include <string>

namespace kvrn::cli {

// Installs the handlers (once, in main) for every signal whose default
// action ends the process. A signal the process was started with ignored
// stays ignored, and one that already has a handler (a sanitizer's) keeps it.
void remove_leftovers_on_signals();

// Holds off the asynchronous stop signals for its lifetime: made around the
// creation of a file and its registration, no signal can fall between the
// two; made around a commit, none stops it halfway.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Registers `name` in the folder open as `folder` for removal by the
// handlers for as long as it lives; it removes nothing itself, and the
// folder must stay open as long. A folder is removed with rmdir, so
// register a folder before the files made in it: the handlers remove the
// latest first.
class Leftover {
 public:
  Leftover() = default;
  Leftover(int folder, const std::string& name, bool is_folder);
  ~Leftover() { release(); }
  Leftover(Leftover&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  Leftover& operator=(Leftover&& other) noexcept;
  Leftover(const Leftover&) = delete;
  Leftover& operator=(const Leftover&) = delete;

  // The name is kept (renamed into place) or already removed: forget it.
  void release();

 private:
  long id_ = 0;
};

}  // namespace kvrn::cli
