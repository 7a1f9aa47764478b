// SPDX-License-Identifier: MIT
#pragma once
// UTF-8, for typed text, for file names and for showing CP437 glyphs as
// text. One reader serves input and output: it accepts only well-formed
// sequences (the shortest form, no surrogates, nothing above U+10FFFF).
#include <cstddef>
#include <string>
#include <string_view>

namespace tk {

void AppendUtf8(std::string& out, char32_t ch);

// What the bytes at the front of a text spell.
struct Utf8Character {
  enum class Kind { Valid, Invalid, CutOff };
  Kind kind = Kind::Invalid;
  char32_t ch = 0;    // for Valid
  size_t length = 1;  // bytes the character takes; 1 for an invalid byte
};
// Valid with the character and its length; Invalid when the first byte
// starts no well-formed sequence (length 1: the byte after it is read on
// its own); CutOff when the text ends inside a sequence that is well
// formed so far.
Utf8Character ReadUtf8(std::string_view text);

// Decodes the character at i and moves i past it; an invalid byte, or the
// first byte of a sequence cut off by the text's end, decodes as U+FFFD
// and moves i by one byte only.
char32_t NextUtf8(std::string_view text, size_t& i);

}  // namespace tk
