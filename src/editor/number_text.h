// SPDX-License-Identifier: MIT
#pragma once
// The old runtime's conversions between numbers and text, as the editor's
// boxes use them: numbers shown with a blank where a minus would stand, text
// read the lenient way (blanks ignored, reading stops at the first character
// that cannot belong to a number), integers rounded half to even.
#include <cstdint>
#include <string>
#include <string_view>

// The decimal digits of value, after "-" or, for 0 and above, one blank:
// 45 gives " 45", -3 gives "-3".
std::string NumberText(int32_t value);

// The number at the start of text: blanks and tabs are skipped wherever they
// stand; then an optional sign, digits with an optional decimal point, and an
// optional exponent (E or D, optional sign, digits). Reading stops at the
// first character that cannot continue the number; no number gives 0.
double Val(std::string_view text);

// value rounded to the nearest integer, halves to the even one, held to the
// 32-bit range (NaN gives 0).
int32_t RoundHalfEven(double value);

// A box's text as one record byte: its value rounded, held to 0..255, so an
// out-of-range value never wraps around.
uint8_t TextToByte(std::string_view text);
