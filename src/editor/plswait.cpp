// SPDX-License-Identifier: MIT
#include "editor/plswait.h"

#include <array>

#include "toolkit/forms/session.h"

namespace {

using tk::ControlKind;

// PlswaitLayout returns a view of this table, not a copy, so it has to stay at namespace scope; a
// span of a local array would dangle.
constexpr std::array kControls{
    tk::ControlRow{ControlKind::Label, "Label1", -1, 1, 1, 37, 1, 0, 7, "System Processing, Please Wait", 0, 0},
    tk::ControlRow{ControlKind::MhGauge, "Gage", -1, 1, 3, 37, 3, 0, 7, "", 1, tk::kFrameSingle},
};

}  // namespace

const tk::FormLayout kPlswaitForm{"Plswait", 20, 8, 42, 8, 0, 7, "System Message", tk::FrameStyle::Single, true, false,
                                false, kControls, {}, nullptr};

std::span<const tk::ControlRow> PlswaitLayout() { return kControls; }

// Asks the current session on each call and keeps no reference here.
tk::Form& Plswait() { return tk::Session::Current().Load(kPlswaitForm); }
