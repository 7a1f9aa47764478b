// SPDX-License-Identifier: MIT
#include "toolkit/text/codepage437.h"

#include <array>
#include <string_view>

#include "toolkit/text/utf8.h"

namespace tk {

namespace {

// The glyph of every byte. 0x00 is a blank; 0x01-0x1F and 0x7F are the
// glyphs the display adapter drew for them, so no byte is a control code.
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 0x10
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    // 0x30
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 0x40
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    // 0x50
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    // 0x60
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    // 0x70
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    // 0x90
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    // 0xA0
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // 0xB0
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    // 0xC0
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    // 0xD0
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    // 0xF0
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// The ASCII stand-ins of the bytes below 0x20 and of the upper half,
// sixteen to a row in the order of the glyph table above.
constexpr std::array<std::string_view, 2> kAsciiLow = {
    " oo*****#o#oo??*",  // 0x00: blank, faces, suits, bullet, circles, notes, sun
    "><|!PS-|^v><L-^v",  // 0x10: pointers, arrows, pilcrow, section sign
};
constexpr std::array<std::string_view, 8> kAsciiHigh = {
    "CueaaaaceeeiiiAA",  // 0x80: accented letters
    "EaAooouuyOUcLYPf",  // 0x90: accented letters, currency signs
    "aiounNao?--?\?!<>",  // 0xA0: accented letters, ordinals, fractions, guillemets
    ":%#|++++++|+++++",  // 0xB0: shades, frame pieces
    "++++-++++++++=++",  // 0xC0: frame pieces
    "+++++++++++#_||~",  // 0xD0: frame pieces, blocks
    "asGpSsutFOOd?fen",  // 0xE0: Greek letters, infinity, intersection
    "=+><||/~o..vn2# ",  // 0xF0: maths signs, degree, dots, square root, square, blank
};

}  // namespace

char Cp437ToAscii(uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return static_cast<char>(byte);
  if (byte == 0x7F) return '?';  // the house
  if (byte < 0x20) return kAsciiLow[byte >> 4][byte & 0x0F];
  return kAsciiHigh[(byte >> 4) - 8][byte & 0x0F];
}

char32_t Cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

std::string GlyphText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char b : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(b)));
  return out;
}

std::optional<uint8_t> UnicodeToCp437(char32_t ch) {
  if (ch < 0x20 || ch == 0x7F) return std::nullopt;
  if (ch < 0x7F) return static_cast<uint8_t>(ch);
  // Beyond ASCII: the glyphs of 0x01-0x1F, 0x7F and the upper half.
  for (unsigned byte = 1; byte < kGlyphs.size(); ++byte)
    if (kGlyphs[byte] == ch) return static_cast<uint8_t>(byte);
  return std::nullopt;
}

}  // namespace tk
