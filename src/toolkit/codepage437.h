#pragma once
// Code page 437 <-> Unicode. Names in the host game's files are CP437 bytes;
// every byte has a printable glyph, so no file byte reaches a terminal as a
// control code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tk {

// The glyph drawn for a byte; 0x00 draws as a blank.
char32_t Cp437ToUnicode(uint8_t byte);

// Bytes as the text of their glyphs, in UTF-8: for every line written to a
// terminal outside the screen grid (the error report, standard error), so
// that a file or folder name cannot become a control sequence there either.
std::string GlyphText(std::string_view bytes);

// The byte for a typed character, or nothing when CP437 has no such character.
// Printable ASCII maps to itself; control characters have no byte here.
std::optional<uint8_t> UnicodeToCp437(char32_t ch);

}  // namespace tk
