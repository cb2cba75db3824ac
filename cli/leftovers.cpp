// SPDX-License-Identifier: MIT
#include "cli/leftovers.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace kvrn::cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct Entry {
  long id;
  std::string path;
  bool folder;
};

// The registry is changed only with the handled signals blocked, so a
// handler always sees it whole and itself only reads it: no allocation, no
// lock, only unlink and rmdir, which are safe in a signal handler.
std::vector<Entry> registry;

extern "C" void on_stop_signal(int signal) {
  for (auto entry = registry.rbegin(); entry != registry.rend(); ++entry) {
    if (entry->folder) {
      ::rmdir(entry->path.c_str());
    } else {
      ::unlink(entry->path.c_str());
    }
  }
  // The handler was installed to run once: the signal, raised again, is
  // delivered as it returns and ends the process with the usual status.
  ::raise(signal);
}

}  // namespace

StopSignalsHeld::StopSignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void remove_leftovers_on_signals() {
  for (int signal : kSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    action.sa_flags = SA_RESETHAND;
    sigfillset(&action.sa_mask);  // no other stop signal runs the handler twice
    sigaction(signal, &action, nullptr);
  }
}

Leftover::Leftover(const std::string& path, bool folder) {
  static long last_id = 0;
  StopSignalsHeld held;
  id_ = ++last_id;
  registry.push_back({id_, path, folder});
}

Leftover& Leftover::operator=(Leftover&& other) noexcept {
  if (this != &other) {
    release();
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void Leftover::release() {
  if (id_ == 0) return;
  StopSignalsHeld held;
  std::erase_if(registry, [this](const Entry& e) { return e.id == id_; });
  id_ = 0;
}

}  // namespace kvrn::cli
