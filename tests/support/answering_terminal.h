// SPDX-License-Identifier: MIT
#pragma once
// A program on a pseudo-terminal of 80 x 25 cells (TERM=xterm-256color, a
// UTF-8 locale) whose terminal answers cursor-position requests (ESC [ 6 n)
// by a policy: at once, late by a given time, split in two writes a given
// time apart, never, or only when the test lets them go (held); and one
// given request may go unanswered, as when its answer is lost on the way. Tests wait for conditions on what the
// program wrote, never for a fixed time: the terminal reads the program's
// output and sends answers while a test waits or types.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

struct AnswerPolicy {
  enum class Kind { AtOnce, Late, Split, Never, Held };
  Kind kind = Kind::AtOnce;
  // Late: the time from the request to the answer. Split: the time between
  // the answer's two writes.
  std::chrono::milliseconds delay{0};
  // Split: how many bytes of the answer go in the first write.
  size_t split_at = 3;

  static AnswerPolicy AtOnce() { return {}; }
  static AnswerPolicy Late(std::chrono::milliseconds delay) { return {Kind::Late, delay}; }
  static AnswerPolicy Split(size_t at, std::chrono::milliseconds gap) { return {Kind::Split, gap, at}; }
  static AnswerPolicy Never() { return {Kind::Never}; }
  // Each answer waits until release_answers: the test, not the time a
  // loaded machine takes, decides when answers come.
  static AnswerPolicy Held() { return {Kind::Held}; }
};

class AnsweringTerminal {
 public:
  using Clock = std::chrono::steady_clock;
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // The answer it sends: the cursor on row 24, column 1.
  static constexpr std::string_view kAnswer = "\x1b[24;1R";
  static constexpr std::string_view kRequest = "\x1b[6n";

  // Starts argv[0] with its arguments in folder; environment is set on top
  // of TERM and the locale. started() is false when that failed.
  AnsweringTerminal(const std::vector<std::string>& argv, const std::filesystem::path& folder, AnswerPolicy policy,
                    const Environment& environment = {});
  ~AnsweringTerminal();
  AnsweringTerminal(const AnsweringTerminal&) = delete;
  AnsweringTerminal& operator=(const AnsweringTerminal&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // From the next request on.
  void set_policy(AnswerPolicy policy) { policy_ = policy; }
  // The request with this number (counted from 0 over the whole run) is
  // never answered.
  void lose_answer(size_t request) { lost_ = request; }
  size_t requests() const { return requests_; }
  // Sends every held answer now, in order.
  void release_answers();
  size_t answers_sent() const { return answers_sent_; }

  // Types bytes, reading and answering meanwhile; false when the program
  // stopped taking them.
  bool send(std::string_view bytes);
  // Types count bytes made by next (called with a buffer to fill, returns
  // how many it filled), reading and answering meanwhile; every so often
  // calls watch. False when the program stopped taking them.
  bool flood(size_t count, const std::function<size_t(char*, size_t)>& next, const std::function<void()>& watch);

  // Reads and answers until done() holds; false when it does not within
  // timeout or the program has ended first.
  bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Until the visible text of the output from offset on holds text.
  bool wait_for_text(std::string_view text, size_t from = 0,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Reads and answers for this long: a pause in the typing, not a wait for
  // the program.
  void pause(std::chrono::milliseconds length);
  // Reads and answers until the program ends; its exit status, or -1 when
  // it did not end normally or not within timeout.
  int wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  bool running();

  // Every byte the program wrote so far.
  const std::string& output() const { return output_; }
  // The printable characters of the output from offset from to offset to,
  // escape sequences and blanks left out.
  std::string visible(size_t from = 0, size_t to = std::string::npos) const;
  // The program's resident set, in kilobytes (0 once it has ended).
  long rss_kb() const;
  // Types bytes and waits until the program has read them and sleeps again
  // (waiting for input or an answer): what they made it do is done, whether
  // or not it drew anything.
  bool send_and_settle(std::string_view bytes);

 private:
  // Reads what the program wrote within wait and sends the answers due;
  // false once the program's side is closed.
  bool pump(std::chrono::milliseconds wait);
  bool read_output();
  void take_requests(std::string_view bytes);
  void send_due_answers();
  bool write_some(std::string_view& bytes);
  // The program's read calls so far, and whether it sleeps now.
  long read_calls() const;
  bool sleeping() const;

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  AnswerPolicy policy_;
  size_t lost_ = static_cast<size_t>(-1);
  size_t requests_ = 0;
  size_t answers_sent_ = 0;
  std::string output_;
  std::string request_tail_;
  // Answers in line, in the order of their requests. The rest of a split
  // answer holds back what is typed after it: the terminal sent it whole,
  // and the link delivers in order.
  struct Answer {
    Clock::time_point due;
    std::string bytes;
    bool holds_keys = false;
  };
  std::deque<Answer> answers_;
};

}  // namespace testing_support
