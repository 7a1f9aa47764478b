// Code page 437: the glyph drawn for every byte, and the byte for a typed
// character. The upper half is checked against the C library's own IBM437
// converter, so a slip in the table shows up byte by byte.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <set>

#include "toolkit/codepage437.h"

namespace {

using tk::Cp437ToUnicode;
using tk::UnicodeToCp437;

// The C library's IBM437 -> UTF-32 conversion of one byte, or 0 when it
// has no converter for it.
char32_t ConvertedByIconv(iconv_t cd, uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  char32_t out[2] = {};
  char* in_ptr = in;
  size_t in_left = 1;
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t out_left = sizeof out;
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) return 0;
  return out[0];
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

}  // namespace
