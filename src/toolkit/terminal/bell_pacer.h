// SPDX-License-Identifier: MIT
#pragma once
// At most one bell per interval, so that a burst of refused characters (a
// paste, a key held down) rings once rather than once per character.
#include <cstdint>

namespace tk {

class BellPacer {
 public:
  static constexpr int64_t kIntervalMs = 100;

  // True when a bell asked for at now_ms is to ring.
  bool ring(int64_t now_ms) {
    if (rung_ && now_ms - last_ms_ < kIntervalMs) return false;
    rung_ = true;
    last_ms_ = now_ms;
    return true;
  }

 private:
  bool rung_ = false;
  int64_t last_ms_ = 0;
};

}  // namespace tk
