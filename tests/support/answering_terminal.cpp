// SPDX-License-Identifier: MIT
#include "support/answering_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testing_support {

namespace {

using std::chrono::milliseconds;

// Runs a program on a pseudo-terminal and plays the terminal's part in the caller's own thread.
// What the program writes goes through read_output into output_ and on to take_requests, which
// queues answers with a due time; send_due_answers writes them back from the front of that queue.
// This happens only while a call such as pump, send or wait_for is running, so between calls
// nothing is read or answered. pid_ stays positive until running or wait_for_exit has reaped the
// program, and status_ then keeps the result.
int PollTimeout(AnsweringTerminal::Clock::time_point until) {
  const auto left = std::chrono::duration_cast<milliseconds>(until - AnsweringTerminal::Clock::now()).count();
  // A time already past gives 0, so poll returns at once. The cap of 1000 keeps the value within
  // int; pump polls again when its own time is not up.
  return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

}  // namespace

AnsweringTerminal::AnsweringTerminal(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                                     AnswerPolicy policy, const Environment& environment)
    : policy_(policy) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // Removed before environment is applied, so a test can still set any of these itself.
    for (const char* name : {"NO_COLOR", "ESCDELAY", "LINES", "COLUMNS"}) ::unsetenv(name);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  // read_output reads until EAGAIN; on a blocking descriptor it would hang once the output is
  // drained.
  if (master_ >= 0) ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

AnsweringTerminal::~AnsweringTerminal() {
  // pid_ is -1 once the program has been reaped, which keeps the kill from reaching another
  // process that was given the same number.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

// A request may be split across reads: its first bytes are kept for the
// next. Each request's answer is put in line by the policy.
void AnsweringTerminal::take_requests(std::string_view bytes) {
  std::string seen = request_tail_;
  seen.append(bytes);
  for (size_t at = seen.find(kRequest); at != std::string::npos; at = seen.find(kRequest, at + kRequest.size())) {
    // Requests that get no answer take a number too, so lose_answer(2) means the third request
    // whatever the policy.
    const size_t number = requests_++;
    if (number == lost_ || policy_.kind == AnswerPolicy::Kind::Never) continue;
    const auto now = Clock::now();
    switch (policy_.kind) {
      case AnswerPolicy::Kind::AtOnce: answers_.push_back({now, std::string(kAnswer)}); break;
      case AnswerPolicy::Kind::Late: answers_.push_back({now + policy_.delay, std::string(kAnswer)}); break;
      case AnswerPolicy::Kind::Split: {
        // With split_at 3 the 7-byte answer goes out as ESC [ 2 and then 4;1R. A larger value than
        // 7 is cut to 7, which leaves the second piece empty.
        const size_t at_byte = std::min(policy_.split_at, kAnswer.size());
        answers_.push_back({now, std::string(kAnswer.substr(0, at_byte))});
        answers_.push_back({now + policy_.delay, std::string(kAnswer.substr(at_byte)), true});
        break;
      }
      // Not due until release_answers lowers the time; meanwhile it also holds back the answers
      // queued behind it.
      case AnswerPolicy::Kind::Held: answers_.push_back({Clock::time_point::max(), std::string(kAnswer)}); break;
      case AnswerPolicy::Kind::Never: break;
    }
  }
  // At most 3 bytes of the 4-byte request are kept, so one already counted is not found again.
  // When a read ends in ESC [ and the next begins with 6n, the joined text holds the request.
  const size_t keep = std::min(seen.size(), kRequest.size() - 1);
  request_tail_ = seen.substr(seen.size() - keep);
}

void AnsweringTerminal::release_answers() {
  const auto now = Clock::now();
  for (Answer& answer : answers_) answer.due = std::min(answer.due, now);
  send_due_answers();
}

void AnsweringTerminal::send_due_answers() {
  // Answers go out in the order their requests came, each once due.
  while (!answers_.empty() && answers_.front().due <= Clock::now()) {
    // Taken off the queue before it is written, because write_some may read output and queue
    // further answers.
    const Answer answer = std::move(answers_.front());
    answers_.pop_front();
    std::string_view bytes = answer.bytes;
    while (!bytes.empty() && write_some(bytes)) {
    }
    if (answer.bytes.ends_with('R')) ++answers_sent_;  // the answer's last piece
  }
}

// True means the caller may go on, not that bytes went out; bytes is shortened by what was
// written, so callers loop until it is empty.
bool AnsweringTerminal::write_some(std::string_view& bytes) {
  const ssize_t n = ::write(master_, bytes.data(), bytes.size());
  if (n > 0) {
    bytes.remove_prefix(static_cast<size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
    // The program may be stuck writing output while its input is full. Reading here lets it move
    // on; otherwise both sides would wait for each other.
    pollfd p{master_, POLLOUT, 0};
    ::poll(&p, 1, 10);
    read_output();
    return true;
  }
  return false;
}

bool AnsweringTerminal::read_output() {
  std::array<char, 16384> buffer{};
  for (;;) {
    const ssize_t n = ::read(master_, buffer.data(), buffer.size());
    if (n > 0) {
      const std::string_view got(buffer.data(), static_cast<size_t>(n));
      output_.append(got);
      take_requests(got);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    return false;  // end of file or EIO: the program's side is closed
  }
}

bool AnsweringTerminal::pump(milliseconds wait) {
  const auto until = Clock::now() + wait;
  for (;;) {
    send_due_answers();
    auto wake = until;
    // Only the front answer matters: a later one can't overtake it, even if it is due sooner.
    if (!answers_.empty()) wake = std::min(wake, answers_.front().due);
    pollfd p{master_, POLLIN, 0};
    const int ready = ::poll(&p, 1, PollTimeout(wake));
    if (ready > 0 && !read_output()) return false;
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) return false;
    // Output does not end the wait early; only the deadline or a closed terminal does. The last
    // send catches an answer that fell due during the final poll.
    if (Clock::now() >= until) {
      send_due_answers();
      return true;
    }
  }
}

bool AnsweringTerminal::send(std::string_view bytes) {
  const auto holds_keys = [this] {
    return std::any_of(answers_.begin(), answers_.end(), [](const Answer& a) { return a.holds_keys; });
  };
  // Typed bytes must not land inside a split answer, so typing starts only after its second piece
  // has left the queue.
  while (holds_keys())
    if (!pump(milliseconds(1))) return false;
  while (!bytes.empty()) {
    send_due_answers();
    read_output();
    if (!write_some(bytes)) return false;
  }
  return true;
}

bool AnsweringTerminal::flood(size_t count, const std::function<size_t(char*, size_t)>& next,
                              const std::function<void()>& watch) {
  std::array<char, 65536> chunk{};
  size_t chunks = 0;
  while (count > 0) {
    // next has to return at least 1 and at most the size it was offered, since count is unsigned
    // and falls by that number. With full chunks, watch runs once per 16 x 65536 bytes, or 1 MiB.
    const size_t n = next(chunk.data(), std::min(count, chunk.size()));
    if (!send(std::string_view(chunk.data(), n))) return false;
    count -= n;
    if (++chunks % 16 == 0) watch();
  }
  return true;
}

bool AnsweringTerminal::wait_for(const std::function<bool()>& done, milliseconds timeout) {
  const auto give_up = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= give_up) return false;
    // The program's last output may have been read just before the close was seen, so the
    // condition gets one more check.
    if (!pump(milliseconds(10))) return done();
  }
  return true;
}

bool AnsweringTerminal::wait_for_text(std::string_view text, size_t from, milliseconds timeout) {
  // visible drops blanks, so text must be given without them: "Save as" is found as "Saveas". from
  // counts raw output bytes, not visible ones.
  return wait_for([&] { return visible(from).find(text) != std::string::npos; }, timeout);
}

void AnsweringTerminal::pause(milliseconds length) { pump(length); }

bool AnsweringTerminal::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  const pid_t got = ::waitpid(pid_, &status, WNOHANG);
  if (got == 0) return true;
  // An end by signal gives -1. Clearing pid_ below makes later calls return false without another
  // waitpid.
  status_ = got == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  pid_ = -1;
  return false;
}

