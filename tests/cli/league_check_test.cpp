// SPDX-License-Identifier: MIT
// --check on fixture leagues, run as the real binary without a terminal:
// the summary, every problem of a malformed league on a line of its own,
// the exit status, and both files unchanged afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/league_fixture.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ConsecutiveRoster;
using testing_support::LeagueBytes;
using testing_support::PlayerFileBytes;
using testing_support::PlayerFields;
using testing_support::ReadFileBytes;
using testing_support::Roster;
using testing_support::RunProcess;
using testing_support::SnapshotTree;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Builds small league and player files byte by byte, runs the real binary on them and compares the
// report line by line. Check writes a pair of files, runs --check between two snapshots of the
// folder and returns the output split by Lines; Problems then takes the part after the count. The
// tests on refused files do these steps themselves, because they need other names or arguments.
// Player ids start at 100 for record 1, while byte places in the messages count from 1 and offsets
// in the fixtures from 0.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Overwrites four bytes of its own copy, so the length stays the same and offset + 4 must not pass
// the end. The check reports the record as starting five bytes before the tag: offset 200 is byte
// 201, which gives "record at byte 196", and offset 2 gives byte -2.
std::vector<uint8_t> TagAt(std::vector<uint8_t> bytes, size_t offset) {
  const std::string tag = "T00:";
  std::copy(tag.begin(), tag.end(), bytes.begin() + static_cast<long>(offset));
  return bytes;
}

// Starts from a sound roster, ids 100 to 144 in slots 1 to 45, so that only the slots given can be
// at fault. Slots are numbered from 1 as in the messages: {7, 99} sets index 6. A slot outside 1
// to 45 would write outside the roster.
Roster WithSlots(std::vector<std::pair<int, int16_t>> slots) {
  Roster r = ConsecutiveRoster(100);
  for (const auto& [slot, id] : slots) r[static_cast<size_t>(slot - 1)] = id;
  return r;
}

struct Checked {
  // A value no finished run returns, so a result that was never filled in can't pass for success.
  int status = -1;
  std::vector<std::string> lines;
  std::string err;
};

// Writes the league's files, runs --check on them, and makes sure that no
// file was changed or created.
Checked Check(const std::vector<uint8_t>& league, const std::vector<uint8_t>& players) {
  TempDir dir;
  WriteFileBytes(dir / "BAD.LGE", league);
  WriteFileBytes(dir / "BAD.PYR", players);
  // Taken after both files are written and before the run, so that any difference is the program's
  // doing.
  const auto before = SnapshotTree(dir.path());
  const auto result = RunProcess({QUILLMOOR_BINARY, "--check", "BAD.LGE"}, dir.path());
  // ASSERT can't be used here, as it needs a function that returns nothing.
  EXPECT_EQ(SnapshotTree(dir.path()), before);
  return {result.status, Lines(result.out), result.err};
}

// The default years are not zero, so these count as no rookies until a test sets years to 0.
std::vector<PlayerFields> Veterans(int n) { return std::vector<PlayerFields>(static_cast<size_t>(n)); }

// The problem lines: all after "problems: N".
std::vector<std::string> Problems(const Checked& c) {
  // Gives an empty list for "problems: 0". The count itself is left out, so a test that cares
  // about it has to look for that line.
  for (size_t i = 0; i < c.lines.size(); ++i)
    if (c.lines[i].starts_with("problems: "))
      return {c.lines.begin() + static_cast<long>(i) + 1, c.lines.end()};
  // Marks the test as failed, so that a report without the line isn't mistaken for one without
  // problems.
  ADD_FAILURE() << "no problems line";
  return {};
}

TEST(LeagueCheck, SoundLeagueIsSummedUpAndPasses) {
  auto players = Veterans(60);
  // Record numbers from 1. Records 3 and 50 are on a team and 55 is not, which shows that rookies
  // are counted either way.
  for (int r : {3, 50, 55}) players[static_cast<size_t>(r - 1)].years = 0;
  auto bytes = PlayerFileBytes(players);
  // The partial record counts in "player records" (61) but not in "whole records" (60).
  bytes.resize(bytes.size() + 30, 7);  // a partial record at the end
  // Two teams naming records 1 to 45 and 6 to 50: free agents are 51 to 60
  // but for the rookie 55.
  const auto league = LeagueBytes(900, {{0, ConsecutiveRoster(100)}, {400, ConsecutiveRoster(105)}});
  // Of records 51 to 60, which no team names, 55 is a rookie, and that leaves 9 free agents.
  const Checked c = Check(league, bytes);
  EXPECT_EQ(c.status, 0);
  // ASSERT, because the lines are indexed below. The paths are compared by their two ends only,
  // since the folder between them differs from run to run.
  ASSERT_EQ(c.lines.size(), 9u);
  EXPECT_TRUE(c.lines[0].starts_with("league file: /")) << c.lines[0];
  EXPECT_TRUE(c.lines[0].ends_with("/BAD.LGE")) << c.lines[0];
  EXPECT_TRUE(c.lines[1].starts_with("player file: /")) << c.lines[1];
  EXPECT_TRUE(c.lines[1].ends_with("/BAD.PYR")) << c.lines[1];
  EXPECT_EQ(std::vector<std::string>(c.lines.begin() + 2, c.lines.end()),
            (std::vector<std::string>{"teams: 2", "player records: 61", "whole records: 60", "trailing bytes: 30",
                                      "rookies: 3", "free agents: 9", "problems: 0"}));
  EXPECT_EQ(c.err, "");
}

