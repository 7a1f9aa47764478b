// SPDX-License-Identifier: MIT
// Typing in the pool list finds a player by name: letters typed within a
// second of each other make one search text, matched against the last name
// and then the first name, in any case, from the line after the selection
// and round from the top; Backspace takes a letter back; no match beeps and
// leaves the selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/players.h"
#include "players_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"

namespace {

using namespace players_test;
using testing_support::Bounded;
using testing_support::OpenLeague;
using testing_support::PlayerFields;
using testing_support::RunProgramScripted;
using testing_support::ScopedCurrentDir;
using tk::Key;


struct SearchCase {
  int start;           // the line clicked first
  std::string typed;   // letters 200 ms apart; '.' a pause of 1.5 s, '<' Backspace
  int16_t selected;
  int beeps;
};

// Clicks the start line, types the letters and tells what the list then
// selects (the player found is loaded) and how many beeps rang.
void ExpectSearch(const std::vector<PlayerFields>& players, const SearchCase& c) {
  LeagueOnDisk league(players);
  ScopedCurrentDir here(league.dir.path());
  tk::ScriptedTerminal term;
  OpenLeague(term, "LEAGUE.LGE");
  int16_t selected = -2;
  std::string loaded;
  int beeps_before = 0;
  int beeps = -1;
  int step = 0;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    switch (step++) {
      case 0: t.click(kListTextCol, kFirstListRow + c.start); break;
      case 1:
        beeps_before = t.beeps();
        for (int64_t gap = 200; const char ch : c.typed) {
          if (ch == '.') {
            gap = 1500;
            continue;
          }
          t.after(gap);
          gap = 200;
          if (ch == '<') t.key(Key::Backspace);
          else t.type(std::string(1, ch));
        }
        break;
      case 2:
        beeps = t.beeps() - beeps_before;
        selected = Players().get<tk::ListBox>("List1").ListIndex();
        loaded = Players().control("Text1", 0).Text();
        [[fallthrough]];
      default: t.alt('x');
    }
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  const std::string what = "from line " + std::to_string(c.start) + " typed '" + c.typed + "'";
  EXPECT_EQ(selected, c.selected) << what;
  EXPECT_EQ(beeps, c.beeps) << what;
  EXPECT_EQ(loaded, players[static_cast<size_t>(c.selected)].last) << what << ": the found player is loaded";
}

TEST(PoolSearch, TypedLettersFindLastNamesThenFirstNames) {
  // The list in record order: 0 Al Smith, 1 Sam Jones, 2 Bo Smythe,
  // 3 Cy Sanders, 4 Stu Brown.
  const std::vector<PlayerFields> players{Linebacker("Al", "Smith"), Linebacker("Sam", "Jones"), Linebacker("Bo", "Smythe"),
                                          Linebacker("Cy", "Sanders"), Linebacker("Stu", "Brown")};
  const std::vector<SearchCase> cases{
      {0, "s", 2, 0},        // the next last name with S after the selection
      {0, "s.s", 3, 0},      // after a pause, a new search from the line after
      {0, "s.s.s", 0, 0},    // and round from the top
      {0, "s.a", 0, 0},      // after a pause "a" is a search of its own: Al, not Sanders
      {0, "sa", 3, 0},       // "sa" goes on from Smythe to Sanders
      {0, "sm", 2, 0},       // Smythe goes on with "sm": it stays, not round to Smith
      {0, "smy", 2, 0},      //
      {0, "j", 1, 0},        // Jones
      {0, "b", 4, 0},        // the last name Brown before the first name Bo
      {0, "st", 4, 0},       // no last name goes on with "st": the first name Stu
      {0, "S", 2, 0},        // capitals alike
      {0, "SMI", 0, 0},      // Smith itself, found round from the top
      {0, "sm<a", 3, 0},     // Backspace back to "s", then "sa"
      {4, "s", 0, 0},        // from the last line round to the first
      {0, "x", 0, 1},        // no match: a beep, the selection stays
      {0, "sax", 3, 1},      // "sax" matches nothing: Sanders stays
      {0, "ss", 3, 0},       // the same letter again moves on to the next S
  };
  for (const SearchCase& c : cases) ExpectSearch(players, c);
}

// From the last line the search goes on round from the top, so that an
// earlier line is found before the last line itself, which matches too.
TEST(PoolSearch, TheSearchGoesRoundFromTheLastLineToTheTop) {
  // 0 Al Brown, 1 Bo Smith, 2 Cy Black.
  const std::vector<PlayerFields> players{Linebacker("Al", "Brown"), Linebacker("Bo", "Smith"), Linebacker("Cy", "Black")};
  for (const SearchCase& c : {SearchCase{2, "b", 0, 0}, SearchCase{2, "b.b", 2, 0}, SearchCase{1, "b.b", 0, 0}})
    ExpectSearch(players, c);
}

}  // namespace
