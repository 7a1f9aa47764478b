/*
 * Turns curses key codes and raw escape sequences into KeyPress values. There are two ways in:
 * lookup() searches the fixed tables and then the codes that add_extended() stored, while
 * DecodeEscapeSequence() parses the bytes themselves and needs no stored state. The names from
 * ExtendedKeyNames() have to be resolved to codes and handed to add_extended() before lookup() can
 * find those keys. Both ways read modifiers through WithModifier(), so a name's suffix and a
 * sequence's parameter mean the same.
 */
#include "toolkit/curses_keys.h"

#include <algorithm>
#include <array>

#include <curses.h>

namespace tk {

namespace {

// One row of either table below; whether code is a curses function-key code or a character value
// depends on the table it stands in.
struct CodeKey {
  int code;
  Key key;
};

// Function-key codes. The keypad's corner keys and the shifted keys that
// have codes of their own act as their plain keys.
constexpr std::array kFunctionKeys{
    CodeKey{KEY_UP, Key::Up},          CodeKey{KEY_DOWN, Key::Down},
    CodeKey{KEY_LEFT, Key::Left},      CodeKey{KEY_RIGHT, Key::Right},
    CodeKey{KEY_HOME, Key::Home},      CodeKey{KEY_END, Key::End},
    CodeKey{KEY_PPAGE, Key::PageUp},   CodeKey{KEY_NPAGE, Key::PageDown},
    CodeKey{KEY_IC, Key::Insert},      CodeKey{KEY_DC, Key::Delete},
    CodeKey{KEY_BTAB, Key::BackTab},   CodeKey{KEY_BACKSPACE, Key::Backspace},
    CodeKey{KEY_ENTER, Key::Enter},
    CodeKey{KEY_A1, Key::Home},        CodeKey{KEY_A3, Key::PageUp},
    CodeKey{KEY_C1, Key::End},         CodeKey{KEY_C3, Key::PageDown},
    CodeKey{KEY_FIND, Key::Home},      CodeKey{KEY_SELECT, Key::End},
    CodeKey{KEY_SR, Key::Up},          CodeKey{KEY_SF, Key::Down},
    CodeKey{KEY_SLEFT, Key::Left},     CodeKey{KEY_SRIGHT, Key::Right},
    CodeKey{KEY_SHOME, Key::Home},     CodeKey{KEY_SEND, Key::End},
    CodeKey{KEY_SPREVIOUS, Key::PageUp}, CodeKey{KEY_SNEXT, Key::PageDown},
    CodeKey{KEY_SIC, Key::Insert},     CodeKey{KEY_SDC, Key::Delete},
    CodeKey{KEY_F(1), Key::F1},        CodeKey{KEY_F(2), Key::F2},
    CodeKey{KEY_F(3), Key::F3},        CodeKey{KEY_F(4), Key::F4},
    CodeKey{KEY_F(5), Key::F5},        CodeKey{KEY_F(6), Key::F6},
    CodeKey{KEY_F(7), Key::F7},        CodeKey{KEY_F(8), Key::F8},
    CodeKey{KEY_F(9), Key::F9},        CodeKey{KEY_F(10), Key::F10},
    CodeKey{KEY_F(11), Key::F11},      CodeKey{KEY_F(12), Key::F12},
};

// Characters that are keys rather than text. In raw mode Enter arrives as
// CR (LF from some terminals), Backspace as DEL or as Ctrl+H.
constexpr std::array kCharacterKeys{
    CodeKey{'\r', Key::Enter},     CodeKey{'\n', Key::Enter}, CodeKey{'\t', Key::Tab},
    CodeKey{0x7F, Key::Backspace}, CodeKey{'\b', Key::Backspace}, CodeKey{0x1B, Key::Escape},
};

// The cursor and editing keys terminfo names with a modifier suffix.
struct NamedKey {
  // The name without its suffix digit, as FromName() cuts it.
  std::string_view name;
  Key key;
};
constexpr std::array kModifiableKeys{
    NamedKey{"kUP", Key::Up},     NamedKey{"kDN", Key::Down},     NamedKey{"kLFT", Key::Left},
    NamedKey{"kRIT", Key::Right}, NamedKey{"kHOM", Key::Home},    NamedKey{"kEND", Key::End},
    NamedKey{"kPRV", Key::PageUp}, NamedKey{"kNXT", Key::PageDown}, NamedKey{"kIC", Key::Insert},
    NamedKey{"kDC", Key::Delete},
};

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4).
KeyPress WithModifier(Key key, int modifier) {
  // Shift has no field in KeyPress, so its bit is dropped: 4 gives bits 3 and sets only alt, while
  // 7 gives bits 6 and sets both alt and ctrl. A parameter of 0 or 1 means no modifier.
  const int bits = modifier > 1 ? modifier - 1 : 0;
  return KeyPress{key, (bits & 2) != 0, (bits & 4) != 0};
}

// The suffix is the modifier parameter; terminfo names Alt, Ctrl and their
// combinations with Shift.
constexpr int kFirstSuffix = 3;
// From 3 to 7 these are Alt, Shift+Alt, Ctrl, Shift+Ctrl and Alt+Ctrl.
constexpr int kLastSuffix = 7;

// Splits off the last character as the modifier: "kDN5" becomes "kDN" and 5, which is Ctrl+Down.
std::optional<KeyPress> FromName(std::string_view name) {
  if (name.size() < 2) return std::nullopt;
  const char suffix = name.back();
  if (suffix < '0' + kFirstSuffix || suffix > '0' + kLastSuffix) return std::nullopt;
  const std::string_view base = name.substr(0, name.size() - 1);
  const auto* found = std::find_if(kModifiableKeys.begin(), kModifiableKeys.end(),
                                   [base](const NamedKey& k) { return k.name == base; });
  if (found == kModifiableKeys.end()) return std::nullopt;
  return WithModifier(found->key, suffix - '0');
}

// The final letters of CSI and SS3 sequences that name a key by themselves.
std::optional<Key> KeyOfFinal(char final) {
  // Shared by both kinds of sequence, so "OP" and "[P" both give F1.
  switch (final) {
    case 'A': return Key::Up;
    case 'B': return Key::Down;
    case 'C': return Key::Right;
    case 'D': return Key::Left;
    case 'H': return Key::Home;
    case 'F': return Key::End;
    case 'P': return Key::F1;
    case 'Q': return Key::F2;
    case 'R': return Key::F3;
    case 'S': return Key::F4;
    default: return std::nullopt;
  }
}

// The numbers of "CSI n ~" keys (VT220 style, with rxvt's Home and End).
std::optional<Key> KeyOfNumber(int n) {
  // 16 and 22 are gaps in the numbering and fall through to nothing.
  switch (n) {
    case 1: case 7: return Key::Home;
    case 2: return Key::Insert;
    case 3: return Key::Delete;
    case 4: case 8: return Key::End;
    case 5: return Key::PageUp;
    case 6: return Key::PageDown;
    case 11: return Key::F1;
    case 12: return Key::F2;
    case 13: return Key::F3;
    case 14: return Key::F4;
    case 15: return Key::F5;
    case 17: return Key::F6;
    case 18: return Key::F7;
    case 19: return Key::F8;
    case 20: return Key::F9;
    case 21: return Key::F10;
    case 23: return Key::F11;
    case 24: return Key::F12;
    default: return std::nullopt;
  }
}

// The decimal parameters of a CSI sequence ("1;3" is 1 and 3); nothing
// when they are anything else.
std::optional<std::vector<int>> Parameters(std::string_view text) {
  std::vector<int> values;
  // No parameters is a valid result, an empty list, and differs from the nullopt given for
  // malformed text.
  if (text.empty()) return values;
  for (size_t start = 0;;) {
    const size_t end = std::min(text.find(';', start), text.size());
    const std::string_view field = text.substr(start, end - start);
    // At most three digits keeps value within 999, so it cannot overflow. An empty field is
    // refused, which also covers a trailing semicolon: after "1;" start equals the text's size and
    // the next field is empty.
    if (field.empty() || field.size() > 3) return std::nullopt;
    int value = 0;
    for (const char c : field) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    values.push_back(value);
    if (end == text.size()) return values;
    start = end + 1;
  }
}

}  // namespace

