// SPDX-License-Identifier: MIT
// The boxes' number text is read the same in every locale the program may
// run in: a decimal point is '.', also where the locale writes ','.
#include <clocale>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "editor/number_text.h"

namespace {

TEST(NumberTextLocale, ValReadsAPointInALocaleOfDecimalCommas) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  bool found = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (std::setlocale(LC_ALL, name) != nullptr) {
      found = true;
      break;
    }
  if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";
  EXPECT_EQ(Val("2.5"), 2.5);
  EXPECT_EQ(Val("2,5"), 2.0);
  EXPECT_EQ(Val("1.5e1"), 15.0);
  EXPECT_EQ(Val("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(RoundHalfEven(Val("44.5")), 44);
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
