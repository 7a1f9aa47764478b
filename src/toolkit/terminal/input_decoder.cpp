#include "toolkit/terminal/input_decoder.h"

#include <cwchar>
#include <optional>
#include <utility>

#include "toolkit/codepage437.h"

namespace tk {

namespace {

constexpr char kEsc = '\x1B';
constexpr std::string_view kPasteStart = "[200~";
constexpr std::string_view kPasteEnd = "\x1B[201~";
// Pasted text is passed on in batches of at most this many bytes, so that
// a paste whose end marker never comes cannot grow without bound.
constexpr size_t kPasteBatch = 64 * 1024;
// No sequence the toolkit decodes is longer; a longer one is dropped.
constexpr size_t kLongestSequence = 32;
// Decoded bytes are dropped from the buffer's front once this many gather.
constexpr size_t kCompactAt = 4096;

constexpr size_t kIncomplete = 0;
constexpr size_t kMalformed = std::string_view::npos;

// The length of the CSI sequence at the front of rest (ESC, '[',
// parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, a final byte
// 0x40-0x7E), kIncomplete when rest ends first, kMalformed when another
// byte comes before the final one or it is too long.
size_t CsiLength(std::string_view rest) {
  for (size_t i = 2; i < rest.size(); ++i) {
    const auto b = static_cast<unsigned char>(rest[i]);
    if (b >= 0x40 && b <= 0x7E) return i + 1;
    if (b < 0x20 || b > 0x3F || i + 1 >= kLongestSequence) return kMalformed;
  }
  return kIncomplete;
}

constexpr size_t kInvalid = static_cast<size_t>(-1);
constexpr size_t kCutOff = static_cast<size_t>(-2);

// The character a multibyte sequence of the locale spells at the front of
// rest: its length, or kInvalid when rest does not start with a valid
// character, kCutOff when rest ends inside one.
size_t NextCharacter(std::string_view rest, char32_t& ch) {
  const auto first = static_cast<unsigned char>(rest.front());
  if (first < 0x80) {
    ch = first;
    return 1;
  }
  std::mbstate_t state{};
  wchar_t wide = 0;
  const size_t length = std::mbrtowc(&wide, rest.data(), rest.size(), &state);
  if (length == 0) return kInvalid;
  ch = static_cast<char32_t>(wide);
  return length;
}

// The character at the front of rest as a CP437 byte: used is how many
// bytes it takes (kIncomplete while more of it may come; a character cut off
// for good takes the rest, an invalid byte itself alone), and byte is empty
// for a character that is invalid in the locale or has no CP437 byte.
struct Cp437Character {
  size_t used = kIncomplete;
  std::optional<uint8_t> byte;
};

Cp437Character NextCp437Character(std::string_view rest, bool final) {
  char32_t ch = 0;
  const size_t length = NextCharacter(rest, ch);
  if (length == kCutOff) return {final ? rest.size() : kIncomplete, std::nullopt};
  if (length == kInvalid) return {1, std::nullopt};
  return {length, UnicodeToCp437(ch)};
}

// "[row;colR", the answer to a cursor-position request, for a row below the
// first: "[1;mR" is F3 with the modifier m (xterm's Shift+F3 is "[1;2R"),
// so the terminal asks only while its cursor stands below the top row.
std::optional<InputEvent> CursorReportOf(std::string_view sequence) {
  if (sequence.size() < 5 || sequence.back() != 'R') return std::nullopt;
  int numbers[2] = {0, 0};
  size_t field = 0;
  for (const char c : sequence.substr(1, sequence.size() - 2)) {
    if (c == ';' && field == 0) {
      field = 1;
    } else if (c >= '0' && c <= '9' && numbers[field] < 100000) {
      numbers[field] = numbers[field] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (field != 1 || numbers[0] < 2 || numbers[1] < 1) return std::nullopt;
  InputEvent e;
  e.type = InputEvent::Type::CursorReport;
  e.row = numbers[0];
  e.col = numbers[1];
  return e;
}

InputEvent OfType(InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  return e;
}

}  // namespace

InputDecoder::InputDecoder(const std::vector<KeySequence>& sequences) {
  for (const KeySequence& s : sequences)
    if (s.bytes.size() >= 2 && s.bytes.front() == kEsc) sequences_.push_back(s);
}

void InputDecoder::feed(std::string_view bytes, int64_t now_ms) {
  now_ms_ = now_ms;
  buffer_.append(bytes);
  run(false);
}

void InputDecoder::flush(int64_t now_ms) {
  now_ms_ = now_ms;
  run(true);
}

InputEvent InputDecoder::take() {
  InputEvent e = std::move(events_.front());
  events_.pop_front();
  return e;
}

void InputDecoder::run(bool final) {
  while (start_ < buffer_.size()) {
    const std::string_view rest = std::string_view(buffer_).substr(start_);
    const size_t used = pasting_ ? decode_pasted(rest, final) : decode(rest, final);
    if (used == kIncomplete) break;
    start_ += used;
  }
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ >= kCompactAt) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  if (final) end_paste_batch();
}

void InputDecoder::push(InputEvent event) {
  event.time_ms = now_ms_;
  events_.push_back(std::move(event));
}

void InputDecoder::push_key(const KeyPress& press) {
  InputEvent e;
  e.type = InputEvent::Type::Key;
  e.key = press.key;
  e.alt = press.alt;
  e.ctrl = press.ctrl;
  push(std::move(e));
}

void InputDecoder::push_mouse(MouseAction action, int col, int row) {
  InputEvent e;
  e.type = InputEvent::Type::Mouse;
  e.action = action;
  e.col = col;
  e.row = row;
  push(std::move(e));
}

size_t InputDecoder::decode(std::string_view rest, bool final) {
  if (rest.front() == kEsc) return decode_escape(rest, final);
  return decode_character(rest, final, false);
}

// ESC starts a key sequence, a mouse report or a paste marker; before
// anything else it is Alt held with that key; alone it is the Esc key.
size_t InputDecoder::decode_escape(std::string_view rest, bool final) {
  if (rest.size() == 1) {
    if (!final) return kIncomplete;
    push_key(KeyPress{Key::Escape});
    return 1;
  }
  const char second = rest[1];
  if (second == '[' && rest.size() >= 3 && rest[2] == 'M') return decode_x10_mouse(rest, final);
  if (second == '[' && rest.size() >= 3 && rest[2] == '<') return decode_sgr_mouse(rest, final);

  bool waiting = false;
  KeyPress named;
  const size_t named_length = named_sequence(rest, waiting, named);
  if (waiting && !final) return kIncomplete;
  if (named_length > 0) {
    push_key(named);
    return named_length;
  }

  const auto alt_with = [this](char c) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.key = Key::Char;
    e.ch = static_cast<uint8_t>(c);
    e.alt = true;
    push(std::move(e));
    return size_t{2};
  };
  if (second == '[') {
    const size_t length = CsiLength(rest);
    if (length == kIncomplete) {
      if (!final) return kIncomplete;
      if (rest.size() == 2) return alt_with('[');
      return rest.size();  // a sequence cut off for good: dropped
    }
    if (length == kMalformed) return alt_with('[');
    const std::string_view sequence = rest.substr(1, length - 1);
    if (sequence == kPasteStart) {
      pasting_ = true;
    } else if (const auto report = CursorReportOf(sequence)) {
      push(*report);
    } else if (const auto press = DecodeEscapeSequence(sequence)) {
      push_key(*press);
    }
    return length;
  }
  if (second == 'O') {
    if (rest.size() < 3) return final ? alt_with('O') : kIncomplete;
    const auto third = static_cast<unsigned char>(rest[2]);
    if (third < 0x40 || third > 0x7E) return alt_with('O');
    if (const auto press = DecodeEscapeSequence(rest.substr(1, 2))) push_key(*press);
    return 3;
  }
  if (second == kEsc) {
    push_key(KeyPress{Key::Escape});
    return 1;
  }
  const size_t used = decode_character(rest.substr(1), final, true);
  return used == kIncomplete ? kIncomplete : used + 1;
}

size_t InputDecoder::named_sequence(std::string_view rest, bool& waiting, KeyPress& press) const {
  size_t longest = 0;
  for (const KeySequence& s : sequences_) {
    if (rest.starts_with(s.bytes)) {
      if (s.bytes.size() > longest) {
        longest = s.bytes.size();
        press = s.press;
      }
    } else if (rest.size() < s.bytes.size() && std::string_view(s.bytes).starts_with(rest)) {
      waiting = true;
    }
  }
  return longest;
}

// One character or control key; alt when an ESC came just before it.
size_t InputDecoder::decode_character(std::string_view rest, bool final, bool alt) {
  const auto first = static_cast<unsigned char>(rest.front());
  if (first < 0x20 || first == 0x7F) {
    KeyPress press;
    switch (first) {
      case 0x03:
        push(OfType(InputEvent::Type::Interrupt));
        return 1;
      case '\r':
      case '\n': press.key = Key::Enter; break;
      case '\t': press.key = Key::Tab; break;
      case 0x7F:
      case '\b': press.key = Key::Backspace; break;
      case 0x00: return 1;  // Ctrl+Space: no key of the toolkit
      default: {
        // Ctrl+letter, and Ctrl with \ ] ^ _: the control code itself.
        InputEvent e;
        e.type = InputEvent::Type::Key;
        e.key = Key::Char;
        e.ch = first;
        e.ctrl = true;
        e.alt = alt;
        push(std::move(e));
        return 1;
      }
    }
    press.alt = alt;
    push_key(press);
    return 1;
  }
  const Cp437Character character = NextCp437Character(rest, final);
  if (character.used == kIncomplete) return kIncomplete;
  if (!character.byte) {
    push(OfType(InputEvent::Type::Refused));
    return character.used;
  }
  InputEvent e;
  e.type = InputEvent::Type::Key;
  e.key = Key::Char;
  e.ch = *character.byte;
  e.alt = alt;
  e.from_escape = alt;
  push(std::move(e));
  return character.used;
}

// ESC [ M and three bytes: button, column and row, each plus 32, cells
// counted from 1. The button's low bits are 3 for a release of any button;
// 64 marks the wheel, 32 motion; 4, 8 and 16 are Shift, Meta and Ctrl.
size_t InputDecoder::decode_x10_mouse(std::string_view rest, bool final) {
  constexpr size_t kLength = 6;
  if (rest.size() < kLength) return final ? rest.size() : kIncomplete;
  const int button = static_cast<unsigned char>(rest[3]) - 32;
  const int col = static_cast<unsigned char>(rest[4]) - 33;
  const int row = static_cast<unsigned char>(rest[5]) - 33;
  if (button < 0 || col < 0 || row < 0 || (button & 32) != 0) return kLength;
  const int code = button & ~(4 | 8 | 16);
  if (code == 64 || code == 65) {
    push_mouse(code == 64 ? MouseAction::WheelUp : MouseAction::WheelDown, col, row);
  } else if (code == 0) {
    left_down_ = true;
    push_mouse(MouseAction::Press, col, row);
  } else if (code == 3 && left_down_) {
    left_down_ = false;
    push_mouse(MouseAction::Release, col, row);
  }
  return kLength;
}

// ESC [ < button ; column ; row, then M for a press or m for a release;
// the numbers in decimal, cells counted from 1.
size_t InputDecoder::decode_sgr_mouse(std::string_view rest, bool final) {
  int numbers[3] = {0, 0, 0};
  size_t field = 0;
  for (size_t i = 3; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == 'M' || c == 'm') {
      if (field != 2) return i + 1;
      const int code = numbers[0] & ~(4 | 8 | 16);
      const int col = numbers[1] - 1;
      const int row = numbers[2] - 1;
      if (col < 0 || row < 0) return i + 1;
      if (c == 'M' && (code == 64 || code == 65))
        push_mouse(code == 64 ? MouseAction::WheelUp : MouseAction::WheelDown, col, row);
      else if (code == 0)
        push_mouse(c == 'M' ? MouseAction::Press : MouseAction::Release, col, row);
      return i + 1;
    }
    if (c == ';' && field < 2) {
      ++field;
    } else if (c >= '0' && c <= '9' && numbers[field] < 100000) {
      numbers[field] = numbers[field] * 10 + (c - '0');
    } else {
      // Not a report: the whole sequence is dropped, as far as it goes.
      const size_t length = CsiLength(rest);
      if (length == kIncomplete) return final ? rest.size() : kIncomplete;
      return length == kMalformed ? i : length;
    }
    if (i + 1 >= kLongestSequence) return i + 1;
  }
  return final ? rest.size() : kIncomplete;
}

