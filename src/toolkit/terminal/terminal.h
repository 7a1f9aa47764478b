// SPDX-License-Identifier: MIT
#pragma once
// toolkit/terminal: the terminal backends (curses and the headless one for
// tests) and the input decoder. May include only the toolkit's screen and
// text/; curses appears only in the curses_* files here.
// The narrow seam between the toolkit and a real or scripted terminal.
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/screen.h"

namespace tk {

enum class Key : uint8_t {
  None,
  Char,  // a typed character: InputEvent::ch holds its CP437 byte, or with
         // ctrl the control code of Ctrl+letter (1 for Ctrl+A)
  Enter,
  Escape,
  Tab,
  BackTab,
  Backspace,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  Up,
  Down,
  Left,
  Right,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

enum class MouseAction : uint8_t { Press, Release, WheelUp, WheelDown };

struct InputEvent {
  enum class Type : uint8_t {
    Key,
    Mouse,
    Resize,     // the terminal changed size: repaint
    Timeout,    // nothing arrived within the time asked for
    Refused,    // a typed character without a CP437 byte: answered with a beep
    Interrupt,  // Ctrl+C, or the end of input: the program ends as after SIGINT
    Leave,      // a key that leaves, pressed while the terminal is too small: a normal end
    Paste,      // pasted text, as one batch: InputEvent::text holds its CP437 bytes
    CursorReport,  // the terminal's answer to a cursor-position request (row, col
                   // 1-based): it has taken every byte sent before the request.
                   // The terminal consumes it; the toolkit never sees one
  };
  Type type = Type::Timeout;
  Key key = Key::None;
  uint8_t ch = 0;       // Key::Char: the CP437 byte
  bool alt = false;     // Alt held (or Esc pressed just before)
  bool ctrl = false;
  MouseAction action = MouseAction::Press;
  int col = 0;          // mouse: desktop cell, 0-based, may lie outside 0..79 / 0..24
  int row = 0;
  int64_t time_ms = 0;  // when the event happened; decides double clicks
  std::string text;     // Paste: the text, without line breaks or other controls
};

// The key event of a character: its CP437 byte, no modifier yet.
inline InputEvent CharacterKey(uint8_t ch) {
  InputEvent e;
  e.type = InputEvent::Type::Key;
  e.key = Key::Char;
  e.ch = ch;
  return e;
}

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Waits up to timeout_ms (-1: forever) for the next event.
  virtual InputEvent next_event(int timeout_ms) = 0;
  // True when input has already arrived that next_event would return at
  // once: the program handles it before it makes a frame. A terminal that
  // shows every frame says false.
  virtual bool input_waiting() { return false; }
  // Shows the desktop.
  virtual void present(const Screen& screen) = 0;
  // False while a frame presented now would only wait for the next display
  // interval: a busy program may skip painting it. A terminal that shows
  // every frame always wants one.
  virtual bool frame_due() const { return true; }
  virtual void beep() = 0;
  // Leaves character mode for good, shows the lines of an error report on the
  // normal screen and, when wait_for_key, waits for one key press.
  virtual void report(const std::vector<std::string>& lines, bool wait_for_key) = 0;
  // True when input comes from a person at a terminal (the report waits then).
  virtual bool interactive() const = 0;
};

}  // namespace tk
