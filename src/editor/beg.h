// SPDX-License-Identifier: MIT
#pragma once
// The opening window: what the program is for, and an OK button.
#include <span>

#include "toolkit/forms/form.h"

extern const tk::FormLayout kBegForm;
std::span<const tk::ControlRow> BegLayout();

// The form, loaded on first use.
tk::Form& Beg();
