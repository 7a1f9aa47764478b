// SPDX-License-Identifier: MIT
#pragma once
// The progress window shown while the league is loaded: its title names the
// running pass, its gauge shows how far the pass has come.
#include <span>

#include "toolkit/forms/form.h"

extern const tk::FormLayout kPlswaitForm;
std::span<const tk::ControlRow> PlswaitLayout();

tk::Form& Plswait();
