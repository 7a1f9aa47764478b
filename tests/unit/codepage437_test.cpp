// SPDX-License-Identifier: MIT
// Code page 437: the glyph drawn for every byte, its ASCII stand-in, and the
// byte for a typed character. The upper half is checked against the C library's own IBM437
// converter, so a slip in the table shows up byte by byte.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <set>

#include "toolkit/text/codepage437.h"

namespace {

using tk::Cp437ToAscii;
using tk::Cp437ToUnicode;
using tk::UnicodeToCp437;

// The C library's IBM437 -> UTF-32LE conversion of one byte, or 0 when it
// has no converter for it. The code point is put together from its four
// bytes, least significant first, as asked for: read as a native char32_t
// it would be wrong on a big-endian machine.
char32_t ConvertedByIconv(iconv_t cd, uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[8] = {};
  char* in_ptr = in;
  size_t in_left = 1;
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t out_left = sizeof out;
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) return 0;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
}

TEST(Cp437Test, UpperHalfMatchesTheSystemConverter) {
  const iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter on this system";
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(byte)), ConvertedByIconv(cd, static_cast<uint8_t>(byte)))
        << "byte 0x" << std::hex << byte;
  iconv_close(cd);
}

TEST(Cp437Test, LowBytesAndDeleteDrawAsTheirGlyphs) {
  const std::u32string glyphs = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  ASSERT_EQ(glyphs.size(), 31u);
  for (int byte = 0x01; byte <= 0x1F; ++byte)
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(byte)), glyphs[static_cast<size_t>(byte - 1)])
        << "byte 0x" << std::hex << byte;
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'⌂');
}

TEST(Cp437Test, PrintableAsciiIsItself) {
  for (int byte = 0x20; byte <= 0x7E; ++byte) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(byte)), static_cast<char32_t>(byte));
    EXPECT_EQ(UnicodeToCp437(static_cast<char32_t>(byte)), byte);
  }
}

// No byte of a file can reach the terminal as a C0 or C1 control code.
TEST(Cp437Test, NoByteDrawsAsAControlCode) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7F && !(glyph >= 0x80 && glyph < 0xA0))
        << "byte 0x" << std::hex << byte << " draws as U+" << static_cast<uint32_t>(glyph);
  }
}

// Every byte but 0x00 has a glyph of its own, and typing that glyph gives
// the byte back; 0x00 shares the blank with 0x20, which a typed space is.
TEST(Cp437Test, EveryGlyphTypesBackToItsByte) {
  std::set<char32_t> seen;
  for (int byte = 0x01; byte <= 0xFF; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_TRUE(seen.insert(glyph).second) << "byte 0x" << std::hex << byte << " repeats a glyph";
    EXPECT_EQ(UnicodeToCp437(glyph), byte) << "byte 0x" << std::hex << byte;
  }
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
}

TEST(Cp437Test, ControlsAndForeignCharactersHaveNoByte) {
  for (char32_t c = 0x00; c < 0x20; ++c) EXPECT_FALSE(UnicodeToCp437(c)) << "U+" << static_cast<uint32_t>(c);
  for (const char32_t c : {U'\x7F', U'\x80', U'\x9F', U'€', U'Ā', U'✓', U'\U0001F600', U'\uFFFD'})
    EXPECT_FALSE(UnicodeToCp437(c)) << "U+" << std::hex << static_cast<uint32_t>(c);
}

TEST(Cp437Test, LettersBeyondAsciiTypeToTheirBytes) {
  const struct {
    char32_t typed;
    uint8_t byte;
  } cases[] = {{U'Ç', 0x80}, {U'é', 0x82}, {U'Ñ', 0xA5}, {U'ß', 0xE1}, {U'µ', 0xE6}, {U'\u00A0', 0xFF}};
  for (const auto& c : cases) EXPECT_EQ(UnicodeToCp437(c.typed), c.byte) << static_cast<uint32_t>(c.typed);
}

// Where the terminal has no UTF-8 every byte is drawn as printable ASCII,
// and printable ASCII as itself.
TEST(Cp437AsciiTest, EveryByteDrawsAsPrintableAscii) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const char ascii = Cp437ToAscii(static_cast<uint8_t>(byte));
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << "byte 0x" << std::hex << byte;
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(ascii, static_cast<char>(byte));
    }
  }
}

// Names read best with their accented letters as base letters.
TEST(Cp437AsciiTest, AccentedLettersDrawAsTheirBaseLetters) {
  const struct {
    char32_t letter;
    char base;
  } cases[] = {
      {U'Ç', 'C'}, {U'ü', 'u'}, {U'é', 'e'}, {U'â', 'a'}, {U'ä', 'a'}, {U'à', 'a'}, {U'å', 'a'}, {U'ç', 'c'},
      {U'ê', 'e'}, {U'ë', 'e'}, {U'è', 'e'}, {U'ï', 'i'}, {U'î', 'i'}, {U'ì', 'i'}, {U'Ä', 'A'}, {U'Å', 'A'},
      {U'É', 'E'}, {U'ô', 'o'}, {U'ö', 'o'}, {U'ò', 'o'}, {U'û', 'u'}, {U'ù', 'u'}, {U'ÿ', 'y'}, {U'Ö', 'O'},
      {U'Ü', 'U'}, {U'á', 'a'}, {U'í', 'i'}, {U'ó', 'o'}, {U'ú', 'u'}, {U'ñ', 'n'}, {U'Ñ', 'N'}, {U'ß', 's'},
  };
  for (const auto& c : cases) {
    const auto byte = tk::UnicodeToCp437(c.letter);
    ASSERT_TRUE(byte) << static_cast<uint32_t>(c.letter);
    EXPECT_EQ(Cp437ToAscii(*byte), c.base) << "U+" << std::hex << static_cast<uint32_t>(c.letter);
  }
}

// What the screen tells apart by glyph stays apart in ASCII: the scroll
// bar's track and thumb, single and double frame lines (a focused button),
// the arrows, the focus pointers of small buttons; the selected option
// reads "(*)" and the control box is not a frame line.
TEST(Cp437AsciiTest, GlyphsThatMeanDifferentThingsStayDistinct) {
  const struct {
    const char* what;
    uint8_t one;
    uint8_t other;
  } pairs[] = {
      {"scroll track and thumb", 0xB0, 0xDB},       {"single and double horizontal", 0xC4, 0xCD},
      {"arrow up and down", 0x18, 0x19},            {"arrow right and left", 0x1A, 0x1B},
      {"pointer right and left", 0x10, 0x11},       {"option mark and blank", 0x07, ' '},
      {"control box and horizontal", 0xFE, 0xC4},   {"control box and blank", 0xFE, ' '},
      {"scroll track and blank", 0xB0, ' '},        {"scroll track and vertical", 0xB0, 0xB3},
  };
  for (const auto& p : pairs) EXPECT_NE(Cp437ToAscii(p.one), Cp437ToAscii(p.other)) << p.what;
  EXPECT_EQ(Cp437ToAscii(0x07), '*');
}

}  // namespace
