// SPDX-License-Identifier: MIT
#include "support/program_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "toolkit/forms/session.h"

namespace testing_support {

// Queues keys on a scripted terminal to get the program through its first windows and out again,
// and reads the message box of the current session. OpenLeague chains the first two steps, so it
// fits only a program that has just started.
void DismissOpeningWindow(tk::ScriptedTerminal& term) { term.key(tk::Key::Enter); }

void LeaveDroppingChanges(tk::ScriptedTerminal& term) { term.alt('x').alt('n'); }

std::string MessageBoxText() {
  const tk::Form* box = tk::Session::Current().Find("MsgBox");
  if (!box) return {};
  std::string text = box->control("Label1").Caption();
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

void EnterInNameBox(tk::ScriptedTerminal& term, const std::string& text) {
  // Backspace deletes to the left, so the cursor goes to the end first; the 120 presses clear a
  // name of up to that length.
  term.key(tk::Key::End);
  for (int i = 0; i < 120; ++i) term.key(tk::Key::Backspace);
  term.type(text).key(tk::Key::Enter);
}

void OpenLeague(tk::ScriptedTerminal& term, const std::string& league_name) {
  DismissOpeningWindow(term);
  EnterInNameBox(term, league_name);
}

std::function<void(tk::ScriptedTerminal&)> Bounded(std::function<void(tk::ScriptedTerminal&)> step, int limit) {
  // std::function may be copied; the shared counter makes all copies count towards one limit.
  auto calls = std::make_shared<int>(0);
  return [step = std::move(step), limit, calls](tk::ScriptedTerminal& term) {
    // With limit 2, the third call is the one that fails.
    if (++*calls > limit) {
      ADD_FAILURE() << "the script ran out " << *calls << " times: the program did not go where the test led it";
      tk::Session::Current().End(1);
    }
    step(term);
  };
}

}  // namespace testing_support
