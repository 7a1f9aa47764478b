// SPDX-License-Identifier: MIT
#pragma once
// The window F1 opens: the keys of the window in front, one key or group of
// keys a line with what it does, in the message box's colours; Esc, Enter,
// F1 or its OK button close it and leave the window under it as it was.
#include <span>
#include <string>
#include <string_view>

#include "toolkit/terminal/terminal.h"

namespace tk {

struct KeyHelpLine {
  std::string_view keys;  // empty: the line goes on with the one above
  std::string_view does;
};

// True for the key that opens the help: F1 with no modifier.
bool IsHelpKey(const InputEvent& event);

// Shows the lines in a modal window centred on the desktop, titled title.
void ShowKeyHelp(const std::string& title, std::span<const KeyHelpLine> lines);

}  // namespace tk
