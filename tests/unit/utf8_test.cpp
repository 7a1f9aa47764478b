// SPDX-License-Identifier: MIT
// The UTF-8 reader that typed text and printed names share: well-formed
// sequences only, each invalid byte read as U+FFFD on its own so that the
// byte after it is never swallowed; and names made printable with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/text/printable_text.h"
#include "toolkit/text/utf8.h"

namespace {

std::vector<char32_t> Read(const std::string& bytes) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < bytes.size();) out.push_back(tk::NextUtf8(bytes, i));
  return out;
}

struct Utf8Case {
  const char* what;
  std::string bytes;
  std::vector<char32_t> read;
};

TEST(Utf8Reader, ReadsWellFormedSequencesAndEachInvalidByteAlone) {
  constexpr char32_t kBad = 0xFFFD;
  const std::vector<Utf8Case> cases{
      {"ASCII", "a.", {U'a', U'.'}},
      {"the longest of each length", "\x7f\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf", {0x7F, 0x7FF, 0xFFFF, 0x10FFFF}},
      {"the shortest of each length", "\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80", {0x80, 0x800, 0x10000}},
      {"a file name's bytes FF FE 80 before .LGE", "\xff\xfe\x80.LGE", {kBad, kBad, kBad, U'.', U'L', U'G', U'E'}},
      {"overlong forms", "\xc0\xaf\xc1\xbf\xe0\x9f\xbf\xf0\x8f\xbf\xbf",
       {kBad, kBad, kBad, kBad, kBad, kBad, kBad, kBad, kBad, kBad, kBad}},
      {"a surrogate", "\xed\xa0\x80", {kBad, kBad, kBad}},
      {"past U+10FFFF", "\xf4\x90\x80\x80\xf5\x80\x80\x80", {kBad, kBad, kBad, kBad, kBad, kBad, kBad, kBad}},
      {"a lead byte followed by no continuation", "\xc3(\xe2\x82x", {kBad, U'(', kBad, kBad, U'x'}},
      {"a sequence cut off by the end", "a\xf0\x9f\x98", {U'a', kBad, kBad, kBad}},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(Read(c.bytes), c.read) << c.what;
}

TEST(Utf8Reader, ReportsACutOffSequenceApartFromAnInvalidOne) {
  EXPECT_EQ(tk::ReadUtf8("\xe2\x82").kind, tk::Utf8Character::Kind::CutOff);
  EXPECT_EQ(tk::ReadUtf8("\xe2\x82x").kind, tk::Utf8Character::Kind::Invalid);
  EXPECT_EQ(tk::ReadUtf8("\xe0\x80").kind, tk::Utf8Character::Kind::Invalid) << "an overlong start is invalid at once";
  const tk::Utf8Character euro = tk::ReadUtf8("\xe2\x82\xac!");
  EXPECT_EQ(euro.kind, tk::Utf8Character::Kind::Valid);
  EXPECT_EQ(euro.ch, U'\u20AC');
  EXPECT_EQ(euro.length, 3u);
}

// Controls show as CP437 glyphs (C0, DEL) or U+FFFD (C1), as do invalid
// bytes: what is printed is valid UTF-8 with no control code in it.
TEST(PrintableTextTest, NamesPrintAsValidTextWithoutControls) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"M\xc3\xbcller.LGE", "M\xc3\xbcller.LGE"},
      {"\x1b[2J.LGE", "\xe2\x86\x90[2J.LGE"},
      {"A\x7f" "B", "A\xe2\x8c\x82" "B"},
      {"A\xc2\x9b" "B\xc2\x85", "A\xef\xbf\xbd" "B\xef\xbf\xbd"},
      {"\xff\xfe\x80.LGE", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.LGE"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(PrintableText(name), shown) << name;
}

}  // namespace