// The malformed leagues that end the editor's loading in the error report:
// the check names the same error and place, and every one of them.
struct MalformedCase {
  std::string what;
  std::vector<uint8_t> league;
  // The complete list in the order it is printed; a missing, extra or swapped line fails.
  std::vector<std::string> problems;
};

TEST(LeagueCheck, ListsEveryProblemOfAMalformedLeagueAndFails) {
  // The range follows from the 50 player records each case is run with: 100 is record 1 and 149 is
  // record 50.
  const std::string ids = " names no record (valid ids 100 to 149)";
  std::vector<std::string> beyond_end;
  // The record starts at byte 196 of a file of 300, so its slots lie past the end. They read as id
  // 0, which is below 100, and each of the 45 is reported by itself.
  for (int slot = 1; slot <= 45; ++slot)
    beyond_end.push_back("Subscript out of range: team 1, record at byte 196, slot " + std::to_string(slot) +
                         ": player id 0" + ids);
  // Id 99 would be record 0 and 150 would be record 51, the nearest wrong ids on either side. In
  // the last case the tag at offset 2 still counts as team 1, so the two rosters become teams 2
  // and 3. The first of them is placed at 10, since at 0 its own tag would begin at offset 5,
  // which the last byte of the other tag overwrites.
  const std::vector<MalformedCase> cases{
      {"tag in the first five bytes", TagAt(LeagueBytes(400, {}), 2),
       {"Bad record number: team 1, record at byte -2: its tag lies in the first 5 bytes of the file"}},
      {"slot naming record 0", LeagueBytes(400, {{0, WithSlots({{7, 99}})}}),
       {"Subscript out of range: team 1, record at byte 1, slot 7: player id 99" + ids}},
      {"slot past the last record", LeagueBytes(400, {{0, WithSlots({{45, 150}})}}),
       {"Subscript out of range: team 1, record at byte 1, slot 45: player id 150" + ids}},
      {"negative id", LeagueBytes(400, {{0, WithSlots({{1, -5}})}}),
       {"Subscript out of range: team 1, record at byte 1, slot 1: player id -5" + ids}},
      {"roster beyond the end of the file", TagAt(LeagueBytes(300, {}), 200), beyond_end},
      {"several problems in several teams",
       TagAt(LeagueBytes(900, {{10, WithSlots({{7, 99}, {45, 150}})}, {400, WithSlots({{1, -5}})}}), 2),
       {"Bad record number: team 1, record at byte -2: its tag lies in the first 5 bytes of the file",
        "Subscript out of range: team 2, record at byte 11, slot 7: player id 99" + ids,
        "Subscript out of range: team 2, record at byte 11, slot 45: player id 150" + ids,
        "Subscript out of range: team 3, record at byte 401, slot 1: player id -5" + ids}},
  };
  for (const MalformedCase& c : cases) {
    const Checked checked = Check(c.league, PlayerFileBytes(Veterans(50)));
    EXPECT_EQ(checked.status, 1) << c.what;
    EXPECT_EQ(Problems(checked), c.problems) << c.what;
    // The printed count is checked apart from the list, as Problems drops it.
    const std::string count = "problems: " + std::to_string(c.problems.size());
    EXPECT_NE(std::find(checked.lines.begin(), checked.lines.end(), count), checked.lines.end()) << c.what;
  }
}

TEST(LeagueCheck, RefusedLeaguesAreNamedAndFail) {
  struct Refused {
    std::string what;
    std::string league_name;
    bool with_player_file;
    // Only the beginning of the line.
    std::string problem;
  };
  // The league written below has no team record either, yet the first case expects the missing
  // player file to be named: that refusal comes first.
  const std::vector<Refused> cases{
      {"missing player file", "BAD.LGE", false, "refused: The league BAD.LGE has no player file BAD.PYR beside it."},
      {"not a league file name", "BAD.PYR", true, "refused: Invalid League File: "},
  };
  for (const Refused& c : cases) {
    TempDir dir;
    WriteFileBytes(dir / "BAD.LGE", LeagueBytes(300, {}));
    if (c.with_player_file) WriteFileBytes(dir / "BAD.PYR", PlayerFileBytes(Veterans(5)));
    const auto before = SnapshotTree(dir.path());
    const auto result = RunProcess({QUILLMOOR_BINARY, "--check", c.league_name}, dir.path());
    EXPECT_EQ(result.status, 1) << c.what;
    const auto problems = Problems({result.status, Lines(result.out), result.err});
    // A refusal is the sole problem reported; ASSERT keeps the index below within the list.
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_TRUE(problems[0].starts_with(c.problem)) << problems[0];
    EXPECT_EQ(SnapshotTree(dir.path()), before) << c.what;
  }
}

