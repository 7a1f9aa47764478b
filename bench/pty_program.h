// SPDX-License-Identifier: MIT
#pragma once
// A program run on a pseudo-terminal of 80 x 25 cells (TERM=xterm-256color,
// a UTF-8 locale), as a user's terminal would run it: bytes typed in, its
// output read back with the time each piece arrived.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

class PtyProgram {
 public:
  // Starts argv[0] with these arguments in folder; throws std::runtime_error
  // when the terminal or the process cannot be made.
  PtyProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
             const std::vector<std::pair<std::string, std::string>>& environment = {});
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Types bytes; returns the time just before the write that handed the
  // last of them to the terminal. The program cannot answer before then,
  // however late this process runs again after the write (on a busy
  // machine it may run only once the answer is there).
  Clock::time_point send(std::string_view bytes);

  // Reads the output until done(output since this call) holds and then no
  // byte comes for quiet: the program has drawn what the step asked for and
  // waits. Returns the time from since to the last byte read, in
  // milliseconds. Throws std::runtime_error, naming what, when the step is not
  // done within timeout or the program ends first.
  double await(Clock::time_point since, const std::function<bool(std::string_view)>& done, const char* what,
               std::chrono::milliseconds quiet = std::chrono::milliseconds(60),
               std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));
  // Reads until some output has come and then the output goes quiet; the
  // time is not wanted.
  void settle(const char* what);
  // Reads until the output goes quiet, for input that may not be answered.
  void drain(const char* what);

  // Waits for the program to end; its exit status (or -1 when it did not exit
  // normally) and its peak resident set in kilobytes.
  struct Ending {
    int status = -1;
    long peak_rss_kb = 0;
  };
  Ending wait_for_end();

  // Whether position requests are answered, as a terminal does (the
  // default); and how many came so far.
  void set_answers(bool answers) { answers_ = answers; }
  int requests() const { return requests_; }
  // A slow link: the output is taken at most this many bytes a second, in
  // pieces of a hundredth of a second's worth; 0, the default, takes it as
  // fast as it comes.
  void set_link_rate(int bytes_per_second) { link_rate_ = bytes_per_second; }
  // A link with this round trip: the answer to a position request reaches
  // the program a whole round trip after the request left it. (The one-way
  // delay of the output and of the keys is the same for every program, so
  // the rows add it rather than model it.) 0, the default, answers at once.
  void set_round_trip(std::chrono::milliseconds round_trip) { round_trip_ = round_trip; }
  // The resident set now, in kilobytes.
  long rss_kb() const;
  // Every byte of output read so far, and its count.
  const std::string& output() const { return output_; }
  size_t bytes_read() const { return bytes_read_; }
  // When the last byte read has gone through the slow link.
  Clock::time_point link_done() const { return link_free_at_; }
  // Reads whatever comes until then, answering as a terminal does.
  void read_until(Clock::time_point until);

 private:
  void answer_position_requests(std::string_view bytes);
  void send_due_answers();
  // Reads what is there within wait; false when nothing came.
  bool read_some(std::chrono::milliseconds wait, std::string& into, Clock::time_point& last);
  int master_ = -1;
  pid_t pid_ = -1;
  bool answers_ = true;
  std::chrono::milliseconds round_trip_{0};
  std::vector<Clock::time_point> answers_due_;  // in the order of the requests
  int link_rate_ = 0;
  Clock::time_point link_free_at_{};
  size_t bytes_read_ = 0;
  std::string output_;
  int requests_ = 0;
  std::string request_tail_;  // the end of the last read, a request's start perhaps
};

// The output with the escape sequences and blanks taken out, so that a text
// drawn across cursor moves and colour changes can still be found.
std::string VisibleText(std::string_view output);

// True when the visible text of the output's last 64 KiB holds text (blanks
// in it are ignored).
bool Shows(std::string_view output, std::string_view text);

}  // namespace bench
