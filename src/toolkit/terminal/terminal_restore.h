// SPDX-License-Identifier: MIT
#pragma once
// Putting the terminal back as it was, also from a signal handler or
// std::terminate: only async-signal-safe steps there, write(2) of bytes
// prepared while character mode ran and tcsetattr(3) with the modes saved
// before it began.
#include <array>
#include <csignal>
#include <cstddef>
#include <exception>
#include <string_view>

namespace tk {

// Saves the modes of standard input and arms the restore; until
// SetRestoreBytes is called, a restore only puts the modes back.
void ArmTerminalRestore();
// The bytes a restore writes to standard output first (cut at 512).
void SetRestoreBytes(std::string_view bytes);
// Puts the terminal back once; further calls do nothing until armed again.
void RestoreTerminalNow();
void DisarmTerminalRestore();

// Writes every byte, going on after interruptions; gives up on an error.
void WriteAll(int fd, const char* bytes, size_t length);

// While alive, the fatal signals (interrupt, termination, hang-up, quit,
// abort, segmentation fault) and std::terminate restore the terminal and
// then take their default action.
class RestoreOnFatalSignals {
 public:
  RestoreOnFatalSignals();
  ~RestoreOnFatalSignals();
  RestoreOnFatalSignals(const RestoreOnFatalSignals&) = delete;
  RestoreOnFatalSignals& operator=(const RestoreOnFatalSignals&) = delete;

  static constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV};

 private:
  std::array<struct sigaction, kSignals.size()> previous_actions_{};
  std::terminate_handler previous_terminate_ = nullptr;
};

// While alive, an interrupt (SIGINT, which the terminal driver raises for
// Ctrl+C at once, whatever input is queued before it) restores the terminal
// and ends the program with the given status at once, without unwinding.
// Made after RestoreOnFatalSignals, whose interrupt handling it replaces.
class InterruptEndsProgram {
 public:
  explicit InterruptEndsProgram(int status);
  ~InterruptEndsProgram();
  InterruptEndsProgram(const InterruptEndsProgram&) = delete;
  InterruptEndsProgram& operator=(const InterruptEndsProgram&) = delete;

 private:
  struct sigaction previous_action_{};
};

// While alive, a stop (Ctrl+Z, SIGTSTP) puts the modes saved by
// ArmTerminalRestore back before the program stops, and the modes in force
// before it once the program continues.
class RestoreWhileStopped {
 public:
  RestoreWhileStopped();
  ~RestoreWhileStopped();
  RestoreWhileStopped(const RestoreWhileStopped&) = delete;
  RestoreWhileStopped& operator=(const RestoreWhileStopped&) = delete;

 private:
  struct sigaction previous_action_{};
};

// While alive, a stop sent from outside (SIGTSTP) is only noted: the
// handler wakes the input loop through a pipe, and the terminal stops the
// program itself at its next wait for input, where no step is half done (a
// league loading, a record being written) and the terminal can be put back
// whole first. A continue (SIGCONT) is noted the same way: after a stop
// the program could not catch (SIGSTOP), the terminal may show what others
// wrote meanwhile, and the program draws everything again.
class StopRequests {
 public:
  StopRequests();
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  struct Taken {
    bool stop = false;       // SIGTSTP came
    bool continued = false;  // SIGCONT came
  };
  // The pipe end to poll for reading.
  int fd() const;
  // Empties the pipe: what came since the last call.
  Taken take();

 private:
  struct sigaction previous_stop_{};
  struct sigaction previous_continue_{};
};

// Stops the program's whole job, as the terminal's Ctrl+Z would (SIGTSTP,
// its default action), and returns once it is continued.
void StopJobUntilContinued();

// True while the process is in its terminal's foreground (or has no
// terminal): only then is the terminal its to set up or put back.
bool InTerminalForeground();

// Waits, stopped as a background job that reads its terminal is
// (SIGTTIN), until the process is in its terminal's foreground. False when
// it cannot wait (SIGTTIN ignored or blocked) and is still in the
// background.
bool WaitForTerminalForeground();

}  // namespace tk
