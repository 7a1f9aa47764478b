// SPDX-License-Identifier: MIT
// The program on a pseudo-terminal whose reader never answers a cursor-
// position request: it asks once and draws every frame without waiting;
// and on one whose reader answers every request, no answer is ever typed.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "support/answering_terminal.h"
#include "support/temp_dir.h"

namespace {

constexpr std::string_view kRequest = "\x1b[6n";

size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  // The search resumes past each match, so matches never overlap. An empty what would never move
  // on, so callers must pass some text.
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The printable characters of the output, escape sequences left out.
std::string Visible(std::string_view output) {
  std::string text;
  for (size_t i = 0; i < output.size(); ++i) {
    const auto c = static_cast<unsigned char>(output[i]);
    if (c == 0x1B && i + 1 < output.size() && output[i + 1] == '[') {
      // Skips "[" first, since it lies in the range of final bytes itself, then stops on the final
      // byte: "\x1b[25;1R" ends at R and leaves nothing. A sequence cut off at the end of the
      // output is dropped, and read whole once the rest has arrived.
      for (i += 2; i < output.size() && !(output[i] >= 0x40 && output[i] <= 0x7E); ++i) {
      }
      continue;
    }
    // Spaces go too, so texts to search for are written without them, as in "companionutility".
    if (c >= 0x21 && c < 0x7F) text.push_back(static_cast<char>(c));
  }
  return text;
}

class PtyRun {
 public:
  explicit PtyRun(const std::filesystem::path& folder, bool answers) : answers_(answers) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    // The child gets the terminal's other end as its standard streams, already sized, so the
    // program finds 80 x 25 from the start.
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      // _exit keeps the forked copy of the test process from running its exit handlers.
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::execl(QUILLMOOR_BINARY, QUILLMOOR_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~PtyRun() {
    // wait_for_end sets pid_ to -1, so a child already reaped is not signalled again.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  bool started() const { return pid_ > 0; }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  // Reads until the visible output holds text; false when it does not
  // within a generous time (the machine may be loaded).
  bool read_until_shown(std::string_view text) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Looks through everything written since the start, not just what the screen shows now.
    while (Visible(output).find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up || !read_some()) return false;
    }
    return true;
  }

  // Reads until the program ends; its exit status.
  int wait_for_end() {
    // Reading on keeps the program from blocking on a full terminal buffer. There is no time limit
    // here: a quiet second counts as success in read_some.
    while (read_some()) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // -1 stands for a death by signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string output;

 private:
  bool read_some() {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 1000) < 0) return false;
    // A timeout is no failure; the caller decides whether to go on. A hang-up still goes to read,
    // which fetches what is left or fails.
    if (!(p.revents & (POLLIN | POLLHUP))) return true;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    // Counting over the whole output finds a request split between two reads: "\x1b[6" and then
    // "n" raise the count by one, and one answer is sent.
    const size_t before = Count(output, kRequest);
    output.append(buffer, static_cast<size_t>(n));
    if (answers_)
      for (size_t k = before; k < Count(output, kRequest); ++k) send("\x1b[25;1R");
    return true;
  }

  bool answers_;
  int master_ = -1;
  pid_t pid_ = -1;
};

TEST(PositionRequests, ATerminalThatNeverAnswersIsAskedOnceAndStillShowsEveryWindow) {
  const testing_support::TempDir folder;
  PtyRun run(folder.path(), false);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.read_until_shown("companionutility")) << Visible(run.output);
  run.send("\r");
  ASSERT_TRUE(run.read_until_shown("Directories:")) << Visible(run.output);
  run.send("*.*");
  ASSERT_TRUE(run.read_until_shown("*.*")) << "typing shows";
  run.send("\x03");
  EXPECT_EQ(run.wait_for_end(), 130);
  EXPECT_EQ(Count(run.output, kRequest), 1u) << "asked once, never again";
}

// The terminal's answers come only when the test lets them go, each after
// the request is seen and before the next key: however loaded the machine,
// the program knows the terminal answers before it handles a key, asks
// after every frame, and types no answer.
TEST(PositionRequests, AnswersAreNeverTyped) {
  const testing_support::TempDir folder;
  testing_support::AnsweringTerminal run({QUILLMOOR_BINARY}, folder.path(), testing_support::AnswerPolicy::Held());
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for_text("companionutility")) << run.visible();
  const auto answer_then_send = [&](size_t requests, std::string_view keys) {
    EXPECT_TRUE(run.wait_for([&] { return run.requests() >= requests; })) << "request " << requests;
    run.release_answers();
    return run.send(keys);
  };
  ASSERT_TRUE(answer_then_send(1, "\r"));
  ASSERT_TRUE(run.wait_for_text("Directories:"));
  for (const auto& [request, letter] : {std::pair<size_t, char>{2, 'a'}, std::pair<size_t, char>{3, 'b'}}) {
    const size_t from = run.output().size();
    ASSERT_TRUE(answer_then_send(request, std::string(1, letter)));
    ASSERT_TRUE(run.wait_for_text(std::string(1, letter), from)) << letter << " is drawn";
  }
  ASSERT_TRUE(answer_then_send(4, "\x03"));
  EXPECT_EQ(run.wait_for_exit(), 130);
  EXPECT_GE(run.requests(), 4u) << "a request after every frame";
  EXPECT_EQ(run.visible().find("24;1R"), std::string::npos);
  EXPECT_EQ(run.visible().find("1R"), std::string::npos) << "no answer reached a text box";
}

}  // namespace
