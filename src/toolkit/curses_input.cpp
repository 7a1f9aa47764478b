// Decoding input: keys, escape sequences, mouse reports and bracketed paste.
#define NCURSES_WIDECHAR 1

#include <curses.h>

#include <cerrno>
#include <optional>
#include <string>

#include "toolkit/codepage437.h"
#include "toolkit/curses_state.h"

namespace tk {

namespace {

InputEvent KeyEvent(const KeyPress& press) {
  InputEvent e;
  e.type = InputEvent::Type::Key;
  e.key = press.key;
  e.alt = press.alt;
  e.ctrl = press.ctrl;
  e.time_ms = NowMs();
  return e;
}

// A typed character: its CP437 byte, or refused when CP437 has none.
InputEvent TypedCharacter(int code) {
  const auto byte = UnicodeToCp437(static_cast<char32_t>(code));
  if (!byte) return EventOfType(InputEvent::Type::Refused);
  InputEvent e = KeyEvent(KeyPress{Key::Char});
  e.ch = *byte;
  return e;
}

bool IsControlCharacter(int code) { return code < 0x20 || code == 0x7F; }

}  // namespace

InputEvent EventOfType(InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  e.time_ms = NowMs();
  return e;
}

RawInput CursesTerminal::State::read(int timeout_ms) {
  if (pending) {
    const RawInput in = *pending;
    pending.reset();
    return in;
  }
  wtimeout(stdscr, timeout_ms);
  wint_t code = 0;
  errno = 0;
  const int result = wget_wch(stdscr, &code);
  if (result == KEY_CODE_YES) return RawInput{RawInput::Kind::FunctionKey, static_cast<int>(code)};
  if (result == OK) return RawInput{RawInput::Kind::Character, static_cast<int>(code)};
  // A read that was to wait for input and came back empty-handed, other
  // than for a signal, means there will be no more input.
  if (timeout_ms < 0 && errno != EINTR) return RawInput{RawInput::Kind::Closed};
  return RawInput{};
}

std::optional<InputEvent> CursesTerminal::State::translate(const RawInput& in) {
  if (in.kind == RawInput::Kind::FunctionKey) return translate_function_key(in.code);
  return translate_character(in.code);
}

std::optional<InputEvent> CursesTerminal::State::translate_function_key(int code) {
  if (code == KEY_RESIZE) {
    draw();
    return EventOfType(InputEvent::Type::Resize);
  }
  if (code == KEY_MOUSE) return mouse();
  if (pasting) return std::nullopt;
  if (const auto press = keys.lookup(code, true)) return KeyEvent(*press);
  return std::nullopt;
}

std::optional<InputEvent> CursesTerminal::State::translate_character(int code) {
  // An escape sequence inside a paste is dropped, but for the marker that
  // ends the paste.
  if (code == 0x1B) {
    const bool in_paste = pasting;
    auto event = after_escape();
    return in_paste ? std::nullopt : event;
  }
  // Pasted text is typed text; its line breaks and other controls go.
  if (pasting) {
    if (IsControlCharacter(code)) return std::nullopt;
    return TypedCharacter(code);
  }
  if (code == 0x03) return EventOfType(InputEvent::Type::Interrupt);
  if (const auto press = keys.lookup(code, false)) return KeyEvent(*press);
  if (IsControlCharacter(code)) return std::nullopt;
  return TypedCharacter(code);
}

// Alt held sends ESC before the key. Curses has already waited the escape
// delay for a key sequence, so whatever belongs to the ESC is there now.
std::optional<InputEvent> CursesTerminal::State::after_escape() {
  const RawInput next = read(0);
  const InputEvent escape = KeyEvent(KeyPress{Key::Escape});
  if (next.kind == RawInput::Kind::Nothing) return escape;
  const bool function_key = next.kind == RawInput::Kind::FunctionKey;
  if (!function_key && (next.code == '[' || next.code == 'O')) return escape_sequence(static_cast<char>(next.code));
  if (function_key && (next.code == KEY_RESIZE || next.code == KEY_MOUSE)) {
    pending = next;
    return escape;
  }
  if (const auto press = keys.lookup(next.code, function_key)) {
    if (press->key == Key::Escape) {
      pending = next;
      return escape;
    }
    InputEvent e = KeyEvent(*press);
    e.alt = true;
    return e;
  }
  if (function_key || IsControlCharacter(next.code)) {
    pending = next;
    return escape;
  }
  InputEvent e = TypedCharacter(next.code);
  e.alt = true;
  return e;
}

// ESC [ or ESC O that curses did not know as a key: the rest of a CSI
// sequence (parameters up to a final byte in @ .. ~) or the one letter of
// an SS3 sequence, decoded here; what is not a key is dropped. Nothing
// after the introducer: it was Alt with '[' or 'O'.
std::optional<InputEvent> CursesTerminal::State::escape_sequence(char introducer) {
  constexpr size_t kLongest = 16;
  std::string sequence(1, introducer);
  while (sequence.size() < kLongest) {
    const RawInput more = read(0);
    if (more.kind != RawInput::Kind::Character || more.code < 0x20 || more.code > 0x7E) {
      if (more.kind != RawInput::Kind::Nothing) pending = more;
      break;
    }
    sequence += static_cast<char>(more.code);
    if (introducer == 'O' || (more.code >= '@' && more.code <= '~')) break;
  }
  if (sequence.size() == 1) {
    InputEvent e = TypedCharacter(introducer);
    e.alt = true;
    return e;
  }
  // Bracketed paste: what comes between the two markers is typed text.
  if (sequence == "[200~" || sequence == "[201~") {
    pasting = sequence == "[200~";
    return std::nullopt;
  }
  if (const auto press = DecodeEscapeSequence(sequence)) return KeyEvent(*press);
  return std::nullopt;
}

std::optional<InputEvent> CursesTerminal::State::mouse() {
  MEVENT report{};
  if (getmouse(&report) != OK) return std::nullopt;
  if (too_small()) return std::nullopt;
  InputEvent e = EventOfType(InputEvent::Type::Mouse);
  if (report.bstate & BUTTON1_PRESSED) {
    e.action = MouseAction::Press;
  } else if (report.bstate & BUTTON1_RELEASED) {
    e.action = MouseAction::Release;
  } else if (report.bstate & BUTTON4_PRESSED) {
    e.action = MouseAction::WheelUp;
  } else if (report.bstate & BUTTON5_PRESSED) {
    e.action = MouseAction::WheelDown;
  } else {
    return std::nullopt;
  }
  e.col = report.x - origin_col;
  e.row = report.y - origin_row;
  return e;
}

InputEvent CursesTerminal::next_event(int timeout_ms) {
  state_->present_pending();
  const int64_t deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
  for (;;) {
    const int wait = deadline < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
    const RawInput in = state_->read(wait);
    if (in.kind == RawInput::Kind::Closed) return EventOfType(InputEvent::Type::Interrupt);
    if (in.kind == RawInput::Kind::Nothing) {
      if (wait >= 0) return EventOfType(InputEvent::Type::Timeout);
      continue;
    }
    auto event = state_->translate(in);
    if (!event) continue;
    // While the terminal is too small the user cannot see the windows, so
    // only a resize or an interrupt gets through.
    if (state_->too_small() && event->type != InputEvent::Type::Resize && event->type != InputEvent::Type::Interrupt) continue;
    return *event;
  }
}

}  // namespace tk
