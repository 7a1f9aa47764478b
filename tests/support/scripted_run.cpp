// SPDX-License-Identifier: MIT
#include "support/scripted_run.h"

#include "program.h"
#include "toolkit/files/file_services.h"
#include "toolkit/forms/session.h"

namespace testing_support {

// Runs a routine or the whole program on a scripted terminal and turns ScriptExhausted into a flag
// in the outcome, with status left at -1. Other exceptions pass through to the caller.
RunOutcome RunScripted(tk::ScriptedTerminal& terminal, const std::function<void()>& routine, tk::OsFiles& os) {
  RunOutcome outcome;
  try {
    // Declared before the session that is given it, and so destroyed after it.
    tk::FileServices files(os);
    tk::Session session(terminal, files);
    outcome.status = session.Run(routine, "TEST");
  } catch (const tk::ScriptExhausted&) {
    outcome.script_exhausted = true;
  }
  return outcome;
}

RunOutcome RunProgramScripted(tk::ScriptedTerminal& terminal, tk::OsFiles& os) {
  RunOutcome outcome;
  try {
    outcome.status = RunQuillmoor(terminal, os);
  } catch (const tk::ScriptExhausted&) {
    outcome.script_exhausted = true;
  }
  return outcome;
}

}  // namespace testing_support
