// SPDX-License-Identifier: MIT
#pragma once
// A property a fuzz target checks: when it does not hold, the input is a
// finding, so the target says which property failed and aborts (libFuzzer
// then saves the input as a crash).
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

}  // namespace fuzz
