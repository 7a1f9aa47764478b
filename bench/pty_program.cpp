// SPDX-License-Identifier: MIT
#include "pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace bench {
namespace {

// The cursor answers in this file spell the last row out as 25, so a change here needs the same
// change there.
constexpr unsigned short kRows = 25;
constexpr unsigned short kCols = 80;

// Throws the type that await and wait_for_end catch to notice that the terminal has closed.
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

}  // namespace

// argv must name at least the program, as a path: execv does no PATH search. A failure in the
// child after the fork does not throw here; it shows as exit status 126 (folder) or 127 (exec).
PtyProgram::PtyProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kCols;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // execv reads the list up to a null pointer.
  args.push_back(nullptr);
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) Fail("forkpty failed");
  // The child must leave by execv or _exit; returning would run a second copy of the caller.
  if (pid_ == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("NO_COLOR");
    ::unsetenv("ESCDELAY");
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    // Set after the fixed variables, so the caller's values win, even for TERM.
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
  // wait_for_end sets pid_ to -1 once it has reaped the child, which keeps this from signalling a
  // number the system may have given to another process.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

// A terminal answers a cursor-position request once it has taken every
// byte before it; the bytes here are read, so the answer goes at once. A
// request may be split across reads: the last bytes are kept for the next.
void PtyProgram::answer_position_requests(std::string_view bytes) {
  constexpr std::string_view kRequest = "\x1b[6n";
  std::string seen = request_tail_;
  seen.append(bytes);
  for (size_t at = seen.find(kRequest); at != std::string::npos; at = seen.find(kRequest, at + kRequest.size())) {
    // The reply names row 25, column 1 wherever the cursor really is. With a round trip set it is
    // queued for read_some to send.
    if (answers_ && round_trip_.count() == 0) send("\x1b[25;1R");
    else if (answers_) answers_due_.push_back(Clock::now() + round_trip_);
    ++requests_;
  }
  // Keeps at most 3 bytes, one less than a request: after a read ending in ESC [ 6, an n at the
  // start of the next completes it, while a whole request can never be kept and counted twice.
  const size_t keep = std::min(seen.size(), kRequest.size() - 1);
  request_tail_ = seen.substr(seen.size() - keep);
}

Clock::time_point PtyProgram::send(std::string_view bytes) {
  Clock::time_point handing = Clock::now();
  while (!bytes.empty()) {
    handing = Clock::now();
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    // The master is non-blocking, so a full terminal gives EAGAIN, and the write is repeated until
    // there is room.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) Fail("cannot type into the terminal");
    // A write may take only part of the bytes; the rest goes round again with a fresh time.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return handing;
}

void PtyProgram::send_due_answers() {
  size_t due = 0;
  while (due < answers_due_.size() && answers_due_[due] <= Clock::now()) ++due;
  for (size_t k = 0; k < due; ++k) send("\x1b[25;1R");
  answers_due_.erase(answers_due_.begin(), answers_due_.begin() + static_cast<long>(due));
}

// Waits in poll for output, waking early for each queued answer, then reads. Throws when the
// terminal has closed and this call read nothing.
bool PtyProgram::read_some(std::chrono::milliseconds wait, std::string& into, Clock::time_point& last) {
  // Answers due meanwhile go out on time.
  const Clock::time_point until = Clock::now() + wait;
  pollfd p{master_, POLLIN, 0};
  int ready = 0;
  for (;;) {
    send_due_answers();
    Clock::time_point wake = until;
    if (!answers_due_.empty()) wake = std::min(wake, answers_due_.front());
    // Rounded up, since poll counts whole milliseconds: 0.4 ms left would otherwise become 0 and
    // the loop would spin until the time came.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
    ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (ready != 0 || Clock::now() >= until) break;
  }
  send_due_answers();
  if (ready <= 0) return false;
  char buffer[65536];
  size_t room = sizeof buffer;
  if (link_rate_ > 0) {
    // The link carries one piece at a time: the next waits until the one
    // before has gone through.
    const Clock::time_point now = Clock::now();
    if (link_free_at_ > now) std::this_thread::sleep_until(link_free_at_);
    // At 9600 bytes a second a piece is 96 bytes; below 200 it is a single byte.
    room = static_cast<size_t>(std::max(1, link_rate_ / 100));
  }
  bool got = false;
  for (;;) {
    const ssize_t n = ::read(master_, buffer, room);
    if (n > 0 && link_rate_ > 0) {
      last = Clock::now();
      // 96 bytes at 9600 a second keep the link busy for 10 ms after this read.
      link_free_at_ = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                 static_cast<double>(n) / link_rate_));
    }
    if (n > 0) {
      bytes_read_ += static_cast<size_t>(n);
      output_.append(buffer, static_cast<size_t>(n));
      last = Clock::now();
      into.append(buffer, static_cast<size_t>(n));
      answer_position_requests(std::string_view(buffer, static_cast<size_t>(n)));
      got = true;
      // A slow link gives one piece per call; otherwise reading goes on until EAGAIN.
      if (link_rate_ > 0) return got;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return got;
    // End of file or EIO: the program has closed the terminal.
    if (!got) Fail("the program ended");
    return got;
  }
}

// Runs in two phases: until done holds, then until a read of length quiet brings nothing. That
// silence is not in the result, because last stays at the final byte. The timeout covers both
// phases, so a program that never stops drawing fails too.
double PtyProgram::await(Clock::time_point since, const std::function<bool(std::string_view)>& done,
                         const char* what, std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  std::string output;
  Clock::time_point last = since;
  const Clock::time_point give_up = Clock::now() + timeout;
  bool finished = false;
  for (;;) {
    if (Clock::now() > give_up) Fail(std::string("timed out waiting for ") + what);
    try {
      // Slices of 100 ms let the timeout be checked while the program is silent.
      const bool got = read_some(finished ? quiet : std::chrono::milliseconds(100), output, last);
      if (!finished) finished = done(output);
      else if (!got) break;
    } catch (const std::runtime_error&) {
      Fail(std::string("the program ended while waiting for ") + what);
    }
  }
  return std::chrono::duration<double, std::milli>(last - since).count();
}

void PtyProgram::read_until(Clock::time_point until) {
  std::string ignored;
  Clock::time_point last;
  for (Clock::time_point now = Clock::now(); now < until; now = Clock::now())
    read_some(std::chrono::duration_cast<std::chrono::milliseconds>(until - now) + std::chrono::milliseconds(1),
              ignored, last);
}

// The condition holds after the first read, even an empty one, so only the quiet remains to be
// waited for.
void PtyProgram::drain(const char* what) {
  await(Clock::now(), [](std::string_view) { return true; }, what);
}

void PtyProgram::settle(const char* what) {
  await(Clock::now(), [](std::string_view output) { return !output.empty(); }, what);
}

PtyProgram::Ending PtyProgram::wait_for_end() {
  // Output still to come must be read, or the program could block on it.
  std::string ignored;
  Clock::time_point last;
  Ending ending;
  for (;;) {
    int status = 0;
    rusage usage{};
    // WNOHANG returns at once while the program runs, so the loop can alternate between checking
    // and reading.
    const pid_t done = ::wait4(pid_, &status, WNOHANG, &usage);
    if (done == pid_) {
      pid_ = -1;
      ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      ending.peak_rss_kb = usage.ru_maxrss;
      return ending;
    }
    try {
      read_some(std::chrono::milliseconds(10), ignored, last);
    } catch (const std::runtime_error&) {
      // The terminal closed; the process is about to be reaped.
    }
  }
}

long PtyProgram::rss_kb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    // Skips the rest of the line; key serves as scratch space.
    std::getline(status, key);
  }
  // Reached when the status file cannot be opened or has no VmRSS line.
  return 0;
}

