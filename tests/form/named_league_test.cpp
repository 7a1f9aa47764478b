// SPDX-License-Identifier: MIT
// A league named on the command line: opened at once, as if confirmed in the
// file dialog, or refused with the dialog's message and then the dialog in
// the league's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program.h"
#include "support/league_fixture.h"
#include "support/temp_dir.h"
#include "toolkit/forms/session.h"
#include "toolkit/terminal/scripted_terminal.h"
#include "toolkit/text/ascii_case.h"

namespace {

using testing_support::LeagueBytes;
using testing_support::PlayerFileBytes;
using testing_support::PlayerFields;
using testing_support::ScopedCurrentDir;
using testing_support::SnapshotTree;
using testing_support::TempDir;
using testing_support::WriteFileBytes;
using tk::Key;

// Running out of script means the program still waits for input. The exception becomes a recorded
// failure and -1, a status no test here expects, so the check of the status fails too and the
// cases left in a loop still run.
int RunNamed(tk::ScriptedTerminal& term, const std::string& league) {
  try {
    return RunQuillmoor(term, tk::SystemFiles(), league);
  } catch (const tk::ScriptExhausted&) {
    ADD_FAILURE() << "the program still wanted input";
    return -1;
  }
}

tk::Form* Find(const char* form) { return tk::Session::Current().Find(form); }

// Three records are written and only the middle one is changed: zero years make it a rookie, so
// its name can be looked for in the pool the editor opens with.
void WriteLeague(const std::filesystem::path& league, const std::filesystem::path& players) {
  WriteFileBytes(league, LeagueBytes(400, {{0, testing_support::RosterOf(2)}}));
  std::vector<PlayerFields> records(3);
  records[1].years = 0;
  records[1].last = "Rookie";
  WriteFileBytes(players, PlayerFileBytes(records));
}

TEST(NamedLeague, OpensTheEditorWithoutTheOpeningWindowOrTheDialog) {
  TempDir dir;
  std::filesystem::create_directory(dir / "games");
  WriteLeague(dir / "games" / "league1.lge", dir / "games" / "league1.pyr");
  const auto before = SnapshotTree(dir.path());
  ScopedCurrentDir here(dir.path());
  tk::ScriptedTerminal term;
  int steps = 0;
  bool editor_first = false, rookie_loaded = false;
  // The first call comes with nothing scripted before it, so it sees what the program shows by
  // itself. Alt+X then has to end the run: a second call ends the session with 1, which fails the
  // check for 0.
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    if (steps++ > 0) return tk::Session::Current().End(1);  // a fault: never loop
    editor_first = Find("Players") != nullptr && Find("Beg") == nullptr && Find("FileOpen") == nullptr;
    rookie_loaded = t.shows("Rookie");
    t.alt('x');
  });
  // The folder and the file in other cases than on disk, relative to here.
  EXPECT_EQ(RunNamed(term, "GAMES/League1.LGE"), 0);
  EXPECT_TRUE(editor_first);
  EXPECT_TRUE(rookie_loaded);
  EXPECT_EQ(SnapshotTree(dir.path()), before);
}

struct RefusedCase {
  std::string what;
  std::string named;               // relative to the temporary folder
  std::vector<std::string> texts;  // the message shows them all
};

TEST(NamedLeague, RefusedOneShowsItsMessageThenTheDialogInItsFolder) {
  const std::vector<RefusedCase> cases{
      {"no player file", "seasons/ALONE.LGE", {"ALONE.LGE", "has no player file", "ALONE.PYR"}},
      {"not a league file name", "seasons/KEPT.PYR", {"Invalid League File"}},
      {"no such file", "seasons/ghost.lge", {"ghost.lge"}},
  };
  for (const RefusedCase& c : cases) {
    TempDir dir;
    std::filesystem::create_directory(dir / "seasons");
    // ALONE.LGE gets no player file beside it, while KEPT has both, so KEPT.PYR names a file that
    // exists and is refused for its name. Nothing is written for ghost.lge.
    WriteFileBytes(dir / "seasons" / "ALONE.LGE", LeagueBytes(200, {}));
    WriteLeague(dir / "seasons" / "KEPT.LGE", dir / "seasons" / "KEPT.PYR");
    const auto before = SnapshotTree(dir.path());
    const std::string folder = std::filesystem::canonical(dir / "seasons").string();
    ScopedCurrentDir here(dir.path());
    tk::ScriptedTerminal term;
    bool told = false;
    std::string directory, name;
    int steps = 0;
    term.on_script_end([&](tk::ScriptedTerminal& t) {
      switch (steps++) {
        case 0:
          // The dialog must not be open yet: told starts from that, and a text missing from the
          // screen turns it false.
          told = Find("FileOpen") == nullptr;
          for (const std::string& text : c.texts) told = told && t.shows(text);
          t.key(Key::Enter);
          break;
        case 1:
          // Without a dialog both strings stay empty and the comparisons after the run fail, with
          // no null form used.
          if (tk::Form* dialog = Find("FileOpen")) {
            directory = dialog->control("DirLabel").Caption();
            name = dialog->control("Name").Text();
          }
          t.key(Key::Escape);
          break;
        default: tk::Session::Current().End(1);  // a fault: never loop
      }
    });
    EXPECT_EQ(RunNamed(term, c.named), 0) << c.what;
    EXPECT_TRUE(told) << c.what;
    EXPECT_EQ(directory, "Directory: " + folder) << c.what;
    // The Name box holds the whole path in capitals, though the label keeps the folder's case:
    // seasons/ghost.lge ends in /SEASONS/GHOST.LGE.
    EXPECT_EQ(name, tk::UpperCase(folder + "/" + std::filesystem::path(c.named).filename().string())) << c.what;
    EXPECT_EQ(SnapshotTree(dir.path()), before) << c.what;
  }
}

}  // namespace
