// SPDX-License-Identifier: MIT
#pragma once
// The signals that end a batch run (SIGINT, SIGTERM, SIGHUP, SIGQUIT) held
// off for a scope: while it lasts, the first to arrive is only noted, so
// that the import can stop at a point where the file is whole and say what
// is on disk. A signal the run was started with ignored stays ignored.
// Afterwards the caller ends the run with the signal's own status (see
// EndBySignal).
#include <csignal>

class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();  // puts the previous actions back
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  // The signal that came (0 for none so far).
  int signal() const { return static_cast<int>(*flag()); }
  // Non-zero once a signal came: what a batch write watches.
  static const volatile std::sig_atomic_t* flag();

 private:
  struct sigaction previous_[4];
};

// The name of a signal the scope holds: "SIGTERM".
const char* SignalName(int signal);

// The exit status of a run ended by signal: 128 + its number.
inline int SignalStatus(int signal) { return 128 + signal; }

// Ends the process by the signal whose status this is (128 + N, for the
// signals the scope holds), with its default action, so that the parent sees
// the run ended by it; returns for any other status.
void EndBySignal(int status);
