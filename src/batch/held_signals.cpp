// SPDX-License-Identifier: MIT
#include "batch/held_signals.h"

#include <array>

namespace {

// Notes the first of a few ending signals in a global that other code polls, instead of letting it
// end the process. The constructor installs the handler and keeps the old actions by index in this
// array, and the destructor restores them in the same order. EndBySignal needs that restoring only
// for the other signals, as it sets the default action for its own.
constexpr std::array kHeld{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t g_arrived = 0;

void Note(int signal) {
  // The mask set in the constructor blocks the other held signals while this runs, so none can
  // slip between test and store.
  if (g_arrived == 0) g_arrived = signal;
}

}  // namespace

const volatile std::sig_atomic_t* HeldSignals::flag() { return &g_arrived; }

HeldSignals::HeldSignals() {
  // Cleared before a handler is in place; later, a signal just noted would be lost.
  g_arrived = 0;
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  for (const int s : kHeld) sigaddset(&action.sa_mask, s);
  // Interrupted system calls that can restart do so, so a signal shows only when the flag is
  // looked at.
  action.sa_flags = SA_RESTART;
  for (std::size_t k = 0; k < kHeld.size(); ++k) {
    sigaction(kHeld[k], nullptr, &previous_[k]);
    if (previous_[k].sa_handler != SIG_IGN) sigaction(kHeld[k], &action, nullptr);
  }
}

HeldSignals::~HeldSignals() {
  for (std::size_t k = 0; k < kHeld.size(); ++k) sigaction(kHeld[k], &previous_[k], nullptr);
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "a signal";
  }
}

void EndBySignal(int status) {
  // 143 gives 15, SIGTERM; 0 gives -128, which matches nothing.
  const int signal = status - 128;
  bool held = false;
  for (const int s : kHeld) held = held || s == signal;
  if (!held) return;
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  // A blocked signal would stay pending and raise would return with the process still running.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
}
