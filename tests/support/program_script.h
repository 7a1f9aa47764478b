// SPDX-License-Identifier: MIT
#pragma once
// Script steps that drive the whole program through its first windows.
#include <functional>
#include <string>

#include "toolkit/terminal/scripted_terminal.h"

namespace testing_support {

// Dismisses the opening window.
void DismissOpeningWindow(tk::ScriptedTerminal& term);
// Replaces the text of the file dialog's name box (which has the focus when
// the dialog opens) and presses Enter.
void EnterInNameBox(tk::ScriptedTerminal& term, const std::string& text);
// Both: the program opens the league of that name (relative to the folder
// the dialog starts in) and goes on to load it.
void OpenLeague(tk::ScriptedTerminal& term, const std::string& league_name);

// Leaves the editor with Alt+X, answering No (drop the changes) should it
// ask about a changed player.
void LeaveDroppingChanges(tk::ScriptedTerminal& term);

// The text of the message box shown, its lines joined by blanks; empty when
// no message box is shown.
std::string MessageBoxText();

// A script callback that may run limit times. Once more, the test fails and
// the program is ended: a fault that keeps a window up then fails the test
// instead of hanging it until the time-out.
std::function<void(tk::ScriptedTerminal&)> Bounded(std::function<void(tk::ScriptedTerminal&)> step,
                                                   int limit = 100);

}  // namespace testing_support
