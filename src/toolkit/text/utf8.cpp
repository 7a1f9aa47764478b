// SPDX-License-Identifier: MIT
#include "toolkit/text/utf8.h"

#include <cstdint>

namespace tk {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

Utf8Character ReadUtf8(std::string_view text) {
  using Kind = Utf8Character::Kind;
  const auto first = static_cast<uint8_t>(text.front());
  if (first < 0x80) return {Kind::Valid, first, 1};
  // The length a first byte announces, and the range its second byte must
  // fall in: narrower than 80-BF where the shortest form, the surrogates
  // or the U+10FFFF limit demand it (the table of well-formed sequences).
  size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  char32_t ch = first & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if (k >= text.size()) return {Kind::CutOff, 0, text.size()};
    const auto b = static_cast<uint8_t>(text[k]);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return {};
    ch = (ch << 6) | (b & 0x3F);
  }
  return {Kind::Valid, ch, length};
}

char32_t NextUtf8(std::string_view text, size_t& i) {
  const Utf8Character c = ReadUtf8(text.substr(i));
  if (c.kind != Utf8Character::Kind::Valid) {
    ++i;
    return 0xFFFD;
  }
  i += c.length;
  return c.ch;
}

}  // namespace tk
