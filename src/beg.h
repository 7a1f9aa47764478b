#pragma once
// The opening window: what the program is for, and an OK button.
#include <span>

#include "toolkit/form.h"

extern const tk::FormSpec kBegForm;
std::span<const tk::ControlSpec> BegLayout();

// The form, loaded on first use.
tk::Form& Beg();
