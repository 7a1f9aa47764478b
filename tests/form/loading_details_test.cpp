// SPDX-License-Identifier: MIT
// Details of choosing and loading a league that a slip could break
// unnoticed: the dialog's directory line with single separators, the roster
// pass moving its gauge team by team, and the league file opened without
// write access.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/ed_draft.h"
#include "editor/plswait.h"
#include "support/faulty_files.h"
#include "support/league_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "support/temp_dir.h"
#include "toolkit/forms/session.h"

namespace {

using testing_support::ScopedCurrentDir;
using testing_support::TempDir;
using testing_support::WriteFileBytes;
using tk::Key;

std::string DirectoryLine() { return tk::Session::Current().Find("FileOpen")->control("DirLabel").Caption(); }

TEST(LoadingDetails, TheDialogsDirectoryLineJoinsFoldersWithSingleSeparators) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a" / "b");
  ScopedCurrentDir here(dir.path());
  tk::ScriptedTerminal term;
  testing_support::DismissOpeningWindow(term);
  std::vector<std::string> lines;
  int step = 0;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    lines.push_back(DirectoryLine());
    switch (step++) {
      case 0: testing_support::EnterInNameBox(t, "a"); break;
      case 1: testing_support::EnterInNameBox(t, "b/"); break;
      case 2: testing_support::EnterInNameBox(t, "/"); break;
      default: t.key(Key::Escape);
    }
  });
  testing_support::RunProgramScripted(term);
  const std::string root = dir.path().string();
  ASSERT_LT(root.size() + 4, 47u) << "the temporary folder's name is too long for the line";
  EXPECT_EQ(lines, (std::vector<std::string>{"Directory: " + root, "Directory: " + root + "/a",
                                             "Directory: " + root + "/a/b", "Directory: /"}));
}

TEST(LoadingDetails, TheRosterPassMovesItsGaugeTeamByTeam) {
  TempDir dir;
  std::vector<testing_support::PlacedTeam> teams;
  for (int16_t t = 0; t < 3; ++t) teams.push_back({300 * t, testing_support::ConsecutiveRoster(100)});
  WriteFileBytes(dir / "L.LGE", testing_support::LeagueBytes(1000, teams));
  WriteFileBytes(dir / "L.PYR", testing_support::PlayerFileBytes(std::vector<testing_support::PlayerFields>(60)));
  tk::ScriptedTerminal term;
  std::vector<int16_t> values;
  int16_t max = 0;
  const auto outcome = testing_support::RunScripted(term, [&] {
    ASSERT_TRUE(OpenLeagueFiles((dir / "L.LGE").string()));
    auto& gauge = Plswait().get<tk::MhGauge>("GAGE");
    gauge.on_change = [&] {
      if (Plswait().Caption() != "Processing Rosters") return;
      max = gauge.Max();
      if (values.empty() || values.back() != gauge.Value()) values.push_back(gauge.Value());
    };
    LoadTeams();
    FindRookies();
    FindFreeAgents();
  });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(max, 3);
  ASSERT_GE(values.size(), 3u);
  EXPECT_EQ(std::vector<int16_t>(values.end() - 3, values.end()), (std::vector<int16_t>{1, 2, 3}));
}

TEST(LoadingDetails, TheLeagueIsOpenedWithoutWriteAccessAndThePlayerFileForWriting) {
  TempDir dir;
  WriteFileBytes(dir / "LEAGUE.LGE", testing_support::LeagueBytes(400, {{0, testing_support::RosterOf(1)}}, 'x'));
  WriteFileBytes(dir / "LEAGUE.PYR", std::vector<uint8_t>(51, 0));
  ScopedCurrentDir here(dir.path());
  testing_support::FaultyFiles os;
  tk::ScriptedTerminal term;
  testing_support::OpenLeague(term, "LEAGUE.LGE");
  term.on_script_end([](tk::ScriptedTerminal& t) { t.alt('x'); });
  EXPECT_EQ(testing_support::RunProgramScripted(term, os).status, 0);
  int league_opens = 0, player_opens = 0;
  for (const auto& open : os.Opens()) {
    const std::string name = std::filesystem::path(open.path).filename().string();
    if (name == "LEAGUE.LGE") {
      ++league_opens;
      EXPECT_EQ(open.flags & O_ACCMODE, O_RDONLY) << open.path;
    } else if (name == "LEAGUE.PYR") {
      ++player_opens;
      EXPECT_EQ(open.flags & O_ACCMODE, O_RDWR) << open.path;
    }
  }
  EXPECT_EQ(league_opens, 1);
  EXPECT_EQ(player_opens, 1);
}

}  // namespace