// Inside a paste: characters gather into one batch; line breaks, other
// controls and escape sequences are dropped, up to the end marker.
size_t InputDecoder::decode_pasted(std::string_view rest, bool final) {
  const auto first = static_cast<unsigned char>(rest.front());
  if (first == kEsc) {
    if (rest.starts_with(kPasteEnd)) {
      pasting_ = false;
      end_paste_batch();
      return kPasteEnd.size();
    }
    if (!final && kPasteEnd.starts_with(rest)) return kIncomplete;
    if (rest.size() >= 2 && rest[1] == '[') {
      const size_t length = CsiLength(rest);
      if (length == kIncomplete) return final ? rest.size() : kIncomplete;
      if (length != kMalformed) return length;
    }
    return 1;
  }
  if (first < 0x20 || first == 0x7F) return 1;
  const Cp437Character character = NextCp437Character(rest, final);
  if (character.used == kIncomplete) return kIncomplete;
  if (character.byte) paste_ += static_cast<char>(*character.byte);
  else paste_refused_ = true;
  if (paste_.size() >= kPasteBatch) end_paste_batch();
  return character.used;
}

void InputDecoder::end_paste_batch() {
  if (!paste_.empty()) {
    InputEvent e;
    e.type = InputEvent::Type::Paste;
    e.text = std::move(paste_);
    paste_.clear();
    push(std::move(e));
  }
  if (paste_refused_) {
    paste_refused_ = false;
    push(OfType(InputEvent::Type::Refused));
  }
}

}  // namespace tk
