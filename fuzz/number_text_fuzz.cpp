// SPDX-License-Identifier: MIT
// The old runtime's number conversions: a number shown as text reads back as
// the same number; reading text ignores blanks and tabs wherever they stand
// and stops at the first character that cannot continue the number; rounding
// goes to the nearest integer, halves to the even one; and a box's value is
// held to 0..255 as a record byte, never wrapping round.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "editor/number_text.h"
#include "require.h"

namespace {

using fuzz::Require;

bool SameNumber(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CheckNumberText(int32_t value) {
  const std::string text = NumberText(value);
  Require(text.front() == (value < 0 ? '-' : ' '), "a blank stands where a minus would");
  Require(Val(text) == value, "a number shown as text reads back the same");
  Require(RoundHalfEven(Val(text)) == value, "and rounds to itself");
}

void CheckVal(const std::string& text, const std::string& tail) {
  const double value = Val(text);
  Require(!std::isnan(value), "reading text never gives NaN");
  std::string packed;
  for (const char c : text)
    if (c != ' ' && c != '\t') packed += c;
  Require(SameNumber(Val(packed), value), "blanks and tabs are ignored wherever they stand");
  Require(SameNumber(Val(text + "x" + tail), value), "reading stops at a character that cannot continue the number");
  const uint8_t byte = TextToByte(text);
  if (value > 255) Require(byte == 255, "a value above 255 is held to 255");
  if (value < 0) Require(byte == 0, "a value below 0 is held to 0");
  if (value >= 0 && value <= 255) Require(byte == RoundHalfEven(value), "a value in range is rounded");
}

void CheckRounding(double value) {
  const int32_t rounded = RoundHalfEven(value);
  constexpr auto kMax = std::numeric_limits<int32_t>::max();
  constexpr auto kMin = std::numeric_limits<int32_t>::min();
  if (std::isnan(value)) {
    Require(rounded == 0, "NaN rounds to 0");
  } else if (value >= kMax) {
    Require(rounded == kMax, "a value above the 32-bit range is held to its top");
  } else if (value <= kMin) {
    Require(rounded == kMin, "a value below the 32-bit range is held to its bottom");
  } else {
    const double distance = std::fabs(value - rounded);
    Require(distance <= 0.5, "rounding goes to the nearest integer");
    if (distance == 0.5) Require(rounded % 2 == 0, "a half goes to the even integer");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  CheckNumberText(input.ConsumeIntegral<int32_t>());
  CheckRounding(input.ConsumeFloatingPoint<double>());
  const std::string tail = input.ConsumeRandomLengthString(16);
  CheckVal(input.ConsumeRemainingBytesAsString(), tail);
  return 0;
}
