// SPDX-License-Identifier: MIT
#pragma once
// How long input waits: a lone ESC for the rest of a key sequence before it
// counts as the Esc key, and the terminal for the rest of anything it has
// begun to send.
#include <cstdint>

namespace tk {

inline constexpr int kDefaultEscapeDelayMs = 25;

// The lost-answer limit: an answer to a position request that has not come
// within it is taken as lost, and a sequence, a string or a paste that has
// begun is taken as cut off only after this long a silence. A link that
// stalls for less (SSH over a poor network, a busy multiplexer) never makes
// a terminal's bytes typed.
inline constexpr int64_t kLostAnswerMs = 3000;

// The ESCDELAY setting (milliseconds, a whole number from 0) when it is set
// and valid; otherwise 25 ms. Curses' own default of a second makes Esc feel
// broken, and a mistyped setting is no reason to fall back to it.
int EscapeDelayMs(const char* setting);

}  // namespace tk
