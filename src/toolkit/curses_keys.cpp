#include "toolkit/curses_keys.h"

#include <algorithm>
#include <array>

#include <curses.h>

namespace tk {

namespace {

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
  std::string_view name;
  Key key;
};
constexpr std::array kModifiableKeys{
    NamedKey{"kUP", Key::Up},     NamedKey{"kDN", Key::Down},     NamedKey{"kLFT", Key::Left},
    NamedKey{"kRIT", Key::Right}, NamedKey{"kHOM", Key::Home},    NamedKey{"kEND", Key::End},
    NamedKey{"kPRV", Key::PageUp}, NamedKey{"kNXT", Key::PageDown}, NamedKey{"kIC", Key::Insert},
    NamedKey{"kDC", Key::Delete},
};

// The suffix is xterm's modifier number: 1 + (Shift 1, Alt 2, Ctrl 4).
constexpr int kFirstSuffix = 3;
constexpr int kLastSuffix = 7;

std::optional<KeyPress> FromName(std::string_view name) {
  if (name.size() < 2) return std::nullopt;
  const char suffix = name.back();
  if (suffix < '0' + kFirstSuffix || suffix > '0' + kLastSuffix) return std::nullopt;
  const std::string_view base = name.substr(0, name.size() - 1);
  const auto* found = std::find_if(kModifiableKeys.begin(), kModifiableKeys.end(),
                                   [base](const NamedKey& k) { return k.name == base; });
  if (found == kModifiableKeys.end()) return std::nullopt;
  const int modifiers = suffix - '0' - 1;
  return KeyPress{found->key, (modifiers & 2) != 0, (modifiers & 4) != 0};
}

}  // namespace

std::vector<std::string> ExtendedKeyNames() {
  std::vector<std::string> names;
  for (const NamedKey& k : kModifiableKeys)
    for (int suffix = kFirstSuffix; suffix <= kLastSuffix; ++suffix)
      names.push_back(std::string(k.name) + static_cast<char>('0' + suffix));
  return names;
}

void CursesKeyTable::add_extended(std::string_view name, int code) {
  if (const auto press = FromName(name)) extended_.emplace_back(code, *press);
}

std::optional<KeyPress> CursesKeyTable::lookup(int code, bool function_key) const {
  if (!function_key) {
    for (const CodeKey& k : kCharacterKeys)
      if (k.code == code) return KeyPress{k.key};
    return std::nullopt;
  }
  for (const CodeKey& k : kFunctionKeys)
    if (k.code == code) return KeyPress{k.key};
  for (const auto& [extended_code, press] : extended_)
    if (extended_code == code) return press;
  return std::nullopt;
}

}  // namespace tk
