// SPDX-License-Identifier: MIT
#pragma once
// The modal message box: a centred window with the text and OK, Yes and No,
// or Yes, No and Cancel.
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/forms/form.h"

namespace tk {

// Builds the box; a button's click stores its answer in answer and unloads
// the box. The first button has the focus, or the second with
// kMsgBoxDefaultButton2 in buttons. Left and Up, Right and Down move the
// focus between the buttons (stopping at either end), as Tab and Shift+Tab
// do; Enter and Space act on the focused button, a button's letter acts at
// once, Esc answers with the last button (OK, No or Cancel) and F1 lists
// these keys.
std::unique_ptr<Form> BuildMessageBox(const std::string& text, int16_t buttons, const std::string& title,
                                      int16_t& answer);

}  // namespace tk
