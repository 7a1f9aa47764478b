// SPDX-License-Identifier: MIT
#pragma once
// Runs a routine, or the whole program, in a toolkit session on a scripted
// terminal, and tells how it ended.
#include <functional>

#include "toolkit/files/os_files.h"
#include "toolkit/terminal/scripted_terminal.h"

namespace testing_support {

struct RunOutcome {
  int status = -1;
  bool script_exhausted = false;  // the program still wanted input
};

RunOutcome RunScripted(tk::ScriptedTerminal& terminal, const std::function<void()>& routine,
                       tk::OsFiles& os = tk::SystemFiles());
RunOutcome RunProgramScripted(tk::ScriptedTerminal& terminal, tk::OsFiles& os = tk::SystemFiles());

}  // namespace testing_support