std::string VisibleText(std::string_view output) {
  std::string text;
  for (size_t i = 0; i < output.size(); ++i) {
    const auto c = static_cast<unsigned char>(output[i]);
    // Colour codes vanish whole: ESC [1;31m followed by "Hi there" gives "Hithere".
    if (c == 0x1B && i + 1 < output.size()) {
      const char kind = output[++i];
      if (kind == '[') {
        while (i + 1 < output.size() && !(output[i + 1] >= 0x40 && output[i + 1] <= 0x7E)) ++i;
        ++i;  // the final byte
      } else if (kind == '(' || kind == ')' || kind == '#') {
        ++i;
      } else if (kind == ']') {
        while (i + 1 < output.size() && output[i + 1] != '\a' && output[i + 1] != 0x1B) ++i;
      }
      continue;
    }
    // Bytes from 0x80 up are kept, so UTF-8 letters survive; the unsigned cast above keeps them
    // from comparing as negative.
    if (c < 0x20 || c == ' ') continue;
    text.push_back(static_cast<char>(c));
  }
  return text;
}

bool Shows(std::string_view output, std::string_view text) {
  // What the program drew last is at the end; looking at all of a long
  // loading's output after every read would cost more than the program.
  constexpr size_t kTail = 64 * 1024;
  if (output.size() > kTail) output.remove_prefix(output.size() - kTail);
  // VisibleText drops blanks, so they must go here too: "Free agents" is sought as "Freeagents".
  std::string wanted;
  for (const char c : text)
    if (c != ' ') wanted.push_back(c);
  return VisibleText(output).find(wanted) != std::string::npos;
}

}  // namespace bench
