// SPDX-License-Identifier: MIT
#include "toolkit/terminal/key_sequences.h"

#include <algorithm>
#include <array>

namespace tk {

namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

// The plain keys by their terminfo names. The keypad's corner keys and the
// shifted keys that have names of their own act as their plain keys.
constexpr std::array kPlainKeys{
    NamedKey{"kcuu1", Key::Up},     NamedKey{"kcud1", Key::Down},    NamedKey{"kcub1", Key::Left},
    NamedKey{"kcuf1", Key::Right},  NamedKey{"khome", Key::Home},    NamedKey{"kend", Key::End},
    NamedKey{"kpp", Key::PageUp},   NamedKey{"knp", Key::PageDown},  NamedKey{"kich1", Key::Insert},
    NamedKey{"kdch1", Key::Delete}, NamedKey{"kcbt", Key::BackTab},  NamedKey{"kent", Key::Enter},
    NamedKey{"ka1", Key::Home},     NamedKey{"ka3", Key::PageUp},    NamedKey{"kc1", Key::End},
    NamedKey{"kc3", Key::PageDown}, NamedKey{"kfnd", Key::Home},     NamedKey{"kslt", Key::End},
    NamedKey{"kri", Key::Up},       NamedKey{"kind", Key::Down},     NamedKey{"kLFT", Key::Left},
    NamedKey{"kRIT", Key::Right},   NamedKey{"kHOM", Key::Home},     NamedKey{"kEND", Key::End},
    NamedKey{"kPRV", Key::PageUp},  NamedKey{"kNXT", Key::PageDown}, NamedKey{"kIC", Key::Insert},
    NamedKey{"kDC", Key::Delete},   NamedKey{"kf1", Key::F1},        NamedKey{"kf2", Key::F2},
    NamedKey{"kf3", Key::F3},       NamedKey{"kf4", Key::F4},        NamedKey{"kf5", Key::F5},
    NamedKey{"kf6", Key::F6},       NamedKey{"kf7", Key::F7},        NamedKey{"kf8", Key::F8},
    NamedKey{"kf9", Key::F9},       NamedKey{"kf10", Key::F10},      NamedKey{"kf11", Key::F11},
    NamedKey{"kf12", Key::F12},
};

// The cursor and editing keys terminfo names with a modifier suffix.
constexpr std::array kModifiableKeys{
    NamedKey{"kUP", Key::Up},     NamedKey{"kDN", Key::Down},     NamedKey{"kLFT", Key::Left},
    NamedKey{"kRIT", Key::Right}, NamedKey{"kHOM", Key::Home},    NamedKey{"kEND", Key::End},
    NamedKey{"kPRV", Key::PageUp}, NamedKey{"kNXT", Key::PageDown}, NamedKey{"kIC", Key::Insert},
    NamedKey{"kDC", Key::Delete},
};

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4).
KeyPress WithModifier(Key key, int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  return KeyPress{key, (bits & 2) != 0, (bits & 4) != 0};
}

// The suffix is the modifier parameter; terminfo names Alt, Ctrl and their
// combinations with Shift.
constexpr int kFirstSuffix = 3;
constexpr int kLastSuffix = 7;

// The final letters of CSI and SS3 sequences that name a key by themselves.
std::optional<Key> KeyOfFinal(char final) {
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
  if (text.empty()) return values;
  for (size_t start = 0;;) {
    const size_t end = std::min(text.find(';', start), text.size());
    const std::string_view field = text.substr(start, end - start);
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
  if (after_escape.size() < 2) return std::nullopt;
  const char introducer = after_escape.front();
  const char final = after_escape.back();
  const std::string_view middle = after_escape.substr(1, after_escape.size() - 2);
  if (introducer == 'O') {
    const auto key = KeyOfFinal(final);
    if (!key || !middle.empty()) return std::nullopt;
    return KeyPress{*key};
  }
  if (introducer != '[') return std::nullopt;
  const auto params = Parameters(middle);
  if (!params || params->size() > 2) return std::nullopt;
  const int modifier = params->size() == 2 ? (*params)[1] : 1;
  if (final == 'Z' && params->empty()) return KeyPress{Key::BackTab};
  if (final == '~') {
    const auto key = params->empty() ? std::nullopt : KeyOfNumber(params->front());
    if (!key) return std::nullopt;
    return WithModifier(*key, modifier);
  }
  // "CSI A", or with a modifier "CSI 1 ; m A".
  const auto key = KeyOfFinal(final);
  const bool plain = params->empty();
  const bool modified = params->size() == 2 && params->front() == 1;
  if (!key || !(plain || modified)) return std::nullopt;
  return WithModifier(*key, modifier);
}

std::vector<std::pair<std::string, KeyPress>> TerminfoKeys() {
  std::vector<std::pair<std::string, KeyPress>> keys;
  for (const NamedKey& k : kPlainKeys) keys.emplace_back(std::string(k.name), KeyPress{k.key});
  for (const NamedKey& k : kModifiableKeys)
    for (int suffix = kFirstSuffix; suffix <= kLastSuffix; ++suffix)
      keys.emplace_back(std::string(k.name) + static_cast<char>('0' + suffix), WithModifier(k.key, suffix));
  return keys;
}

}  // namespace tk
