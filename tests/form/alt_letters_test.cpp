// SPDX-License-Identifier: MIT
// An Alt+letter that is no access key of the window in front (as a terminal
// sends it: Esc and the letter in one go) rings the bell and does nothing
// else: it never acts as Esc (which would cancel the file dialog and end the
// program) and is never typed (into the pool list's search, or a box). Esc
// and then a letter typed later are still the two keys they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/players.h"
#include "players_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "toolkit/forms/session.h"

namespace {

using namespace players_test;
using testing_support::Bounded;
using testing_support::OpenLeague;
using testing_support::RunProgramScripted;
using testing_support::ScopedCurrentDir;
using tk::Key;

// What the editor shows after the keys.
struct Seen {
  std::string last_name;
  int16_t list_index = -1;
  bool marked = false;
  int beeps = 0;
};

class AltLetters : public ::testing::Test {
 protected:
  void SetUp() override {
    league = std::make_unique<LeagueOnDisk>(std::vector<testing_support::PlayerFields>{
        Linebacker("Al", "Abel"), Linebacker("Bo", "Baker"), Linebacker("Cy", "Cole")});
    here = std::make_unique<ScopedCurrentDir>(league->dir.path());
  }
  // Opens the league, moves the focus with to_focus, presses the keys and
  // looks at the editor.
  Seen Press(const std::function<void(tk::ScriptedTerminal&)>& to_focus,
             const std::function<void(tk::ScriptedTerminal&)>& keys) {
    tk::ScriptedTerminal term;
    OpenLeague(term, "LEAGUE.LGE");
    Seen seen;
    int beeps_before = 0;
    int step = 0;
    term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
      switch (step++) {
        case 0: to_focus(t); break;
        case 1:
          beeps_before = t.beeps();
          keys(t);
          break;
        case 2:
          seen = Seen{Players().control("Text1", 0).Text(), Players().get<tk::ListBox>("List1").ListIndex(),
                      Players().Caption().ends_with(" *"), t.beeps() - beeps_before};
          [[fallthrough]];
        default: testing_support::LeaveDroppingChanges(t);
      }
    }));
    EXPECT_EQ(RunProgramScripted(term).status, 0);
    return seen;
  }
  std::unique_ptr<LeagueOnDisk> league;
  std::unique_ptr<ScopedCurrentDir> here;
};

TEST_F(AltLetters, InTheEditorAnAltLetterThatIsNoKeyOnlyBeeps) {
  const auto in_list = [](tk::ScriptedTerminal& t) { t.click(kListTextCol, kFirstListRow); };
  const auto in_last_name = [](tk::ScriptedTerminal& t) { t.click(40, 2).key(Key::End); };
  const struct {
    const char* what;
    std::function<void(tk::ScriptedTerminal&)> focus;
    std::function<void(tk::ScriptedTerminal&)> keys;
    Seen expected;
  } cases[] = {
      {"Alt+C in the list", in_list, [](tk::ScriptedTerminal& t) { t.escape_with('c'); }, {"Abel", 0, false, 1}},
      {"Alt+B held in the list", in_list, [](tk::ScriptedTerminal& t) { t.alt('b'); }, {"Abel", 0, false, 1}},
      {"Alt+Q in the last name", in_last_name, [](tk::ScriptedTerminal& t) { t.escape_with('q'); },
       {"Abel", 0, false, 1}},
      {"C typed in the list", in_list, [](tk::ScriptedTerminal& t) { t.type("c"); }, {"Cole", 2, false, 0}},
      {"Esc, then C later, in the list", in_list,
       [](tk::ScriptedTerminal& t) { t.key(Key::Escape).after(300).type("c"); }, {"Cole", 2, false, 0}},
      {"Esc, then Q later, in the last name", in_last_name,
       [](tk::ScriptedTerminal& t) { t.key(Key::Escape).after(300).type("q"); }, {"Abelq", 0, true, 0}},
  };
  for (const auto& c : cases) {
    const Seen seen = Press(c.focus, c.keys);
    EXPECT_EQ(seen.last_name, c.expected.last_name) << c.what;
    EXPECT_EQ(seen.list_index, c.expected.list_index) << c.what;
    EXPECT_EQ(seen.marked, c.expected.marked) << c.what;
    EXPECT_EQ(seen.beeps, c.expected.beeps) << c.what;
  }
  EXPECT_EQ(league->PlayerBytes(),
            testing_support::PlayerFileBytes({Linebacker("Al", "Abel"), Linebacker("Bo", "Baker"), Linebacker("Cy", "Cole")}));
}

// Alt+O in the file dialog (it has no O key) leaves the dialog up with its
// name box as it was; only Esc cancels it.
TEST_F(AltLetters, InTheFileDialogAnAltLetterThatIsNoKeyNeitherCancelsNorTypes) {
  tk::ScriptedTerminal term;
  testing_support::DismissOpeningWindow(term);
  std::string name_before, name_after;
  bool still_up = false;
  int beeps = 0;
  int step = 0;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    tk::Form* dialog = tk::Session::Current().Find("FileOpen");
    switch (step++) {
      case 0:
        ASSERT_NE(dialog, nullptr);
        name_before = dialog->control("Name").Text();
        beeps = t.beeps();
        t.escape_with('o').alt('z');
        break;
      case 1:
        still_up = dialog != nullptr;
        if (dialog) name_after = dialog->control("Name").Text();
        beeps = t.beeps() - beeps;
        [[fallthrough]];
      default: t.key(Key::Escape);
    }
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  EXPECT_TRUE(still_up);
  EXPECT_EQ(name_after, name_before);
  EXPECT_EQ(beeps, 2);
}

}  // namespace
