// SPDX-License-Identifier: MIT
#include "cli/leftovers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace kvrn::cli {
namespace {

// The signals whose default action ends the process, the real-time signals
// aside (added in code: their numbers are known only at run time). The
// first are sent by others or by the kernel at any time; the last are the
// faults of the process itself, which cannot be held off.
constexpr int kAsynchronous[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE,
                                 SIGALRM,   SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                 SIGPROF,   SIGIO,   SIGPWR};
constexpr int kFaults[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

sigset_t asynchronous_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kAsynchronous) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

struct Entry {
  long id;
  int folder;
  std::string name;
  bool is_folder;
};

// The registry is changed only with the handled signals blocked, so a
// handler always sees it whole and itself only reads it: no allocation, no
// lock, only unlinkat, which is safe in a signal handler.
std::vector<Entry> registry;

extern "C" void on_stop_signal(int signal) {
  for (auto entry = registry.rbegin(); entry != registry.rend(); ++entry) {
    ::unlinkat(entry->folder, entry->name.c_str(), entry->is_folder ? AT_REMOVEDIR : 0);
  }
  // The handler was installed to run once: the signal, raised again, is
  // delivered as it returns and ends the process with the usual status.
  ::raise(signal);
}

void handle(int signal) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  action.sa_flags = SA_RESETHAND;
  sigfillset(&action.sa_mask);  // no other stop signal runs the handler twice
  sigaction(signal, &action, nullptr);
}

}  // namespace

StopSignalsHeld::StopSignalsHeld() {
  sigset_t set = asynchronous_signals();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void remove_leftovers_on_signals() {
  for (int signal : kAsynchronous) handle(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) handle(signal);
  for (int signal : kFaults) handle(signal);
}

Leftover::Leftover(int folder, const std::string& name, bool is_folder) {
  static long last_id = 0;
  StopSignalsHeld held;
  id_ = ++last_id;
  registry.push_back({id_, folder, name, is_folder});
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
