// SPDX-License-Identifier: MIT
#pragma once
// The real terminal, on ncursesw: the 80 x 25 desktop centred in the
// terminal window, the DOS palette on the terminal's colours, CP437 glyphs,
// keys, mouse and bracketed paste in, and the terminal put back as it was
// on every way out, signals included.
#include <memory>
#include <string>
#include <vector>

#include "toolkit/terminal/terminal.h"

namespace tk {

class CursesTerminal final : public Terminal {
 public:
  // Starts curses on standard input and output. Throws std::runtime_error
  // when they are not a terminal, or the terminal type is unknown.
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  InputEvent next_event(int timeout_ms) override;
  bool input_waiting() override;
  void present(const Screen& screen) override;
  bool frame_due() const override;
  void beep() override;
  void report(const std::vector<std::string>& lines, bool wait_for_key) override;
  bool interactive() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tk
