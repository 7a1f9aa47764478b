#include "support/program_script.h"

namespace testing_support {

void DismissOpeningWindow(tk::ScriptedTerminal& term) { term.key(tk::Key::Enter); }

void EnterInNameBox(tk::ScriptedTerminal& term, const std::string& text) {
  term.key(tk::Key::End);
  for (int i = 0; i < 120; ++i) term.key(tk::Key::Backspace);
  term.type(text).key(tk::Key::Enter);
}

void OpenLeague(tk::ScriptedTerminal& term, const std::string& league_name) {
  DismissOpeningWindow(term);
  EnterInNameBox(term, league_name);
}

}  // namespace testing_support
