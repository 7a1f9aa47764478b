// SPDX-License-Identifier: MIT
#pragma once
// The headless terminal for tests: a script of keys, typed text and mouse
// clicks at desktop cells goes in; every presented screen, every beep and
// the error report come out.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/terminal/terminal.h"

namespace tk {

// Thrown by next_event when the script is used up and the callback added
// nothing: the test has run out of input before the program ended.
struct ScriptExhausted {};

class ScriptedTerminal final : public Terminal {
 public:
  // Scripted input. Each event happens a second after the one before it,
  // so clicks never pair up into double clicks unless asked for.
  ScriptedTerminal& key(Key key, bool alt = false);
  ScriptedTerminal& alt(char letter);
  // Esc and a character in one go, as a terminal sends Alt+character.
  ScriptedTerminal& escape_with(char letter);
  // UTF-8 text, one Char event per character; a character without a CP437
  // byte becomes a refused key.
  ScriptedTerminal& type(std::string_view utf8);
  // Text pasted in one batch, as the terminal decodes a bracketed paste:
  // controls left out, a refused key after it when a character has no
  // CP437 byte.
  ScriptedTerminal& paste(std::string_view utf8);
  // Ctrl+letter, as its control code.
  ScriptedTerminal& ctrl(char letter);
  ScriptedTerminal& press(int col, int row);
  ScriptedTerminal& release(int col, int row);
  ScriptedTerminal& click(int col, int row);
  ScriptedTerminal& double_click(int col, int row);
  ScriptedTerminal& wheel(int col, int row, bool up);
  ScriptedTerminal& interrupt();
  // The next event comes ms after the one before it, whatever its kind.
  ScriptedTerminal& after(int64_t ms) {
    next_gap_ms_ = ms;
    return *this;
  }
  ScriptedTerminal& resize();
  // Called whenever the program asks for input and none is left; it may add
  // more (after looking at the screen).
  void on_script_end(std::function<void(ScriptedTerminal&)> callback) { on_end_ = std::move(callback); }
  size_t pending() const { return queue_.size(); }

  // What came out.
  const std::vector<Screen>& screens() const { return screens_; }
  const Screen& screen() const;
  int beeps() const { return beeps_; }
  // How often Ctrl+Z stopped the program (and it went on).
  int stops() const { return stops_; }
  const std::vector<std::string>& report_lines() const { return report_; }
  bool report_waited() const { return report_waited_; }
  void set_interactive(bool interactive) { interactive_ = interactive; }
  // While false, the terminal acts as a real one that is still showing the
  // last frame: frame_due says a new one would wait.
  void set_frames_due(bool due) { frames_due_ = due; }
  // While true, the scripted input counts as typed ahead: input_waiting says
  // so while any is left, as a real terminal does for keys already sent.
  void set_typed_ahead(bool typed_ahead) { typed_ahead_ = typed_ahead; }
  // Cells of the last screen as UTF-8 glyphs, for readable assertions.
  std::string text(int col, int row, int width) const;
  std::string row_text(int row) const { return text(0, row, Screen::kCols); }
  // True when the last screen shows the text anywhere.
  bool shows(std::string_view utf8) const;

  InputEvent next_event(int timeout_ms) override;
  void present(const Screen& screen) override;
  bool input_waiting() override { return typed_ahead_ && !queue_.empty(); }
  bool frame_due() const override { return frames_due_; }
  void beep() override { ++beeps_; }
  void report(const std::vector<std::string>& lines, bool wait_for_key) override;
  bool interactive() const override { return interactive_; }

 private:
  ScriptedTerminal& push(InputEvent event, int64_t gap_ms = 1000);
  ScriptedTerminal& mouse(MouseAction action, int col, int row, int64_t gap_ms);
  std::deque<InputEvent> queue_;
  std::function<void(ScriptedTerminal&)> on_end_;
  std::vector<Screen> screens_;
  std::vector<std::string> report_;
  bool report_waited_ = false;
  bool interactive_ = false;
  bool frames_due_ = true;
  bool typed_ahead_ = false;
  int beeps_ = 0;
  int stops_ = 0;
  int64_t clock_ms_ = 0;
  int64_t next_gap_ms_ = -1;  // set by after(): the gap before the next event
};

// UTF-8 of a string of CP437 bytes.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace tk