std::optional<KeyPress> DecodeEscapeSequence(std::string_view after_escape) {
  // An introducer and a final byte are the least a sequence can have; this also keeps the substr()
  // length below from wrapping round.
  if (after_escape.size() < 2) return std::nullopt;
  const char introducer = after_escape.front();
  const char final = after_escape.back();
  const std::string_view middle = after_escape.substr(1, after_escape.size() - 2);
  if (introducer == 'O') {
    const auto key = KeyOfFinal(final);
    // An SS3 sequence is accepted only as "O" and one letter, with nothing between.
    if (!key || !middle.empty()) return std::nullopt;
    return KeyPress{*key};
  }
  if (introducer != '[') return std::nullopt;
  const auto params = Parameters(middle);
  if (!params || params->size() > 2) return std::nullopt;
  // Without a second parameter the modifier is 1, which WithModifier() reads as none.
  const int modifier = params->size() == 2 ? (*params)[1] : 1;
  // BackTab is settled here because KeyOfFinal() does not know 'Z'.
  if (final == 'Z' && params->empty()) return KeyPress{Key::BackTab};
  if (final == '~') {
    // "[3;5~" is key 3 with modifier 5, so Ctrl+Delete. The empty check has to come first, since
    // front() needs an element.
    const auto key = params->empty() ? std::nullopt : KeyOfNumber(params->front());
    if (!key) return std::nullopt;
    return WithModifier(*key, modifier);
  }
  // "CSI A", or with a modifier "CSI 1 ; m A".
  const auto key = KeyOfFinal(final);
  const bool plain = params->empty();
  // In the two-parameter form the first must be 1, as the letter already names the key; "[5A" and
  // "[2;3A" are refused.
  const bool modified = params->size() == 2 && params->front() == 1;
  if (!key || !(plain || modified)) return std::nullopt;
  return WithModifier(*key, modifier);
}

// Pairs each of the ten base names with the five suffixes, giving 50 names that FromName() can
// read back.
std::vector<std::string> ExtendedKeyNames() {
  std::vector<std::string> names;
  for (const NamedKey& k : kModifiableKeys)
    for (int suffix = kFirstSuffix; suffix <= kLastSuffix; ++suffix)
      names.push_back(std::string(k.name) + static_cast<char>('0' + suffix));
  return names;
}

void CursesKeyTable::add_extended(std::string_view name, int code) {
  // Entries are appended without a check for duplicates; when a code is added twice, lookup()
  // returns the earlier one.
  if (const auto press = FromName(name)) extended_.emplace_back(code, *press);
}

std::optional<KeyPress> CursesKeyTable::lookup(int code, bool function_key) const {
  // The flag has to choose the table, because a function-key code can be the same number as a wide
  // character.
  if (!function_key) {
    for (const CodeKey& k : kCharacterKeys)
      if (k.code == code) return KeyPress{k.key};
    return std::nullopt;
  }
  // The fixed table is searched first, so its entry wins over an extended one with the same code.
  for (const CodeKey& k : kFunctionKeys)
    if (k.code == code) return KeyPress{k.key};
  for (const auto& [extended_code, press] : extended_)
    if (extended_code == code) return press;
  return std::nullopt;
}

}  // namespace tk
