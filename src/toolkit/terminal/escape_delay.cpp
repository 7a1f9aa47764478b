// SPDX-License-Identifier: MIT
#include "toolkit/terminal/escape_delay.h"

#include <charconv>
#include <cstring>

namespace tk {

int EscapeDelayMs(const char* setting) {
  if (setting == nullptr) return kDefaultEscapeDelayMs;
  const char* end = setting + std::strlen(setting);
  int ms = 0;
  const auto [stop, error] = std::from_chars(setting, end, ms);
  // from_chars reports no error for trailing text: "50ms" yields 50 with stop at the "m", so only
  // stop != end rejects it.
  if (error != std::errc() || stop != end || stop == setting || ms < 0) return kDefaultEscapeDelayMs;
  return ms;
}

}  // namespace tk
