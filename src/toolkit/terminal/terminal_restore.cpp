// SPDX-License-Identifier: MIT
#include "toolkit/terminal/terminal_restore.h"

#include <fcntl.h>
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

// Sends signal_number to this process, or to its whole job, with the
// signal's default action in force and the signal unblocked, so that it
// stops; returns once it is continued, with the handler and the signal
// mask as they were.
void StopWithDefaultAction(int signal_number, bool whole_job) {
  struct sigaction stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction previous{};
  sigaction(signal_number, &stop, &previous);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigset_t before;
  sigprocmask(SIG_UNBLOCK, &unblock, &before);
  if (whole_job)
    ::kill(0, signal_number);
  else
    ::raise(signal_number);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(signal_number, &previous, nullptr);
}

void OnStop(int signal_number) {
  const int saved_errno = errno;
  termios current{};
  const bool have_current = ::tcgetattr(STDIN_FILENO, &current) == 0;
  if (g_restore_armed != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.modes);
  // The program goes on from here when it is continued.
  StopWithDefaultAction(signal_number, false);
  if (have_current && g_restore_armed != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &current);
  errno = saved_errno;
}

// One process-wide pipe: there is one terminal.
std::array<int, 2> g_stop_pipe{-1, -1};

constexpr char kStopByte = 's';
constexpr char kContinueByte = 'c';

void OnStopRequest(int signal_number) {
  const int saved_errno = errno;
  const char byte = signal_number == SIGCONT ? kContinueByte : kStopByte;
  // A full pipe already holds a byte of each kind that came.
  [[maybe_unused]] const ssize_t written = ::write(g_stop_pipe[1], &byte, 1);
  errno = saved_errno;
}

bool Ignored(int signal_number) {
  struct sigaction current{};
  if (sigaction(signal_number, nullptr, &current) != 0) return true;
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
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

// A process in the background may not touch its terminal: it would be
// stopped (SIGTTOU) in the middle of ending. Its modes are not in force
// there anyway.
void RestoreTerminalNow() {
  if (g_restore_armed == 0) return;
  g_restore_armed = 0;
  if (!InTerminalForeground()) return;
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

StopRequests::StopRequests() {
  if (::pipe2(g_stop_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) g_stop_pipe = {-1, -1};
  struct sigaction action{};
  action.sa_handler = OnStopRequest;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, &previous_stop_);
  sigaction(SIGCONT, &action, &previous_continue_);
}

StopRequests::~StopRequests() {
  sigaction(SIGTSTP, &previous_stop_, nullptr);
  sigaction(SIGCONT, &previous_continue_, nullptr);
  for (int& fd : g_stop_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

int StopRequests::fd() const { return g_stop_pipe[0]; }

StopRequests::Taken StopRequests::take() {
  Taken taken;
  std::array<char, 64> bytes{};
  for (ssize_t n = 0; g_stop_pipe[0] >= 0 && (n = ::read(g_stop_pipe[0], bytes.data(), bytes.size())) > 0;)
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[static_cast<size_t>(i)] == kStopByte) taken.stop = true;
      if (bytes[static_cast<size_t>(i)] == kContinueByte) taken.continued = true;
    }
  return taken;
}

void StopJobUntilContinued() { StopWithDefaultAction(SIGTSTP, true); }

bool InTerminalForeground() {
  const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
  return foreground < 0 || foreground == ::getpgrp();
}

// The system drops a stop sent to a job no shell controls (an orphaned
// process group): after a few stops that did not bring it forward, the
// process gives up waiting.
bool WaitForTerminalForeground() {
  constexpr int kStops = 100;
  if (Ignored(SIGTTIN)) return InTerminalForeground();
  for (int stops = 0; !InTerminalForeground(); ++stops) {
    if (stops == kStops) return false;
    StopWithDefaultAction(SIGTTIN, true);
  }
  return true;
}

}  // namespace tk
