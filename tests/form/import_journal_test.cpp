// SPDX-License-Identifier: MIT
// The editor opening a league whose import was cut off: a sound rollback
// journal is applied before anything is read, and a message says so; a torn
// one that no write can have followed is removed, and a message says so; a
// torn one whose record the file no longer holds is refused in a message,
// the league is not opened, and neither the player file nor the journal
// changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/import_journal.h"
#include "data/player_file.h"
#include "program.h"
#include "support/league_fixture.h"
#include "support/temp_dir.h"
#include "toolkit/forms/session.h"
#include "toolkit/terminal/scripted_terminal.h"

namespace {

using testing_support::LeagueBytes;
using testing_support::PlayerFileBytes;
using testing_support::PlayerFields;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;
using tk::Key;

// Covers what the editor does at start-up with a league that still has an import journal beside
// its player file. CutOffLeague builds that state on disk and keeps the expected bytes in memory.
// RunEditor then runs the whole program on the league's path while a script-end handler answers
// each window in turn. The handler only records what it saw; the checks on messages and on file
// bytes come after the program has returned.
tk::Form* Find(const char* form) { return tk::Session::Current().Find(form); }

struct CutOffLeague {
  TempDir dir;
  std::vector<uint8_t> players, old_second;
  std::vector<uint8_t> journal;
  CutOffLeague() {
    WriteFileBytes(dir / "L.LGE", LeagueBytes(400, {{0, testing_support::RosterOf(2)}}));
    std::vector<PlayerFields> records(3);
    records[1].years = 0;
    records[1].last = "Imported";
    players = PlayerFileBytes(records);
    WriteFileBytes(dir / "L.PYR", players);
    // The journal of an import that changed record 2: its old bytes name
    // the rookie "Before".
    records[1].last = "Before";
    const std::vector<uint8_t> old_file = PlayerFileBytes(records);
    old_second.assign(old_file.begin() + kPlayerRecordLength, old_file.begin() + 2 * kPlayerRecordLength);
    const std::vector<tk::RecordChange> changes{{2, old_second, old_second}};
    {
      ImportJournal writer(tk::SystemFiles());
      tk::FileStat player;
      EXPECT_EQ(tk::SystemFiles().stat((dir / "L.PYR").string(), player), 0);
      EXPECT_EQ(writer.write((dir / "L.PYR").string(), player, static_cast<int64_t>(players.size()), changes), "");
    }
    journal = ReadFileBytes(dir / "L.PYR-journal");
  }
};

// Input that runs out would otherwise leave as an exception. Here it becomes a recorded failure
// and the status -1, which also fails the caller's check for 0.
int RunEditor(tk::ScriptedTerminal& term, const std::string& league) {
  try {
    return RunQuillmoor(term, tk::SystemFiles(), league);
  } catch (const tk::ScriptExhausted&) {
    ADD_FAILURE() << "the program still wanted input";
    return -1;
  }
}

TEST(ImportJournalInTheEditor, ASoundJournalIsAppliedAndSaidBeforeTheLeagueLoads) {
  CutOffLeague league;
  tk::ScriptedTerminal term;
  int steps = 0;
  bool told = false, restored_shown = false;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    switch (steps++) {
      case 0:
        // Where the box wraps the message depends on the folder's path: its
        // start, and a word after the path.
        told = Find("Players") == nullptr && t.shows("An import into") && t.shows("rollback");
        t.key(Key::Enter);
        break;
      case 1:
        restored_shown = Find("Players") != nullptr && t.shows("Before") && !t.shows("Imported");
        t.alt('x');
        break;
      default: tk::Session::Current().End(1);  // a fault: never loop
    }
  });
  EXPECT_EQ(RunEditor(term, (league.dir / "L.LGE").string()), 0);
  EXPECT_TRUE(told);
  EXPECT_TRUE(restored_shown);
  std::vector<uint8_t> expected = league.players;
  std::copy(league.old_second.begin(), league.old_second.end(), expected.begin() + kPlayerRecordLength);
  EXPECT_EQ(ReadFileBytes(league.dir / "L.PYR"), expected);
  EXPECT_FALSE(std::filesystem::exists(league.dir / "L.PYR-journal"));
}

TEST(ImportJournalInTheEditor, ATornJournalBeforeItsFirstRecordIsRemovedAndTheLeagueOpens) {
  CutOffLeague league;
  // Cut inside its one record: nothing can have been written after it.
  const std::vector<uint8_t> torn(league.journal.begin(), league.journal.end() - 9);
  WriteFileBytes(league.dir / "L.PYR-journal", torn);
  tk::ScriptedTerminal term;
  int steps = 0;
  bool told = false, opened = false;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    switch (steps++) {
      case 0:
        told = Find("Players") == nullptr && t.shows("an import was cut off before it wrote anything;");
        t.key(Key::Enter);
        break;
      case 1:
        opened = Find("Players") != nullptr && t.shows("Imported");
        t.alt('x');
        break;
      default: tk::Session::Current().End(1);  // a fault: never loop
    }
  });
  EXPECT_EQ(RunEditor(term, (league.dir / "L.LGE").string()), 0);
  EXPECT_TRUE(told);
  EXPECT_TRUE(opened);
  EXPECT_EQ(ReadFileBytes(league.dir / "L.PYR"), league.players);
  EXPECT_FALSE(std::filesystem::exists(league.dir / "L.PYR-journal"));
}

TEST(ImportJournalInTheEditor, ATornJournalWhoseRecordTheFileNoLongerHoldsIsRefused) {
  CutOffLeague league;
  // Cut in its checksum: its one record is whole, and the file holds other
  // bytes there.
  const std::vector<uint8_t> torn(league.journal.begin(), league.journal.end() - 3);
  WriteFileBytes(league.dir / "L.PYR-journal", torn);
  tk::ScriptedTerminal term;
  int steps = 0;
  bool told = false, dialog = false;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    switch (steps++) {
      case 0:
        told = Find("Players") == nullptr && t.shows("The rollback journal") && t.shows("applied");
        t.key(Key::Enter);
        break;
      case 1:
        dialog = Find("FileOpen") != nullptr && Find("Players") == nullptr;
        t.key(Key::Escape);
        break;
      default: tk::Session::Current().End(1);  // a fault: never loop
    }
  });
  EXPECT_EQ(RunEditor(term, (league.dir / "L.LGE").string()), 0);
  EXPECT_TRUE(told);
  EXPECT_TRUE(dialog);
  EXPECT_EQ(ReadFileBytes(league.dir / "L.PYR"), league.players);
  EXPECT_EQ(ReadFileBytes(league.dir / "L.PYR-journal"), torn);
}

}  // namespace