int AnsweringTerminal::wait_for_exit(milliseconds timeout) {
  const auto give_up = Clock::now() + timeout;
  while (running()) {
    if (Clock::now() >= give_up) return -1;
    if (!pump(milliseconds(10))) {
      // The terminal is closed: the program is ending, or has ended.
      int status = 0;
      if (::waitpid(pid_, &status, 0) != pid_) return -1;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
    }
  }
  return status_;
}

std::string AnsweringTerminal::visible(size_t from, size_t to) const {
  std::string text;
  const size_t start = std::min(from, output_.size());
  // A range that ends before it starts gives empty text, and an end past the output is cut to it.
  const std::string_view out = std::string_view(output_).substr(start, to < start ? 0 : to - start);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c == 0x1B && i + 1 < out.size() && out[i + 1] == '[') {
      // A sequence runs to its first byte from 0x40 to 0x7E: in ESC [ 3 1 m the loop stops on m,
      // and the outer ++i steps over it.
      for (i += 2; i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E); ++i) {
      }
      continue;
    }
    if (c == 0x1B && i + 1 < out.size()) {
      ++i;  // ESC and one byte: a charset or keypad switch
      continue;
    }
    if (c >= 0x21 && c < 0x7F) text.push_back(static_cast<char>(c));
  }
  return text;
}

long AnsweringTerminal::rss_kb() const {
  if (pid_ <= 0) return 0;
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    // Drops the rest of the line, so the next read starts at a key again.
    std::getline(status, key);
  }
  return 0;
}

}  // namespace testing_support

namespace testing_support {

long AnsweringTerminal::read_calls() const {
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string key;
  while (io >> key) {
    long value = 0;
    io >> value;
    if (key == "syscr:") return value;
  }
  return -1;
}

bool AnsweringTerminal::sleeping() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The state letter follows the program's name in parentheses. The name may itself contain ")" or
  // blanks, as in "42 (a) b) S", so the last ")" is the one to go by.
  const size_t name_end = text.rfind(')');
  return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'S';
}

bool AnsweringTerminal::send_and_settle(std::string_view bytes) {
  // Counted before typing. Sleeping alone would also be true before the program wakes up for the
  // bytes; a higher read count shows that it has been reading since.
  const long before = read_calls();
  return send(bytes) && wait_for([&] { return read_calls() > before && sleeping(); });
}

}  // namespace testing_support
