// The table from curses key codes to toolkit keys, case by case, the
// modified keys whose codes ncurses hands out at start-up, and the escape
// sequences decoded when terminfo does not name them.
#define NCURSES_NOMACROS
#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/curses_keys.h"

namespace tk {
void PrintTo(const KeyPress& k, std::ostream* os) {
  *os << "key " << static_cast<int>(k.key) << (k.alt ? " alt" : "") << (k.ctrl ? " ctrl" : "");
}
}  // namespace tk

namespace {

using tk::CursesKeyTable;
using tk::Key;
using tk::KeyPress;

struct Case {
  int code;
  bool function_key;
  std::optional<KeyPress> expected;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << (c.function_key ? "function key " : "character ") << c.code;
}

class CursesKeyTableTest : public ::testing::TestWithParam<Case> {};

TEST_P(CursesKeyTableTest, MapsTheCode) {
  const Case& c = GetParam();
  const auto got = CursesKeyTable{}.lookup(c.code, c.function_key);
  ASSERT_EQ(got.has_value(), c.expected.has_value());
  if (got) {
    EXPECT_EQ(*got, *c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CursesKeyTableTest,
    ::testing::Values(
        Case{KEY_UP, true, KeyPress{Key::Up}}, Case{KEY_DOWN, true, KeyPress{Key::Down}},
        Case{KEY_LEFT, true, KeyPress{Key::Left}}, Case{KEY_RIGHT, true, KeyPress{Key::Right}},
        Case{KEY_HOME, true, KeyPress{Key::Home}}, Case{KEY_END, true, KeyPress{Key::End}},
        Case{KEY_PPAGE, true, KeyPress{Key::PageUp}}, Case{KEY_NPAGE, true, KeyPress{Key::PageDown}},
        Case{KEY_IC, true, KeyPress{Key::Insert}}, Case{KEY_DC, true, KeyPress{Key::Delete}},
        Case{KEY_BTAB, true, KeyPress{Key::BackTab}}, Case{KEY_BACKSPACE, true, KeyPress{Key::Backspace}},
        Case{KEY_ENTER, true, KeyPress{Key::Enter}},
        Case{KEY_F(1), true, KeyPress{Key::F1}}, Case{KEY_F(4), true, KeyPress{Key::F4}},
        Case{KEY_F(12), true, KeyPress{Key::F12}},
        // The keypad's corners and keys that only some terminals send.
        Case{KEY_A1, true, KeyPress{Key::Home}}, Case{KEY_C3, true, KeyPress{Key::PageDown}},
        Case{KEY_FIND, true, KeyPress{Key::Home}}, Case{KEY_SELECT, true, KeyPress{Key::End}},
        Case{KEY_SDC, true, KeyPress{Key::Delete}},
        // Characters that are keys: Enter as CR or LF, Backspace as DEL or
        // Ctrl+H, Tab, Esc.
        Case{'\r', false, KeyPress{Key::Enter}}, Case{'\n', false, KeyPress{Key::Enter}},
        Case{'\t', false, KeyPress{Key::Tab}}, Case{127, false, KeyPress{Key::Backspace}},
        Case{8, false, KeyPress{Key::Backspace}}, Case{27, false, KeyPress{Key::Escape}},
        // Not keys: text, other controls, function keys with no toolkit key,
        // and a character whose number is also a function-key code.
        Case{'a', false, std::nullopt}, Case{0x03, false, std::nullopt}, Case{0x01, false, std::nullopt},
        Case{KEY_F(13), true, std::nullopt}, Case{KEY_B2, true, std::nullopt},
        Case{KEY_UP, false, std::nullopt}, Case{'\r', true, std::nullopt}),
    [](const auto& info) {
      return (info.param.function_key ? "function_key_" : "character_") + std::to_string(info.param.code);
    });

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

TEST(CursesExtendedKeysTest, NamesCoverTheModifiedCursorKeys) {
  const auto names = tk::ExtendedKeyNames();
  for (const char* name : {"kDN3", "kUP3", "kLFT5", "kRIT7", "kHOM3", "kEND5", "kNXT3", "kPRV3", "kDC5", "kIC3"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// The suffix is xterm's modifier number: 3 Alt, 4 Alt+Shift, 5 Ctrl,
// 6 Ctrl+Shift, 7 Ctrl+Alt.
TEST(CursesExtendedKeysTest, CodesAddedAtStartUpMapWithTheirModifiers) {
  CursesKeyTable table;
  const struct {
    const char* name;
    int code;
    KeyPress expected;
  } cases[] = {
      {"kDN3", 600, {Key::Down, true, false}},   {"kUP4", 601, {Key::Up, true, false}},
      {"kLFT5", 602, {Key::Left, false, true}},  {"kRIT6", 603, {Key::Right, false, true}},
      {"kNXT7", 604, {Key::PageDown, true, true}}, {"kDC3", 605, {Key::Delete, true, false}},
  };
  for (const auto& c : cases) table.add_extended(c.name, c.code);
  for (const auto& c : cases) {
    const auto got = table.lookup(c.code, true);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(*got, c.expected) << c.name;
  }
  // Only as function keys: the same number read as a character is not one.
  EXPECT_FALSE(table.lookup(600, false));
}

TEST(CursesExtendedKeysTest, OtherNamesArePassedOver) {
  CursesKeyTable table;
  for (const char* name : {"kDN", "kUP2", "kDN9", "kxIN", "kFOO3", "XM", ""}) table.add_extended(name, 700);
  EXPECT_FALSE(table.lookup(700, true));
}

}  // namespace
