// SPDX-License-Identifier: MIT
#include "toolkit/terminal/scripted_terminal.h"

#include "toolkit/text/codepage437.h"
#include "toolkit/text/utf8.h"

namespace tk {

// Turns a script of calls into input events with simulated times, and keeps what the program shows
// for later checks. The input methods build events and hand them to push, which stamps them from
// clock_ms_ and queues them; next_event takes them from the front, so no real time passes. In the
// other direction, present stores a copy of each screen, and text and shows read the last one
// back. Scripts and checks use UTF-8, while events and cells hold CP437 bytes, so text is
// converted on the way in and out.
std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (char b : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(b)));
  return out;
}

ScriptedTerminal& ScriptedTerminal::push(InputEvent event, int64_t gap_ms) {
  // A gap set by after() wins even over an explicit gap_ms and serves one event only:
  // after(5).click() puts the press 5 ms on, the release still 20 ms later. Since -1 means unset,
  // after(0) is a real gap.
  clock_ms_ += next_gap_ms_ >= 0 ? next_gap_ms_ : gap_ms;
  next_gap_ms_ = -1;
  event.time_ms = clock_ms_;
  queue_.push_back(event);
  return *this;
}

ScriptedTerminal& ScriptedTerminal::key(Key key, bool alt) {
  InputEvent e;
  e.type = InputEvent::Type::Key;
  e.key = key;
  e.alt = alt;
  return push(e);
}

ScriptedTerminal& ScriptedTerminal::alt(char letter) {
  InputEvent e = CharacterKey(static_cast<uint8_t>(letter));
  e.alt = true;
  return push(e);
}

ScriptedTerminal& ScriptedTerminal::ctrl(char letter) {
  // The mask drops the case bit: 'a' (0x61) and 'A' (0x41) both give 1, and 'z' gives 0x1A, which
  // next_event counts as a stop.
  InputEvent e = CharacterKey(static_cast<uint8_t>(letter & 0x1F));
  e.ctrl = true;
  return push(e);
}

ScriptedTerminal& ScriptedTerminal::escape_with(char letter) {
  InputEvent e = CharacterKey(static_cast<uint8_t>(letter));
  e.alt = true;
  return push(std::move(e));
}

ScriptedTerminal& ScriptedTerminal::type(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextUtf8(utf8, i);
    InputEvent e;
    // Control characters have no byte here either, so a line break in the text becomes a refused
    // key, not Key::Enter.
    if (const auto byte = UnicodeToCp437(c))
      e = CharacterKey(*byte);
    else
      e.type = InputEvent::Type::Refused;
    push(e, 50);
  }
  return *this;
}

ScriptedTerminal& ScriptedTerminal::mouse(MouseAction action, int col, int row, int64_t gap_ms) {
  InputEvent e;
  e.type = InputEvent::Type::Mouse;
  e.action = action;
  e.col = col;
  e.row = row;
  return push(e, gap_ms);
}

ScriptedTerminal& ScriptedTerminal::press(int col, int row) { return mouse(MouseAction::Press, col, row, 1000); }

ScriptedTerminal& ScriptedTerminal::release(int col, int row) { return mouse(MouseAction::Release, col, row, 20); }

ScriptedTerminal& ScriptedTerminal::click(int col, int row) { return press(col, row).release(col, row); }

// The second press comes well within the double-click time.
ScriptedTerminal& ScriptedTerminal::double_click(int col, int row) {
  // From the first press the times run 0, 20, 120 and 140 ms.
  return click(col, row).mouse(MouseAction::Press, col, row, 100).release(col, row);
}

ScriptedTerminal& ScriptedTerminal::wheel(int col, int row, bool up) {
  return mouse(up ? MouseAction::WheelUp : MouseAction::WheelDown, col, row, 1000);
}

ScriptedTerminal& ScriptedTerminal::paste(std::string_view utf8) {
  InputEvent e;
  e.type = InputEvent::Type::Paste;
  bool refused = false;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextUtf8(utf8, i);
    if (c < 0x20 || c == 0x7F) continue;
    if (const auto byte = UnicodeToCp437(c)) e.text += static_cast<char>(*byte);
    else refused = true;
  }
  push(e, 50);
  if (refused) {
    InputEvent r;
    r.type = InputEvent::Type::Refused;
    // One refused key stands for all the characters left out, at the same time as the paste.
    push(r, 0);
  }
  return *this;
}

ScriptedTerminal& ScriptedTerminal::interrupt() {
  InputEvent e;
  e.type = InputEvent::Type::Interrupt;
  return push(e);
}

ScriptedTerminal& ScriptedTerminal::resize() {
  InputEvent e;
  e.type = InputEvent::Type::Resize;
  return push(e);
}

InputEvent ScriptedTerminal::next_event(int timeout_ms) {
  // A wait with a time-out ends when the script has nothing more; the
  // program looks again without one.
  if (queue_.empty() && timeout_ms >= 0) {
    InputEvent timeout;
    // clock_ms_ itself stays put, so time-outs never shift the times of later scripted events.
    timeout.time_ms = clock_ms_ + timeout_ms;
    return timeout;
  }
  for (;;) {
    // Checked again on every pass, since a swallowed Ctrl+Z may have been the last event.
    if (queue_.empty() && on_end_) on_end_(*this);
    if (queue_.empty()) throw ScriptExhausted{};
    InputEvent e = queue_.front();
    queue_.pop_front();
    // Ctrl+Z is the terminal's own, as it is the real one's: the program
    // stops and goes on; the windows never see the key.
    if (e.type == InputEvent::Type::Key && e.key == Key::Char && e.ctrl && e.ch == 0x1A) {
      ++stops_;
      continue;
    }
    return e;
  }
}

void ScriptedTerminal::present(const Screen& screen) { screens_.push_back(screen); }

// The reference points into screens_, so it may not outlive the next present, which can move the
// stored screens.
const Screen& ScriptedTerminal::screen() const {
  static const Screen blank{};
  return screens_.empty() ? blank : screens_.back();
}

void ScriptedTerminal::report(const std::vector<std::string>& lines, bool wait_for_key) {
  report_ = lines;
  report_waited_ = wait_for_key;
}

std::string ScriptedTerminal::text(int col, int row, int width) const {
  std::string bytes;
  for (int i = 0; i < width; ++i) bytes += static_cast<char>(screen().at(col + i, row).ch);
  return Cp437ToUtf8(bytes);
}

bool ScriptedTerminal::shows(std::string_view utf8) const {
  // Rows are searched one at a time, so text that runs on into the next row is not found.
  for (int row = 0; row < Screen::kRows; ++row)
    if (row_text(row).find(utf8) != std::string::npos) return true;
  return false;
}

}  // namespace tk
