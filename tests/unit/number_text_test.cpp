// SPDX-License-Identifier: MIT
// Number text as the editor's boxes use it.
#include "editor/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The smallest 32-bit value is included because its magnitude does not fit in an int32_t.
TEST(NumberText, ShowsABlankWhereTheMinusWouldStand) {
  EXPECT_EQ(NumberText(45), " 45");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(255), " 255");
  EXPECT_EQ(NumberText(-3), "-3");
  EXPECT_EQ(NumberText(std::numeric_limits<int32_t>::min()), "-2147483648");
}

// Blanks and tabs are skipped even between digits, so "1 2" is 12, and reading stops at the first
// character that cannot continue the number: "1.2.3" gives 1.2. D marks an exponent as E does, and
// an exponent without digits is ignored, so "7e-x" is 7.
TEST(NumberText, ValReadsTheLeadingNumber) {
  const std::pair<const char*, double> cases[] = {
      {" 45", 45},   {"", 0},        {"abc", 0},        {"1 2", 12},     {"12x", 12},    {"-3", -3},
      {"2.5", 2.5},  {"+7", 7},      {"\t 3 . 5", 3.5}, {"- 4", -4},     {".5", 0.5},    {"5.", 5},
      {"1.2.3", 1.2}, {"--5", 0},    {"-", 0},          {".", 0},        {"0045", 45},   {"1E2", 100},
      {"1d2", 100},  {"2.5e-1", 0.25}, {"1 E +2", 100}, {"1e", 1},       {"7e-x", 7},    {"1e-999", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(Val(text), value) << '"' << text << '"';
  // A number too large becomes infinity here, whereas one too small becomes 0; the callers that
  // need an integer do the limiting.
  EXPECT_EQ(Val("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Val("-1e999"), -std::numeric_limits<double>::infinity());
}

TEST(NumberText, RoundHalfEvenRoundsHalvesToTheEvenNeighbour) {
  const std::pair<double, int32_t> cases[] = {
      {2.5, 2},     {3.5, 4},       {0.5, 0},   {1.5, 2},   {-2.5, -2}, {-3.5, -4},
      {2.4999, 2},  {2.5000001, 3}, {-0.4, 0},  {100, 100}, {2147483647.4, 2147483647}};
  for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundHalfEven(value), rounded) << value;
  // Values beyond the int32_t range, infinity included, are held at its ends, and a NaN gives 0.
  EXPECT_EQ(RoundHalfEven(1e12), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RoundHalfEven(-1e12), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
}

// Halves go to the even neighbour here too, so "254.5" is 254 and "1.5" is 2. "255.5" would round
// to 256 and is held at 255, and negative values give 0.
TEST(NumberText, TextToByteHoldsTheValueToOneByte) {
  const std::pair<const char*, uint8_t> cases[] = {
      {" 45", 45}, {"", 0},      {"abc", 0},     {"300", 255},   {"-5", 0},  {"255", 255},
      {"254.5", 254}, {"255.5", 255}, {"0.5", 0}, {"1.5", 2}, {"99999999999", 255}, {"1e999", 255}};
  for (const auto& [text, byte] : cases) EXPECT_EQ(TextToByte(text), byte) << '"' << text << '"';
}

}  // namespace
