// SPDX-License-Identifier: MIT
// The keys by their terminfo names, with the modifiers of the extended
// names, and the escape sequences decoded when terminfo does not name them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/terminal/key_sequences.h"

namespace tk {
void PrintTo(const KeyPress& k, std::ostream* os) {
  *os << "key " << static_cast<int>(k.key) << (k.alt ? " alt" : "") << (k.ctrl ? " ctrl" : "");
}
}  // namespace tk

namespace {

using tk::Key;
using tk::KeyPress;

struct SequenceCase {
  const char* after_escape;
  std::optional<KeyPress> expected;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << "ESC " << c.after_escape; }

// A test name for a sequence: its letters and digits, with the punctuation
// spelt out ("[1;3B" is ESC_CSI1_3B).
std::string SequenceName(std::string_view after_escape) {
  std::string name = "ESC_";
  for (const char c : after_escape) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    else if (c == '[') name += "CSI";
    else if (c == ';') name += "_";
    else if (c == '~') name += "tilde";
    else if (c == '?') name += "Q";
    else if (c == '<') name += "LT";
    else name += "_";
  }
  return name;
}

class EscapeSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(EscapeSequenceTest, DecodesOrDrops) {
  const SequenceCase& c = GetParam();
  const auto got = tk::DecodeEscapeSequence(c.after_escape);
  ASSERT_EQ(got.has_value(), c.expected.has_value());
  if (got) {
    EXPECT_EQ(*got, *c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, EscapeSequenceTest,
    ::testing::Values(
        // xterm's modified cursor keys, where terminfo does not name them.
        SequenceCase{"[1;3B", KeyPress{Key::Down, true, false}},
        SequenceCase{"[1;5D", KeyPress{Key::Left, false, true}},
        SequenceCase{"[1;7A", KeyPress{Key::Up, true, true}},
        SequenceCase{"[1;2C", KeyPress{Key::Right}}, SequenceCase{"[A", KeyPress{Key::Up}},
        SequenceCase{"[H", KeyPress{Key::Home}}, SequenceCase{"[F", KeyPress{Key::End}},
        // VT220 numbers, with rxvt's Home and End.
        SequenceCase{"[1~", KeyPress{Key::Home}}, SequenceCase{"[4~", KeyPress{Key::End}},
        SequenceCase{"[7~", KeyPress{Key::Home}}, SequenceCase{"[8~", KeyPress{Key::End}},
        SequenceCase{"[2~", KeyPress{Key::Insert}}, SequenceCase{"[3;3~", KeyPress{Key::Delete, true, false}},
        SequenceCase{"[5~", KeyPress{Key::PageUp}}, SequenceCase{"[6;5~", KeyPress{Key::PageDown, false, true}},
        SequenceCase{"[14~", KeyPress{Key::F4}}, SequenceCase{"[24~", KeyPress{Key::F12}},
        SequenceCase{"[Z", KeyPress{Key::BackTab}},
        // SS3: application-mode cursor keys and F1-F4.
        SequenceCase{"OA", KeyPress{Key::Up}}, SequenceCase{"OH", KeyPress{Key::Home}},
        SequenceCase{"OS", KeyPress{Key::F4}},
        // Dropped: unknown numbers and finals, odd parameters, not a sequence.
        SequenceCase{"[99~", std::nullopt}, SequenceCase{"[1;3X", std::nullopt},
        SequenceCase{"[2;3A", std::nullopt}, SequenceCase{"[1A", std::nullopt},
        SequenceCase{"[1;2;3~", std::nullopt}, SequenceCase{"[;~", std::nullopt},
        SequenceCase{"[?25h", std::nullopt}, SequenceCase{"[<0;5;5M", std::nullopt},
        SequenceCase{"O1A", std::nullopt}, SequenceCase{"[", std::nullopt}, SequenceCase{"xA", std::nullopt}),
    [](const auto& info) { return SequenceName(info.param.after_escape); });

// The suffix is xterm's modifier number: 3 Alt, 4 Alt+Shift, 5 Ctrl,
// 6 Ctrl+Shift, 7 Ctrl+Alt; names without one are the plain keys.
TEST(TerminfoKeysTest, NamesMapToTheirKeysWithModifiers) {
  const auto keys = tk::TerminfoKeys();
  const auto find = [&keys](std::string_view name) -> std::optional<KeyPress> {
    for (const auto& [n, press] : keys)
      if (n == name) return press;
    return std::nullopt;
  };
  const struct {
    const char* name;
    std::optional<KeyPress> expected;
  } cases[] = {
      {"kcuu1", KeyPress{Key::Up}},          {"kcbt", KeyPress{Key::BackTab}},
      {"kent", KeyPress{Key::Enter}},        {"kf12", KeyPress{Key::F12}},
      {"ka1", KeyPress{Key::Home}},          {"kc3", KeyPress{Key::PageDown}},
      {"kDN3", KeyPress{Key::Down, true, false}},   {"kUP4", KeyPress{Key::Up, true, false}},
      {"kLFT5", KeyPress{Key::Left, false, true}},  {"kRIT6", KeyPress{Key::Right, false, true}},
      {"kNXT7", KeyPress{Key::PageDown, true, true}}, {"kDC3", KeyPress{Key::Delete, true, false}},
      {"kLFT", KeyPress{Key::Left}},
      // Not keys of the toolkit: the mouse, F13 and beyond, suffixes 2 and 8.
      {"kmous", std::nullopt}, {"kf13", std::nullopt}, {"kUP2", std::nullopt}, {"kDN8", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find(c.name), c.expected) << c.name;
}

}  // namespace
