// SPDX-License-Identifier: MIT
// The position list, opened: arrows move through it and show their entry in
// the box; Enter keeps the entry arrowed to, Esc closes the list and puts
// back the entry it had when it opened (no change, no unsaved-changes mark,
// nothing to ask on leaving).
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

// The position box's field and its arrow, in screen cells.
constexpr int kPositionCol = 38;
constexpr int kPositionArrowCol = 42;
constexpr int kPositionRow = 7;

// Each case runs the whole program on its own two-player league: open the list, press keys, look
// at the editor, then leave.
TEST(DropDown, EscPutsBackTheEntryTheListHadAndEnterKeepsTheNewOne) {
  using Step = std::function<void(tk::ScriptedTerminal&)>;
  // The click puts the focus on the box first, so that the key reaches it.
  const Step by_f4 = [](tk::ScriptedTerminal& t) { t.click(kPositionCol, kPositionRow).key(Key::F4); };
  const Step by_alt_down = [](tk::ScriptedTerminal& t) { t.click(kPositionCol, kPositionRow).key(Key::Down, true); };
  const Step by_arrow_click = [](tk::ScriptedTerminal& t) { t.click(kPositionArrowCol, kPositionRow); };
  // Both players start at LB and one Down leads to S. The last case keeps S with Enter, reopens
  // the list and moves on, so Esc must return to S, the entry at the second opening, and not to
  // the LB of the start.
  const struct {
    const char* what;
    Step open;
    Step keys;
    std::string shown;
    bool marked;
    bool asked_on_leaving;
  } cases[] = {
      {"F4, Down, Down, Esc", by_f4, [](tk::ScriptedTerminal& t) { t.key(Key::Down).key(Key::Down).key(Key::Escape); },
       "LB", false, false},
      {"Alt+Down, Up, Esc", by_alt_down, [](tk::ScriptedTerminal& t) { t.key(Key::Up).key(Key::Escape); }, "LB", false,
       false},
      {"arrow clicked, End, Esc", by_arrow_click, [](tk::ScriptedTerminal& t) { t.key(Key::End).key(Key::Escape); },
       "LB", false, false},
      {"F4, Esc", by_f4, [](tk::ScriptedTerminal& t) { t.key(Key::Escape); }, "LB", false, false},
      {"F4, Down, Enter", by_f4, [](tk::ScriptedTerminal& t) { t.key(Key::Down).key(Key::Enter); }, "S", true, true},
      {"F4, Down, Enter, F4, Down, Esc", by_f4,
       [](tk::ScriptedTerminal& t) { t.key(Key::Down).key(Key::Enter).key(Key::F4).key(Key::Down).key(Key::Escape); },
       "S", true, true},
  };
  for (const auto& c : cases) {
    LeagueOnDisk league({Linebacker("Al", "Abel"), Linebacker("Bo", "Baker")});
    // The league is opened by its bare file name, so its directory has to be current before the
    // program runs.
    ScopedCurrentDir here(league.dir.path());
    tk::ScriptedTerminal term;
    OpenLeague(term, "LEAGUE.LGE");
    std::string shown, asked;
    // Starts as true so that a run which never reaches the look at the editor fails the check
    // below.
    bool open_after = true, marked = false;
    int step = 0;
    // The handler runs each time the queued input is used up, so each step sees the result of the
    // keys sent by the one before.
    term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
      switch (step++) {
        case 0: c.open(t); break;
        case 1: c.keys(t); break;
        // The box, list and caption are read before F10 is sent, while the editor is still as the
        // keys left it.
        case 2:
          shown = Players().control("Combo1").Text();
          open_after = Players().get<tk::ComboBox>("Combo1").dropped_down();
          marked = Players().Caption().ends_with(" *");
          t.key(Key::F10);
          break;
        case 3:
          // Text here means that leaving raised a question; if the run ends at F10, asked stays
          // empty.
          asked = testing_support::MessageBoxText();
          [[fallthrough]];
        // Alt+N answers No, dropping the change, and is repeated on any further call until the
        // program ends.
        default: t.alt('n');
      }
    }));
    EXPECT_EQ(RunProgramScripted(term).status, 0) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_FALSE(open_after) << c.what;
    EXPECT_EQ(marked, c.marked) << c.what;
    EXPECT_EQ(!asked.empty(), c.asked_on_leaving) << c.what << ": " << asked;
    // The file stays as it was even where Enter kept S, because that entry was never saved.
    EXPECT_EQ(league.PlayerBytes(), testing_support::PlayerFileBytes({Linebacker("Al", "Abel"), Linebacker("Bo", "Baker")}))
        << c.what;
  }
}

}  // namespace
