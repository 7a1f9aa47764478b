// SPDX-License-Identifier: MIT
#include "toolkit/terminal/escape_delay.h"

#include <charconv>
#include <cstring>

namespace tk {

// Parses the setting strictly with from_chars, so a leading space or plus sign also yields the
// default.
int EscapeDelayMs(const char* setting) {
  constexpr int kDefaultMs = 25;
  if (setting == nullptr) return kDefaultMs;
  const char* end = setting + std::strlen(setting);
  int ms = 0;
  const auto [stop, error] = std::from_chars(setting, end, ms);
  // "50ms" parses as 50 but stops before end, so 25 is returned.
  if (error != std::errc() || stop != end || stop == setting || ms < 0) return kDefaultMs;
  return ms;
}

}  // namespace tk
