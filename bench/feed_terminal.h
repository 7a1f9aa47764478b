// SPDX-License-Identifier: MIT
#pragma once
// A headless terminal for timed runs of the editor. Whenever the program
// waits for input and none is queued, a callback queues the next step. Only
// the last presented screen is kept, so a run of many thousand keystrokes
// costs no memory for each one (the scripted terminal keeps every screen).
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/terminal/terminal.h"

namespace bench {

class FeedTerminal final : public tk::Terminal {
 public:
  explicit FeedTerminal(std::function<void(FeedTerminal&)> on_idle) : on_idle_(std::move(on_idle)) {}

  FeedTerminal& key(tk::Key key);
  FeedTerminal& alt(char letter);
  // Printable ASCII, one typed character each.
  FeedTerminal& type(std::string_view ascii);
  FeedTerminal& click(int col, int row);
  // The events a terminal's bytes decode to (a bracketed paste, say).
  FeedTerminal& bytes(std::string_view sent);

  int64_t presented() const { return presented_; }
  int beeps() const { return beeps_; }
  const tk::Screen& screen() const { return screen_; }
  const std::vector<std::string>& report_lines() const { return report_; }

  // Throws std::logic_error when the callback queued nothing.
  tk::InputEvent next_event(int timeout_ms) override;
  void present(const tk::Screen& screen) override;
  void beep() override { ++beeps_; }
  void report(const std::vector<std::string>& lines, bool wait_for_key) override;
  bool interactive() const override { return false; }

 private:
  FeedTerminal& push(tk::InputEvent event);
  std::function<void(FeedTerminal&)> on_idle_;
  std::deque<tk::InputEvent> queue_;
  tk::Screen screen_;
  std::vector<std::string> report_;
  int64_t presented_ = 0;
  int beeps_ = 0;
  int64_t clock_ms_ = 0;
};

}  // namespace bench
