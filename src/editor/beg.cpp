// SPDX-License-Identifier: MIT
#include "editor/beg.h"

#include <array>

#include "toolkit/forms/session.h"

namespace {

using tk::ControlKind;

// The pieces join into one string, so the blank ending each piece keeps words apart; only the \n
// marks break lines.
constexpr const char* kDescription =
    "Quillmoor is a companion utility for the league files of your football-management game. "
    "It opens a league, works out which players no team's roster names, and lets you edit the "
    "players of the free-agent pool as well as the rookies: names, position, years and ratings.\n"
    "\n"
    "It is meant for draft time, when a new season's college players are brought into the "
    "league's draft pool.";

void Command1_Click() { tk::Session::Current().Unload(Beg()); }

constexpr std::array kControls{
    tk::ControlRow{ControlKind::Label, "Label1", -1, 0, 1, 63, 12, 0, 5, kDescription, 0, tk::kFrameDouble},
    tk::ControlRow{ControlKind::CommandButton, "Command1", -1, 50, 17, 12, 3, 0, 5, "&Ok", 1, 0},
};

// The handler is tied to its button by the text "Command1", which must match the name in
// kControls; renaming one means renaming the other.
const std::array kWiring{
    tk::Wiring{"Command1", tk::Event::Click, &Command1_Click},
};

}  // namespace

// Stands below both tables because objects in one file are initialised in order.
const tk::FormLayout kBegForm{"Beg", 8, 1, 65, 22, 0, 5, "Quillmoor", tk::FrameStyle::Single, true, true, true,
                            kControls, kWiring, nullptr};

// The span views a static array, so it stays valid for the whole run.
std::span<const tk::ControlRow> BegLayout() { return kControls; }

tk::Form& Beg() { return tk::Session::Current().Load(kBegForm); }
