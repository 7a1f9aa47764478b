// SPDX-License-Identifier: MIT
#include "toolkit/terminal/terminal_restore.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tk {

namespace {

// Copies bytes into a fixed buffer a signal handler can read, cut at its
// size; returns how many were copied.
template <size_t N>
size_t CopyCut(std::string_view bytes, std::array<char, N>& into) {
  // Longer input loses its tail: 600 bytes into a buffer of 512 copy 512. No terminator is added,
  // so callers keep the returned length.
  const size_t length = std::min(bytes.size(), into.size());
  std::memcpy(into.data(), bytes.data(), length);
  return length;
}

// Static storage filled in advance, so that a handler has nothing to allocate or compute.
struct EmergencyRestore {
  std::array<char, 512> bytes{};
  volatile sig_atomic_t length = 0;  // set only once the bytes are in place
  termios modes{};
};
EmergencyRestore g_restore;
volatile sig_atomic_t g_restore_armed = 0;

// The signal is blocked while its handler runs, so the raised one stays pending until the return
// and then takes the default action. The parent process thus sees a death by that signal, not a
// normal exit.
void OnFatalSignal(int signal_number) {
  RestoreTerminalNow();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

volatile sig_atomic_t g_interrupt_status = 0;

// What was typed after Ctrl+C (the rest of a flood, say) is dropped rather
// than left for the shell to run.
void OnInterrupt(int) {
  RestoreTerminalNow();
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  ::_exit(g_interrupt_status);
}

void OnStop(int signal_number) {
  const int saved_errno = errno;
  termios current{};
  // Remembered because current stays all zero when the call fails, and zeroed modes must not be
  // applied after the stop.
  const bool have_current = ::tcgetattr(STDIN_FILENO, &current) == 0;
  if (g_restore_armed != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.modes);
  // Stop as the default action would, with this signal unblocked; the
  // program goes on from here when it is continued.
  struct sigaction stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction mine{};
  sigaction(signal_number, &stop, &mine);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  // Without this the raise would stay pending until the handler returned, and the program would
  // stop only after its own modes had been put back.
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signal_number);
  // Execution resumes here after the continue. The handler goes back in so that the next stop is
  // caught too.
  sigaction(signal_number, &mine, nullptr);
  if (have_current && g_restore_armed != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &current);
  errno = saved_errno;
}

struct ExtraModes {
  std::array<char, 64> off{};
  size_t off_length = 0;
  std::array<char, 64> on{};
  size_t on_length = 0;
  void (*curses_on_stop)(int) = nullptr;
};
ExtraModes g_extra_modes;

// Wraps the handler curses installed: extra modes go off while the program still runs and come on
// again after curses has resumed.
void OnStopAroundCurses(int signal_number) {
  const int saved_errno = errno;
  WriteAll(STDOUT_FILENO, g_extra_modes.off.data(), g_extra_modes.off_length);
  g_extra_modes.curses_on_stop(signal_number);  // returns once continued
  WriteAll(STDOUT_FILENO, g_extra_modes.on.data(), g_extra_modes.on_length);
  errno = saved_errno;
}

// abort raises SIGABRT, which may enter OnFatalSignal; its restore then finds the flag already
// cleared and does nothing.
[[noreturn]] void OnTerminate() {
  RestoreTerminalNow();
  std::abort();
}

}  // namespace

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 ends the loop as well, or it could spin without progress.
    if (n <= 0) return;
    // A short write continues with the rest: if 4 of 10 bytes went out, 6 remain.
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void ArmTerminalRestore() {
  ::tcgetattr(STDIN_FILENO, &g_restore.modes);
  g_restore.length = 0;
  // Armed last, so a signal during the set-up finds nothing to restore yet.
  g_restore_armed = 1;
}

void SetRestoreBytes(std::string_view bytes) {
  // A length of 0 while the bytes change means that a handler running in the middle writes none of
  // them instead of a mix of old and new. The fences keep the compiler from moving the copy
  // outside the two length stores.
  g_restore.length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const size_t length = CopyCut(bytes, g_restore.bytes);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_restore.length = static_cast<sig_atomic_t>(length);
}

void RestoreTerminalNow() {
  if (g_restore_armed == 0) return;
  // Cleared before the work, so a fatal signal arriving during the restore does not start it over.
  g_restore_armed = 0;
  WriteAll(STDOUT_FILENO, g_restore.bytes.data(), static_cast<size_t>(g_restore.length));
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.modes);
}

void DisarmTerminalRestore() { g_restore_armed = 0; }

RestoreOnFatalSignals::RestoreOnFatalSignals() {
  struct sigaction action{};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous_actions_[i]);
  previous_terminate_ = std::set_terminate(OnTerminate);
}

RestoreOnFatalSignals::~RestoreOnFatalSignals() {
  // Puts back what was in force at construction, so guards that share a signal must go in the
  // reverse order of their making.
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_actions_[i], nullptr);
  std::set_terminate(previous_terminate_);
}

InterruptEndsProgram::InterruptEndsProgram(int status) {
  // Stored before the handler is installed, since an interrupt may come right after.
  g_interrupt_status = status;
  struct sigaction action{};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_action_);
}

InterruptEndsProgram::~InterruptEndsProgram() { sigaction(SIGINT, &previous_action_, nullptr); }

RestoreWhileStopped::RestoreWhileStopped() {
  struct sigaction action{};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, &previous_action_);
}

RestoreWhileStopped::~RestoreWhileStopped() { sigaction(SIGTSTP, &previous_action_, nullptr); }

ExtraModesOffWhileStopped::ExtraModesOffWhileStopped(std::string_view off, std::string_view on) {
  // Only asks for the current action, so curses must have installed its handler before this object
  // is made.
  if (sigaction(SIGTSTP, nullptr, &previous_action_) != 0) return;
  // A SA_SIGINFO handler takes other arguments, and SIG_DFL and SIG_IGN are not functions, so none
  // of these can be called from the wrapper.
  if ((previous_action_.sa_flags & SA_SIGINFO) != 0 || previous_action_.sa_handler == SIG_DFL ||
      previous_action_.sa_handler == SIG_IGN)
    return;
  // Everything the wrapper reads is in place before sigaction installs it below.
  g_extra_modes.off_length = CopyCut(off, g_extra_modes.off);
  g_extra_modes.on_length = CopyCut(on, g_extra_modes.on);
  g_extra_modes.curses_on_stop = previous_action_.sa_handler;
  // Starting from a copy keeps the mask and flags curses chose.
  struct sigaction action = previous_action_;
  action.sa_handler = OnStopAroundCurses;
  wrapped_ = sigaction(SIGTSTP, &action, nullptr) == 0;
}

ExtraModesOffWhileStopped::~ExtraModesOffWhileStopped() {
  // After an early return or a failed installation, SIGTSTP is left alone.
  if (wrapped_) sigaction(SIGTSTP, &previous_action_, nullptr);
}

}  // namespace tk
