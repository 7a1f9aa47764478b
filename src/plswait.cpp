/*
 * Describes a small message window, one line of text above a gauge, as constant tables that the
 * layout accessor exposes as a view, and has the current session load the form whenever it is
 * asked for.
 */
#include "plswait.h"

#include <array>

#include "toolkit/session.h"

namespace {

using tk::ControlKind;

constexpr std::array kControls{
    tk::ControlSpec{ControlKind::Label, "Label1", -1, 1, 1, 37, 1, 0, 7, "System Processing, Please Wait", 0, 0},
    tk::ControlSpec{ControlKind::MhGauge, "Gage", -1, 1, 3, 37, 3, 0, 7, "", 1, tk::kFrameSingle},
};

}  // namespace

const tk::FormSpec kPlswaitForm{"Plswait", 20, 8, 42, 8, 0, 7, "System Message", tk::FrameStyle::Single, true, false,
                                false, kControls, {}, nullptr};

std::span<const tk::ControlSpec> PlswaitLayout() { return kControls; }

tk::Form& Plswait() { return tk::Session::Current().Load(kPlswaitForm); }
