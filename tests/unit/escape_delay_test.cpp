// SPDX-License-Identifier: MIT
// The escape delay: 25 ms unless ESCDELAY names another whole number of
// milliseconds.
#include "toolkit/terminal/escape_delay.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeDelayTest, SettingOrTwentyFiveMilliseconds) {
  const struct {
    const char* setting;
    int ms;
  } cases[] = {
      {nullptr, 25}, {"0", 0}, {"100", 100}, {"1000", 1000},
      {"", 25},      {"abc", 25}, {"-5", 25}, {"10ms", 25}, {"99999999999", 25},
  };
  for (const auto& c : cases) EXPECT_EQ(tk::EscapeDelayMs(c.setting), c.ms) << (c.setting ? c.setting : "unset");
}

}  // namespace
