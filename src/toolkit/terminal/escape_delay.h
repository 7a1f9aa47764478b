// SPDX-License-Identifier: MIT
#pragma once
// How long a lone ESC waits for the rest of a key sequence before it counts
// as the Esc key.

namespace tk {

// The ESCDELAY setting (milliseconds, a whole number from 0) when it is set
// and valid; otherwise 25 ms. Curses' own default of a second makes Esc feel
// broken, and a mistyped setting is no reason to fall back to it.
int EscapeDelayMs(const char* setting);

}  // namespace tk
