// SPDX-License-Identifier: MIT
#pragma once
// toolkit/text: the text rules every floor uses (code page 437, UTF-8,
// fitting text into a room, text made printable, the ASCII case rule).
// Includes nothing of the toolkit outside this folder.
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

// The printable ASCII character drawn for a byte where the terminal cannot
// show the CP437 glyphs: a letter with an accent as its base letter (é as
// e, Ñ as N, ß as s), single frame lines as + - |, double ones as + = |,
// and every other glyph as a look-alike that keeps apart what the screen
// tells apart (the scroll bar's track : and thumb #, the option mark *).
// Only the drawing changes; the bytes stored stay as they are.
char Cp437ToAscii(uint8_t byte);

}  // namespace tk
