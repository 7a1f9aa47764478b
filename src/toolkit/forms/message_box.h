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
// the box. Esc answers with the last button: OK, No or Cancel.
std::unique_ptr<Form> BuildMessageBox(const std::string& text, int16_t buttons, const std::string& title,
                                      int16_t& answer);

}  // namespace tk
