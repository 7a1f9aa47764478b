// SPDX-License-Identifier: MIT
// Details of the editor a user sees and that a slip could break unnoticed:
// names with bytes beyond ASCII shown whole and saved back, letters beyond
// ASCII typed and stored as their CP437 bytes, each total following its own
// group at the edges of the rating boxes, and a double click showing a
// record as another program has just changed it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/players.h"
#include "players_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "toolkit/forms/session.h"

namespace {

using players_test::LeagueOnDisk;
using players_test::Linebacker;
using players_test::RatingTextCol;
using players_test::RatingTextRow;
using testing_support::PlayerFields;
using testing_support::ScopedCurrentDir;
using tk::Key;


std::string Box(const char* name, int16_t index) { return Players().control(name, index).Text(); }

// Runs the program on the league; each step runs when the script runs out,
// Alt+X after the last.
int RunEditor(LeagueOnDisk& league, std::vector<std::function<void(tk::ScriptedTerminal&)>> steps) {
  ScopedCurrentDir here(league.dir.path());
  tk::ScriptedTerminal term;
  testing_support::OpenLeague(term, "LEAGUE.LGE");
  size_t next = 0;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    while (next < steps.size() && t.pending() == 0) steps[next++](t);
    if (t.pending() == 0) testing_support::LeaveDroppingChanges(t);
  });
  const int status = testing_support::RunProgramScripted(term).status;
  EXPECT_EQ(next, steps.size());
  return status;
}

TEST(PlayersDetails, ANameWithBytesBeyondAsciiIsShownWholeAndSavedBackAsItWas) {
  // "Müller" and "José" in CP437: ü is 0x81, é is 0x82; ÿ (0x98) ends a name.
  LeagueOnDisk league({Linebacker("Jos\x82", "M\x81ller\x98x")});
  const auto before = league.PlayerBytes();
  std::string last, first;
  bool glyphs = false;
  EXPECT_EQ(RunEditor(league, {[&](tk::ScriptedTerminal& t) {
                           last = Box("Text1", 0);
                           first = Box("Text1", 1);
                           glyphs = t.shows("Müllerÿx") && t.shows("José Müllerÿx");
                           t.alt('s');
                         }}),
            0);
  EXPECT_EQ(last, "M\x81ller\x98x");
  EXPECT_EQ(first, "Jos\x82");
  EXPECT_TRUE(glyphs);
  EXPECT_EQ(league.PlayerBytes(), before);
}

TEST(PlayersDetails, LettersBeyondAsciiAreTypedAndStoredAsTheirCp437Bytes) {
  LeagueOnDisk league({Linebacker("Al", "Abel")});
  EXPECT_EQ(RunEditor(league, {[](tk::ScriptedTerminal& t) {
                           t.click(40, 2).key(Key::End);
                           for (int i = 0; i < 4; ++i) t.key(Key::Backspace);
                           t.type("Müller");
                           t.click(40, 4).key(Key::End).type("ñé");
                           t.alt('s');
                         }}),
            0);
  const auto bytes = league.PlayerBytes();
  EXPECT_EQ(std::string(bytes.begin() + 38, bytes.begin() + 45), std::string("M\x81ller\0", 7));
  EXPECT_EQ(std::string(bytes.begin() + 25, bytes.begin() + 30), std::string("Al\xA4\x82\0", 5));
}

struct TotalCase {
  int box;             // 0 years, 1-8 actual, 9-16 potential
  std::string actual;  // the totals once the box, set to 100, is left
  std::string potential;
};

TEST(PlayersDetails, EachTotalFollowsItsOwnGroupAtTheEdgesOfTheGrid) {
  const std::vector<TotalCase> cases{
      {0, "500", "540"},        // the years box counts in neither total
      {1, "555", "540"},        // actual AC 45 -> 100
      {8, "520", "540"},        // actual ST 80 -> 100
      {9, "500", "590"},        // potential AC 50 -> 100
      {16, "500", "555"},       // potential ST 85 -> 100
  };
  for (const TotalCase& c : cases) {
    LeagueOnDisk league({Linebacker("Al", "Abel")});
    std::string actual, potential;
    EXPECT_EQ(RunEditor(league, {[&](tk::ScriptedTerminal& t) {
                             t.click(RatingTextCol(c.box), RatingTextRow(c.box)).key(Key::End);
                             for (int i = 0; i < 4; ++i) t.key(Key::Backspace);
                             t.type("100").key(Key::Tab);
                           },
                           [&](tk::ScriptedTerminal&) {
                             actual = Players().control("Label5", 0).Caption();
                             potential = Players().control("Label5", 1).Caption();
                           }}),
              0);
    EXPECT_EQ(actual, c.actual) << "box " << c.box;
    EXPECT_EQ(potential, c.potential) << "box " << c.box;
  }
}

TEST(PlayersDetails, ADoubleClickShowsTheRecordAsAnotherProgramJustChangedIt) {
  LeagueOnDisk league({Linebacker("Al", "Abel")});
  std::string before, after;
  EXPECT_EQ(RunEditor(league, {[&](tk::ScriptedTerminal& t) {
                           before = Box("Text1", 0);
                           auto bytes = league.PlayerBytes();
                           bytes[38] = 'O';  // Abel -> Obel, written by another program
                           testing_support::WriteFileBytes(league.players, bytes);
                           t.double_click(players_test::kListTextCol, players_test::kFirstListRow);
                         },
                         [&](tk::ScriptedTerminal&) { after = Box("Text1", 0); }}),
            0);
  EXPECT_EQ(before, "Abel");
  EXPECT_EQ(after, "Obel");
}

}  // namespace
