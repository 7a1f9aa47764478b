// SPDX-License-Identifier: MIT
#pragma once
// The keys a terminal sends as sequences: the terminfo capabilities that
// name them, and the sequences of xterm and the terminals like it that no
// terminal description names.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/terminal/terminal.h"

namespace tk {

struct KeyPress {
  Key key = Key::None;
  bool alt = false;
  bool ctrl = false;
  bool operator==(const KeyPress&) const = default;
};

// The terminfo capabilities of the keys the toolkit knows, each with its
// key: the plain keys ("kcuu1" is Up) and the cursor and editing keys with
// a modifier suffix ("kDN3" is Alt+Down). At start-up the terminal reads
// the sequence of each one its description has.
std::vector<std::pair<std::string, KeyPress>> TerminfoKeys();

// A key sequence the terminal description does not name, as xterm and the
// terminals like it send one: the bytes after ESC, a CSI ("[1;3B" is
// Alt+Down, "[4~" End) or SS3 ("OH" Home) sequence. Nothing when it is no
// key the toolkit knows; the terminal drops such a sequence rather than
// letting its bytes pass as typed text.
std::optional<KeyPress> DecodeEscapeSequence(std::string_view after_escape);

}  // namespace tk
