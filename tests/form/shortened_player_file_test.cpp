// SPDX-License-Identifier: MIT
// A player file that another program shortened while the editor shows its
// pools: the lines of the records now past its end are made from zeros, as
// a read past the end gives, so they show no name. The editor goes on, and
// nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/players.h"
#include "players_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "toolkit/controls/list_box.h"
#include "toolkit/forms/session.h"

namespace {

using players_test::LeagueOnDisk;
using players_test::Linebacker;
using testing_support::PlayerFields;
using testing_support::ScopedCurrentDir;

// The names on each line of the pool list (the line up to the position).
std::vector<std::string> ListedNames() {
  const tk::ListBox& list = Players().get<tk::ListBox>("List1");
  std::vector<std::string> names;
  for (int16_t i = 0; i < list.ListCount(); ++i) {
    std::string name = list.List(i).substr(0, 19);
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

TEST(ShortenedPlayerFile, TheLinesPastItsEndShowNoNameAndTheEditorGoesOn) {
  // Records 1 to 8 are rookies, 9 to 12 free agents; none on a roster.
  std::vector<PlayerFields> players;
  for (int k = 1; k <= 8; ++k) players.push_back(Linebacker("Rook", "Rookie" + std::to_string(k)));
  for (int k = 1; k <= 4; ++k) players.push_back(Linebacker("Free", "Agent" + std::to_string(k), 3));
  LeagueOnDisk league(players);
  constexpr int kKept = 6;  // records left by the other program

  std::vector<std::string> rookies_before, free_agents, rookies_after;
  std::vector<uint8_t> kept;
  size_t step = 0;
  ScopedCurrentDir here(league.dir.path());
  tk::ScriptedTerminal term;
  testing_support::OpenLeague(term, "LEAGUE.LGE");
  term.on_script_end(testing_support::Bounded([&](tk::ScriptedTerminal& t) {
    switch (step++) {
      case 0:
        rookies_before = ListedNames();
        std::filesystem::resize_file(league.players, kKept * 51);
        kept = league.PlayerBytes();
        t.click(players_test::kFreeAgentsCol, players_test::kFreeAgentsRow);
        break;
      case 1:
        free_agents = ListedNames();
        t.click(players_test::kRookiesCol, players_test::kRookiesRow);
        break;
      case 2:
        rookies_after = ListedNames();
        t.key(tk::Key::Down).key(tk::Key::Down);
        break;
      default: testing_support::LeaveDroppingChanges(t);
    }
  }));
  const testing_support::RunOutcome outcome = testing_support::RunProgramScripted(term);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(term.report_lines().empty()) << term.report_lines().front();
  EXPECT_GE(step, 4u);

  ASSERT_EQ(rookies_before.size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(rookies_before[i], "Rook Rookie" + std::to_string(i + 1));
  EXPECT_EQ(free_agents, std::vector<std::string>(4, "")) << "records 9 to 12 are past the end";
  ASSERT_EQ(rookies_after.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    if (i < kKept)
      EXPECT_EQ(rookies_after[i], rookies_before[i]) << "line " << i;
    else
      EXPECT_EQ(rookies_after[i], "") << "line " << i << " is past the end";
  }
  EXPECT_EQ(league.PlayerBytes(), kept) << "nothing is written";
}

}  // namespace