TEST(LeagueCheck, PlayerFileThatMayOnlyBeReadIsCheckedAsItIs) {
  TempDir dir;
  // Five free agents, and a rookie whom the team names.
  auto players = Veterans(6);
  players[5].years = 0;
  WriteFileBytes(dir / "RO.LGE", LeagueBytes(300, {{0, testing_support::RosterOf(6)}}));
  WriteFileBytes(dir / "RO.PYR", PlayerFileBytes(players));
  // Replaces the whole mode, leaving read permission for the owner and no write permission for
  // anyone.
  std::filesystem::permissions(dir / "RO.PYR", std::filesystem::perms::owner_read);
  // The lower-case name has to find RO.LGE.
  const auto result = RunProcess({QUILLMOOR_BINARY, "--check", "ro.lge"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_NE(result.out.find("free agents: 5\n"), std::string::npos) << result.out;
}

// A file without a single team record is no league file, whatever it
// holds: --check, --list and --import refuse it with the same words, status
// 1 and no file changed, where it would otherwise offer every player of the
// player file as a free agent.
TEST(LeagueCheck, AFileWithoutATeamRecordIsRefusedByEveryBatchRun) {
  std::vector<uint8_t> noise(4000);
  // A fixed seed gives the same bytes on each run. The unsigned arithmetic wraps by definition,
  // and the top byte is used because the low bits of such a generator repeat after a short cycle.
  uint32_t state = 12345;
  for (uint8_t& byte : noise) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  const auto text = [](std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  // The near misses differ from the tag "T00:" in one respect each: a small t, a semicolon, a
  // letter O for a zero, a space before the colon.
  const struct {
    const char* what;
    std::vector<uint8_t> league;
  } cases[] = {
      {"hello", text("hello")},
      {"empty", {}},
      {"random bytes", noise},
      {"zero bytes", std::vector<uint8_t>(1000, 0)},
      {"near-miss tags", text("t00: T00; T0O: T00 : T00")},
  };
  // Four veterans and a rookie, so either list would have rows to print if the file were accepted.
  auto players = Veterans(5);
  players[4].years = 0;
  for (const auto& c : cases) {
    // Makes sure the fixture is what it claims to be, above all the random bytes. An empty file
    // passes, since the search then returns its end at once.
    ASSERT_EQ(std::search(c.league.begin(), c.league.end(), kTeamTag.begin(), kTeamTag.end()), c.league.end())
        << c.what;
    TempDir dir;
    WriteFileBytes(dir / "NOT.LGE", c.league);
    WriteFileBytes(dir / "NOT.PYR", PlayerFileBytes(players));
    // Would change the last name of record 1, so the import has real work to do and the unchanged
    // folder shows that it was refused before writing.
    WriteFileBytes(dir / "in.csv", text("record,last name\r\n1,Changed\r\n"));
    const auto before = SnapshotTree(dir.path());
    const std::string refusal =
        "The file " + (dir / "NOT.LGE").string() + " holds no team record: it is not a league file.";

    const auto check = RunProcess({QUILLMOOR_BINARY, "--check", "NOT.LGE"}, dir.path());
    EXPECT_EQ(check.status, 1) << c.what;
    // --check gives the refusal as a problem line on standard output, whereas the runs below give
    // it on standard error and must leave standard output empty.
    EXPECT_EQ(Problems({check.status, Lines(check.out), check.err}), std::vector<std::string>{"refused: " + refusal})
        << c.what;
    // The first list spells out its type so that the element type can be deduced; the others are
    // converted to it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--list", "free-agents", "NOT.LGE"}, {"--list", "rookies", "NOT.LGE"},
          {"--import", "in.csv", "NOT.LGE"}, {"--import", "in.csv", "--dry-run", "NOT.LGE"}}) {
      std::vector<std::string> command{QUILLMOOR_BINARY};
      command.insert(command.end(), args.begin(), args.end());
      const auto run = RunProcess(command, dir.path());
      EXPECT_EQ(run.status, 1) << c.what << ", " << args[0];
      EXPECT_EQ(run.out, "") << c.what << ", " << args[0];
      EXPECT_NE(run.err.find(refusal), std::string::npos) << c.what << ", " << args[0] << ": " << run.err;
    }
    // One comparison after all five runs covers them together, including any file left behind
    // beside the league.
    EXPECT_EQ(SnapshotTree(dir.path()), before) << c.what;
  }
}

}  // namespace
