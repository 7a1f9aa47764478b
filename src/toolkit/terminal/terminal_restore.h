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

// While alive, a stop that curses handles (it leaves character mode, stops,
// and draws everything again when continued) also writes the off bytes
// before the program stops and the on bytes once it continues: the modes
// curses does not know of, such as bracketed paste, are the shell's own
// while the program is stopped. Does nothing where curses has no handler
// for stops (SIGTSTP ignored from the start).
class ExtraModesOffWhileStopped {
 public:
  ExtraModesOffWhileStopped(std::string_view off, std::string_view on);
  ~ExtraModesOffWhileStopped();
  ExtraModesOffWhileStopped(const ExtraModesOffWhileStopped&) = delete;
  ExtraModesOffWhileStopped& operator=(const ExtraModesOffWhileStopped&) = delete;

 private:
  struct sigaction previous_action_{};
  bool wrapped_ = false;
};

}  // namespace tk
