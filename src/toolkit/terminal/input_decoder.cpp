// SPDX-License-Identifier: MIT
#include "toolkit/terminal/input_decoder.h"

#include <langinfo.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>
#include <utility>

#include "toolkit/text/codepage437.h"
#include "toolkit/text/utf8.h"

namespace tk {

namespace {

constexpr char kEsc = '\x1B';
constexpr char kBel = '\x07';
constexpr char kCtrlC = '\x03';
constexpr char kCan = '\x18';
constexpr char kSub = '\x1A';
constexpr std::string_view kPasteStart = "[200~";
constexpr std::string_view kPasteEnd = "\x1B[201~";
// Pasted text is passed on in batches of at most this many bytes, so that
// the text held back stays small whatever the paste's length.
constexpr size_t kPasteBatch = 64 * 1024;
// A sequence or string keeps at most this many bytes, ESC included; past
// them it is passed over up to its end without being kept. No sequence the
// toolkit acts on is longer.
constexpr size_t kKeptSequence = 64;
// A paste keeps at most this many bytes of text; the rest of a longer one
// is passed over up to its end marker, the lost-answer limit of silence or
// Ctrl+C, never typed.
constexpr size_t kLongestPaste = 1024 * 1024;
// Decoded bytes are dropped from the buffer's front once this many gather.
constexpr size_t kCompactAt = 4096;

constexpr size_t kIncomplete = 0;

bool IsCsiFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool IsCsiMiddle(unsigned char b) { return b >= 0x20 && b <= 0x3F; }
// The second byte of OSC, DCS, APC, PM and SOS: each opens a string that
// runs to BEL or ESC \.
bool OpensString(char c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }
// The C1 controls U+0080-U+009F, which a terminal may also send as
// characters (U+009B is CSI): none is ever typed. CSI and the string
// openers DCS, SOS, PM, APC and OSC open what their ESC forms open.
bool IsC1(char32_t ch) { return ch >= 0x80 && ch <= 0x9F; }
constexpr char32_t kC1Csi = 0x9B;
bool C1OpensString(char32_t ch) { return ch == 0x90 || ch == 0x98 || ch == 0x9D || ch == 0x9E || ch == 0x9F; }
// ST, the string terminator, as a UTF-8 character.
constexpr std::string_view kUtf8St = "\xC2\x9C";

// How the sequence or string at the front of the bytes ends, as far as the
// bytes and the kept length go.
enum class End {
  Whole,        // length takes it with its final byte or terminator
  Interrupted,  // a byte that cannot belong to it comes at length
  Open,         // the bytes end first
  Capped,       // it is longer than is kept: length bytes so far
};
struct Scan {
  size_t length;
  End end;
};

// ESC [ (opener bytes long), parameter and intermediate bytes 0x20-0x3F,
// a final byte 0x40-0x7E.
Scan ScanCsi(std::string_view rest, size_t opener = 2) {
  const size_t limit = std::min(rest.size(), kKeptSequence);
  for (size_t i = opener; i < limit; ++i) {
    const auto b = static_cast<unsigned char>(rest[i]);
    if (IsCsiFinal(b)) return {i + 1, End::Whole};
    if (!IsCsiMiddle(b)) return {i, End::Interrupted};
  }
  return {limit, limit == kKeptSequence ? End::Capped : End::Open};
}

// A control string holds printable bytes, the format effectors BS to CR,
// and in UTF-8 characters of any kind; any other control (Ctrl+C, Ctrl+
// letter, DEL, which a key sends) cannot belong to it.
bool BreaksString(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b == 0x7F) return true;
  if (b >= 0x20 || (b >= 0x08 && b <= 0x0D)) return false;
  return c != kBel && c != kEsc && c != kCan && c != kSub;
}

// ESC and the opener (opener bytes long), any bytes, then BEL, ESC \ or,
// in UTF-8, ST as a character (CAN and SUB cancel the string, which ends it
// the same way). Another ESC, or a byte that cannot belong to it, ends it
// unfinished: the byte is then decoded on its own.
Scan ScanString(std::string_view rest, bool utf8, size_t opener = 2) {
  const size_t limit = std::min(rest.size(), kKeptSequence);
  for (size_t i = opener; i < limit; ++i) {
    const char b = rest[i];
    if (b == kBel || b == kCan || b == kSub) return {i + 1, End::Whole};
    if (BreaksString(b)) return {i, End::Interrupted};
    if (utf8 && b == kUtf8St[0]) {
      if (i + 1 >= rest.size()) return {i, End::Open};
      if (rest[i + 1] == kUtf8St[1]) return {i + 2, End::Whole};
    }
    if (b == kEsc) {
      if (i + 1 >= rest.size()) return {i, End::Open};
      if (rest[i + 1] == '\\') return {i + 2, End::Whole};
      return {i, End::Interrupted};
    }
  }
  return {limit, limit == kKeptSequence ? End::Capped : End::Open};
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The character at the front of rest as a CP437 byte: used is how many
// bytes it takes (kIncomplete while more of it may come; a character cut off
// for good takes the rest, an invalid byte itself alone), and byte is empty
// for a character that is invalid in the locale or has no CP437 byte.
struct Cp437Character {
  size_t used = kIncomplete;
  std::optional<uint8_t> byte;
  char32_t ch = 0;  // the character, when it is one in the locale
};

Cp437Character NextCp437Character(std::string_view rest, bool final, bool utf8) {
  Utf8Character c;
  if (utf8) {
    c = ReadUtf8(rest);
  } else {
    // Another multibyte encoding: the C library reads it.
    std::mbstate_t state{};
    wchar_t wide = 0;
    const size_t length = std::mbrtowc(&wide, rest.data(), rest.size(), &state);
    if (length == static_cast<size_t>(-2)) c = {Utf8Character::Kind::CutOff, 0, rest.size()};
    else if (length != static_cast<size_t>(-1) && length != 0) c = {Utf8Character::Kind::Valid, static_cast<char32_t>(wide), length};
  }
  switch (c.kind) {
    case Utf8Character::Kind::CutOff: return {final ? rest.size() : kIncomplete, std::nullopt};
    case Utf8Character::Kind::Invalid: return {1, std::nullopt};
    case Utf8Character::Kind::Valid: break;
  }
  return {c.length, UnicodeToCp437(c.ch), c.ch};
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

InputDecoder::InputDecoder(const std::vector<KeySequence>& sequences, int escape_delay_ms)
    : escape_delay_ms_(escape_delay_ms), utf8_(LocaleIsUtf8()) {
  for (const KeySequence& s : sequences)
    if (s.bytes.size() >= 2 && s.bytes.front() == kEsc) sequences_.push_back(s);
}

void InputDecoder::feed(std::string_view bytes, int64_t now_ms) {
  pass_time(now_ms);
  if (bytes.empty()) return;
  now_ms_ = last_byte_ms_ = now_ms;
  answer_due_at_last_byte_ = answer_due_;
  buffer_.append(bytes);
  run(false);
}

void InputDecoder::pass_time(int64_t now_ms) {
  const int64_t deadline = deadline_ms();
  if (deadline < 0 || now_ms < deadline) return;
  now_ms_ = now_ms;
  run(true);
}

void InputDecoder::end_of_input(int64_t now_ms) {
  now_ms_ = now_ms;
  run(true);
}

bool InputDecoder::escape_undecided() const {
  if (skip_ != Skip::None || pasting_) return false;
  const std::string_view held = std::string_view(buffer_).substr(start_);
  return (held.size() == 1 || (held.size() == 2 && static_cast<unsigned char>(held[1]) < 0x80)) &&
         held.front() == kEsc;
}

int64_t InputDecoder::deadline_ms() const {
  if (!holding()) return -1;
  if (!escape_undecided()) return last_byte_ms_ + kLostAnswerMs;
  // ESC and ESC [ are how an answer begins.
  const bool answer_start = held_bytes() == 1 || buffer_[start_ + 1] == '[';
  return last_byte_ms_ + (answer_start && answer_due_at_last_byte_ ? kLostAnswerMs : escape_delay_ms_);
}

InputEvent InputDecoder::take() {
  InputEvent e = std::move(events_.front());
  events_.pop_front();
  return e;
}

void InputDecoder::run(bool final) {
  while (start_ < buffer_.size()) {
    const std::string_view rest = std::string_view(buffer_).substr(start_);
    const bool skipping = skip_ != Skip::None;
    const size_t used = skipping ? skip(rest, final) : pasting_ ? decode_pasted(rest, final) : decode(rest, final);
    // A skipped sequence may end before its next byte, using none: that
    // byte is then decoded at once, not held for more input.
    if (used == kIncomplete && !(skipping && skip_ == Skip::None)) break;
    start_ += used;
  }
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ >= kCompactAt) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  if (final) {
    skip_ = Skip::None;
    if (pasting_) end_paste();
  }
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

// ESC and c alone: Alt held with the key c. Inside a paste it is dropped.
size_t InputDecoder::push_alt(char c) {
  if (pasting_) return 2;
  InputEvent e = CharacterKey(static_cast<uint8_t>(c));
  e.alt = true;
  push(std::move(e));
  return 2;
}

size_t InputDecoder::decode(std::string_view rest, bool final) {
  if (rest.front() == kEsc) return decode_escape(rest, final);
  return decode_character(rest, final, false);
}

// ESC starts a key sequence, a mouse report, a paste marker or a control
// string; before anything else it is Alt held with that key; alone it is
// the Esc key.
size_t InputDecoder::decode_escape(std::string_view rest, bool final) {
  if (rest.size() == 1) {
    if (!final) return kIncomplete;
    push_key(KeyPress{Key::Escape});
    return 1;
  }
  const char second = rest[1];
  if (second == '[' && rest.size() >= 3 && rest[2] == 'M') return decode_x10_mouse(rest, final);

  bool waiting = false;
  KeyPress named;
  const size_t named_length = named_sequence(rest, waiting, named);
  if (waiting && !final) return kIncomplete;
  if (named_length > 0) {
    push_key(named);
    return named_length;
  }

  if (second == '[') return decode_csi(rest, final);
  if (OpensString(second)) return decode_string(rest, final);
  if (second == 'O') {
    if (rest.size() < 3) return final ? push_alt('O') : kIncomplete;
    if (!IsCsiFinal(static_cast<unsigned char>(rest[2]))) return push_alt('O');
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

// A CSI sequence is acted on when it is whole and kept; one cut off, broken
// by a byte that cannot belong to it, or longer than is kept is dropped.
// ESC [ with nothing of a sequence after it is Alt+[.
// Inside a paste only an answer to a position request is taken from it.
size_t InputDecoder::decode_csi(std::string_view rest, bool final) {
  const Scan scan = ScanCsi(rest);
  switch (scan.end) {
    case End::Whole: {
      const std::string_view sequence = rest.substr(1, scan.length - 1);
      if (!pasting_) act_on_csi(sequence);
      else if (const auto report = CursorReportOf(sequence)) push(*report);
      return scan.length;
    }
    case End::Interrupted: return scan.length == 2 ? push_alt('[') : scan.length;
    case End::Open:
      if (!final) return kIncomplete;
      return scan.length == 2 ? push_alt('[') : scan.length;
    case End::Capped: skip_ = Skip::Csi; return scan.length;
  }
  return scan.length;
}

// A C1 control that came as a character (opener bytes long) is dropped; CSI
// and the string openers are passed over with what they open, as their ESC
// forms are, and mean nothing. Nothing of them is ever typed.
size_t InputDecoder::decode_c1(std::string_view rest, bool final, char32_t ch, size_t opener) {
  const bool csi = ch == kC1Csi;
  if (!csi && !C1OpensString(ch)) return opener;
  const Scan scan = csi ? ScanCsi(rest, opener) : ScanString(rest, utf8_, opener);
  switch (scan.end) {
    case End::Whole:
    case End::Interrupted: return scan.length;
    case End::Open: return final ? rest.size() : kIncomplete;
    case End::Capped: skip_ = csi ? Skip::Csi : Skip::String; return scan.length;
  }
  return scan.length;
}

// A control string means nothing to the toolkit: it is dropped, whole, cut
// off or broken. ESC and the opener with no string after it (nothing more
// within the escape delay, or another sequence next) is Alt with that key,
// so that ESC X stays Alt+X.
size_t InputDecoder::decode_string(std::string_view rest, bool final) {
  const Scan scan = ScanString(rest, utf8_);
  switch (scan.end) {
    case End::Whole: return scan.length;
    case End::Interrupted: return scan.length == 2 ? push_alt(rest[1]) : scan.length;
    case End::Open:
      if (!final) return kIncomplete;
      // A dangling ESC after the string is taken as a cut-off terminator.
      return scan.length == 2 ? push_alt(rest[1]) : rest.size();
    case End::Capped: skip_ = Skip::String; return scan.length;
  }
  return scan.length;
}

// However long it runs: only its end, a byte that cannot belong to it or
// the lost-answer limit of silence ends it, in constant memory.
size_t InputDecoder::skip(std::string_view rest, bool final) {
  const auto end = [this](size_t used) {
    skip_ = Skip::None;
    return used;
  };
  for (size_t i = 0; i < rest.size(); ++i) {
    const char b = rest[i];
    if (skip_ == Skip::Csi) {
      if (IsCsiFinal(static_cast<unsigned char>(b))) return end(i + 1);
      if (!IsCsiMiddle(static_cast<unsigned char>(b))) return end(i);
    } else {
      if (b == kBel || b == kCan || b == kSub) return end(i + 1);
      if (BreaksString(b)) return end(i);
      if (b == kEsc) {
        if (i + 1 < rest.size()) return end(rest[i + 1] == '\\' ? i + 2 : i);
        if (final) return end(i + 1);
        return i;  // the ESC waits for the byte after it
      }
      if (utf8_ && b == kUtf8St[0]) {
        if (i + 1 < rest.size()) {
          if (rest[i + 1] == kUtf8St[1]) return end(i + 2);
        } else {
          if (final) return end(i + 1);
          return i;  // the byte after it may make ST
        }
      }
    }
  }
  return rest.size();
}

void InputDecoder::act_on_csi(std::string_view sequence) {
  if (sequence == kPasteStart) {
    pasting_ = true;
    pasted_ = 0;
  } else if (sequence.size() >= 2 && sequence[1] == '<') {
    push_sgr_mouse(sequence);
  } else if (const auto report = CursorReportOf(sequence)) {
    push(*report);
  } else if (const auto press = DecodeEscapeSequence(sequence)) {
    push_key(*press);
  }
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
        InputEvent e = CharacterKey(first);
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
  const Cp437Character character = NextCp437Character(rest, final, utf8_);
  if (character.used == kIncomplete) return kIncomplete;
  if (IsC1(character.ch)) return decode_c1(rest, final, character.ch, character.used);
  if (!character.byte) {
    push(OfType(InputEvent::Type::Refused));
    return character.used;
  }
  InputEvent e = CharacterKey(*character.byte);
  e.alt = alt;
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

// [ < button ; column ; row, then M for a press or m for a release; the
// numbers in decimal, cells counted from 1. Anything else is no report.
void InputDecoder::push_sgr_mouse(std::string_view sequence) {
  const char final = sequence.back();
  if (final != 'M' && final != 'm') return;
  int numbers[3] = {0, 0, 0};
  size_t field = 0;
  for (const char c : sequence.substr(2, sequence.size() - 3)) {
    if (c == ';' && field < 2) {
      ++field;
    } else if (c >= '0' && c <= '9') {
      numbers[field] = std::min(numbers[field] * 10 + (c - '0'), 100000);
    } else {
      return;
    }
  }
  const int code = numbers[0] & ~(4 | 8 | 16);
  const int col = numbers[1] - 1;
  const int row = numbers[2] - 1;
  if (field != 2 || col < 0 || row < 0) return;
  if (final == 'M' && (code == 64 || code == 65))
    push_mouse(code == 64 ? MouseAction::WheelUp : MouseAction::WheelDown, col, row);
  else if (code == 0)
    push_mouse(final == 'M' ? MouseAction::Press : MouseAction::Release, col, row);
}

// Inside a paste: characters gather into one batch; line breaks, other
// controls and escape sequences are dropped, up to the end marker. Ctrl+C
// ends the paste and acts; so does a paste longer than the bound.
// Past kLongestPaste bytes the text is cut: the rest is passed over the
// same way, characters and all.
size_t InputDecoder::decode_pasted(std::string_view rest, bool final) {
  const auto first = static_cast<unsigned char>(rest.front());
  size_t used = 1;
  if (first == kEsc) {
    if (rest.starts_with(kPasteEnd)) {
      end_paste();
      return kPasteEnd.size();
    }
    if (!final && kPasteEnd.starts_with(rest)) return kIncomplete;
    if (rest.size() < 2) return final ? 1 : kIncomplete;
    // Sequences and strings are passed over whole; an ESC before anything
    // else is dropped alone.
    if (rest[1] == '[') used = decode_csi(rest, final);
    else if (OpensString(rest[1])) used = decode_string(rest, final);
  } else if (first == kCtrlC) {
    end_paste();
    push(OfType(InputEvent::Type::Interrupt));
  } else if (first >= 0x20 && first != 0x7F) {
    const Cp437Character character = NextCp437Character(rest, final, utf8_);
    used = character.used;
    if (character.used != kIncomplete) {
      if (IsC1(character.ch)) {
        used = decode_c1(rest, final, character.ch, character.used);
      } else if (pasted_ < kLongestPaste) {
        if (character.byte) paste_ += static_cast<char>(*character.byte);
        else paste_refused_ = true;
        if (paste_.size() >= kPasteBatch) end_paste_batch();
      }
    }
  }
  pasted_ += used;
  return used;
}

void InputDecoder::end_paste() {
  pasting_ = false;
  end_paste_batch();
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
