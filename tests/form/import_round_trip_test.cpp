// SPDX-License-Identifier: MIT
// The round trip through a spreadsheet gives what the editor gives: for each
// edit, the bytes an import of the listed CSV with that cell changed leaves
// in the player file are exactly the bytes the editor's Save leaves for the
// same edit typed into its window, and the league file never changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "batch/csv_reader.h"
#include "batch/pool_columns.h"
#include "batch/pool_csv.h"
#include "players_fixture.h"
#include "program.h"
#include "support/pool_players.h"
#include "support/program_script.h"
#include "support/scripted_run.h"

namespace {

using players_test::LeagueOnDisk;
using testing_support::ScopedCurrentDir;
using tk::Key;

// Makes the same edit twice, once as keystrokes in the editor and once as changed cells in a
// listed CSV, and compares the player files that result. Cases holds each edit in both forms.
// SavedByTheEditor and Imported each build a fresh league from the same pool players, apply their
// form of the edit and return the player file's bytes, so neither run sees the other's changes.
// Differences turns a mismatch into readable text. Both paths also check that the league file kept
// its bytes.
struct Cell {
  PoolColumn column;
  std::string value;  // as the CSV holds it
};

// One edit in its two forms. The edit function and the cells must describe the same change, or the
// comparison fails for a reason that lies in the test itself.
struct EditCase {
  std::string name;
  // Counts from 1, as in the CSV's record column; the file offset is therefore (record - 1) times
  // the record length.
  int16_t record;
  std::function<void(tk::ScriptedTerminal&)> edit;  // typed into the editor, the player loaded
  std::vector<Cell> cells;
};

// Empties the box from its end, one Backspace for each of kNameWidth places, and then types. A
// shorter name gets more Backspaces than it has letters, and an empty text leaves the box empty.
void ReplaceName(tk::ScriptedTerminal& t, int row, const std::string& text) {
  t.click(40, row).key(Key::End);
  for (int k = 0; k < kNameWidth; ++k) t.key(Key::Backspace);
  t.type(text);
}
void LastName(tk::ScriptedTerminal& t, const std::string& text) { ReplaceName(t, 2, text); }
void FirstName(tk::ScriptedTerminal& t, const std::string& text) { ReplaceName(t, 4, text); }
// Box 0 is the years, and the ratings follow: box 2 goes with the second actual column and box 16
// with the eighth potential one. Four Backspaces are enough for a value of three digits such as
// 100.
void Box(tk::ScriptedTerminal& t, int k, const std::string& digits) {
  t.click(players_test::RatingTextCol(k), players_test::RatingTextRow(k)).key(Key::End);
  for (int n = 0; n < 4; ++n) t.key(Key::Backspace);
  t.type(digits);
}

// The cell often differs from the typed text. A first name typed as =1+2 stands in the CSV with a
// quote mark before it, and one that already begins with that mark gets a second, so 'Tick is
// written ''Tick. The 13-letter name has three blanks behind it in the cell but not in the editor,
// and both must still save the same bytes.
std::vector<EditCase> Cases() {
  return {
      {"last name with CP437 letters, a comma and quotes", 1, [](auto& t) { LastName(t, "Ñoño, \"Jr\""); },
       {{kLastNameColumn, "Ñoño, \"Jr\""}}},
      {"first name a spreadsheet takes for a formula", 3, [](auto& t) { FirstName(t, "=1+2"); },
       {{kFirstNameColumn, "'=1+2"}}},
      {"first name beginning with the mark itself", 6, [](auto& t) { FirstName(t, "'Tick"); },
       {{kFirstNameColumn, "''Tick"}}},
      {"last name of 13 letters with blanks behind", 6, [](auto& t) { LastName(t, "Abcdefghijklm"); },
       {{kLastNameColumn, "Abcdefghijklm   "}}},
      {"a name emptied", 5, [](auto& t) { FirstName(t, ""); }, {{kFirstNameColumn, ""}}},
      {"position", 1, [](auto& t) { t.key(Key::Tab).key(Key::Tab).key(Key::Tab).key(Key::Down); },
       {{kPositionColumn, "fb"}}},
      {"years", 3, [](auto& t) { Box(t, 0, "7"); }, {{kYearsColumn, "7"}}},
      {"an actual and a potential rating", 4, [](auto& t) {
         // Two boxes are changed in one case, so the import has to take two cells from the same
         // row.
         Box(t, 2, "99");
         Box(t, 16, "100");
       },
       {{static_cast<PoolColumn>(kFirstActualColumn + 1), "99"},
        {static_cast<PoolColumn>(kFirstPotentialColumn + 7), "100"}}},
      {"injury cleared", 5, [](auto& t) { t.click(players_test::kClearInjuryCol, players_test::kClearInjuryRow); },
       {{kInjuredColumn, "no"}}},
  };
}

// Loads the record's player (a rookie, or a free agent after the option is
// chosen), makes the edit, answers the question Clear Injury asks, saves.
std::vector<uint8_t> SavedByTheEditor(const EditCase& c) {
  LeagueOnDisk league(testing_support::PoolPlayers(), {testing_support::kPoolRostered});
  // The league is opened below by its bare file name, which is found only while this folder is the
  // current one.
  ScopedCurrentDir here(league.dir.path());
  tk::ScriptedTerminal term;
  testing_support::OpenLeague(term, "LEAGUE.LGE");
  const auto& rookies = testing_support::kPoolRookies;
  const auto& free_agents = testing_support::kPoolFreeAgents;
  const auto in_rookies = std::find(rookies.begin(), rookies.end(), c.record);
  // The position of the record in its own pool is also its line in the list: the third rookie has
  // index 2 and is clicked two rows below the first line. A record in neither pool would give an
  // index past the last free agent.
  const auto index = in_rookies != rookies.end()
                         ? in_rookies - rookies.begin()
                         : std::find(free_agents.begin(), free_agents.end(), c.record) - free_agents.begin();
  const std::vector<std::function<void(tk::ScriptedTerminal&)>> steps{
      [&](tk::ScriptedTerminal& t) {
        // For a rookie this step queues nothing, and the loop below goes straight on to the next
        // one.
        if (in_rookies == rookies.end()) t.click(players_test::kFreeAgentsCol, players_test::kFreeAgentsRow);
      },
      [&](tk::ScriptedTerminal& t) {
        t.click(players_test::kListTextCol, players_test::kFirstListRow + static_cast<int>(index));
      },
      c.edit,
      [](tk::ScriptedTerminal& t) {
        // Only the injury case raises this question. For the other edits the step does nothing.
        if (t.shows("Are You Sure You Want To Heal Player?")) t.alt('y');
      },
      [](tk::ScriptedTerminal& t) { t.alt('s'); },
      [&](tk::ScriptedTerminal&) { EXPECT_EQ(testing_support::MessageBoxText(), "") << c.name; },
  };
  std::size_t next = 0;
  term.on_script_end(testing_support::Bounded([&](tk::ScriptedTerminal& t) {
    while (next < steps.size() && t.pending() == 0) steps[next++](t);
    // Reached once the steps are used up and nothing is pending: Alt+X leaves the editor.
    if (t.pending() == 0) t.alt('x');
  }));
  EXPECT_EQ(testing_support::RunProgramScripted(term).status, 0) << c.name;
  EXPECT_EQ(league.LeagueBytesOnDisk(),
            testing_support::LeagueBytes(700, {{100, testing_support::PoolRoster()}}, 'x'))
      << c.name;
  return league.PlayerBytes();
}

// Lists the record's pool, changes its cells, imports the CSV.
std::vector<uint8_t> Imported(const EditCase& c) {
  LeagueOnDisk league(testing_support::PoolPlayers(), {testing_support::kPoolRostered});
  const auto& rookies = testing_support::kPoolRookies;
  const bool rookie = std::find(rookies.begin(), rookies.end(), c.record) != rookies.end();
  std::ostringstream listed, err;
  EXPECT_EQ(RunList(league.league.string(), rookie ? PoolKind::Rookies : PoolKind::FreeAgents, listed, err), 0);
  const CsvTable table = ReadCsv(listed.str());
  std::string csv;
  for (std::size_t r = 0; r < table.rows(); ++r) {
    const bool edited = r > 0 && table.field(r, kRecordColumn) == std::to_string(c.record);
    for (std::size_t f = 0; f < table.fields(r); ++f) {
      if (f > 0) csv += ',';
      std::string_view value = table.field(r, f);
      if (edited)
        for (const Cell& cell : c.cells)
          if (cell.column == f) value = cell.value;
      AppendCsvField(csv, value);
    }
    csv += "\r\n";
  }
  const auto path = league.dir / "edited.csv";
  testing_support::WriteFileBytes(path, std::vector<uint8_t>(csv.begin(), csv.end()));
  CommandLine line;
  line.action = Action::Import;
  line.csv = path.string();
  line.league = league.league.string();
  // A name emptied in the sheet is taken only with --force, as a name that
  // pandas or R blanked would be refused without it.
  line.force = std::any_of(c.cells.begin(), c.cells.end(), [](const Cell& cell) {
    return (cell.column == kLastNameColumn || cell.column == kFirstNameColumn) && cell.value.empty();
  });
  std::ostringstream out;
  EXPECT_EQ(RunImport(line, out, err), 0) << c.name << ": " << err.str();
  EXPECT_NE(out.str().find("changed: 1 record,"), std::string::npos) << c.name << ": " << out.str();
  EXPECT_EQ(league.LeagueBytesOnDisk(),
            testing_support::LeagueBytes(700, {{100, testing_support::PoolRoster()}}, 'x'))
      << c.name;
  return league.PlayerBytes();
}

// The bytes at which two files differ, or their sizes when they differ.
std::string Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  std::string list;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) list += "byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]) + "; ";
  return list;
}

TEST(ImportRoundTrip, EachEditImportedGivesTheBytesTheEditorsSaveGives) {
  const std::vector<uint8_t> original = testing_support::PlayerFileBytes(testing_support::PoolPlayers());
  for (const EditCase& c : Cases()) {
    const std::vector<uint8_t> saved = SavedByTheEditor(c);
    // Without this check, an edit that missed its box would pass unnoticed if the import changed
    // nothing either.
    EXPECT_NE(saved, original) << c.name << ": the editor saved no change";
    EXPECT_EQ(Differences(Imported(c), saved), "") << c.name;
    // Nothing but the edited record changed.
    const auto start = static_cast<std::ptrdiff_t>((c.record - 1) * kPlayerRecordLength);
    std::vector<uint8_t> outside = saved;
    // Puts the original record back over the saved one, after which the whole file must equal the
    // original. For record 3 that is the stretch starting two record lengths in. Imported bytes
    // were already compared with the saved ones, so this covers them too.
    std::copy(original.begin() + start, original.begin() + start + kPlayerRecordLength, outside.begin() + start);
    EXPECT_EQ(outside, original) << c.name;
  }
}

}  // namespace
