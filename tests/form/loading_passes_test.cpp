// SPDX-License-Identifier: MIT
// The four loading passes on fixture files: which records become rookies and
// free agents, what the progress window shows, the limits of small, empty
// and odd files, and malformed leagues ending through the error report with
// both files unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "editor/ed_draft.h"
#include "editor/plswait.h"
#include "support/league_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "support/temp_dir.h"
#include "toolkit/forms/session.h"

namespace {

using testing_support::ConsecutiveRoster;
using testing_support::LeagueBytes;
using testing_support::PlacedTeam;
using testing_support::PlayerFileBytes;
using testing_support::PlayerFields;
using testing_support::ReadFileBytes;
using testing_support::Roster;
using testing_support::RunScripted;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// One change of the gauge, with the caption the progress window had at that moment, so that steps
// can later be sorted by pass.
struct GaugeStep {
  std::string caption;
  int16_t min, max, value;
  bool operator==(const GaugeStep&) const = default;
};

// What one run of the passes left behind, copied out so that tests can check it after the session
// has ended. The status stays -1 until RunScripted returns.
struct Loaded {
  int status = -1;
  std::vector<int16_t> rookies, free_agents;
  int16_t rookie_count = 0, free_agent_count = 0, team_count = 0;
  std::vector<int32_t> team_offsets;
  std::vector<GaugeStep> gauge;
  bool progress_window_gone = false;
  std::vector<std::string> report;
};

// Opens the two files and runs the passes as the program does.
Loaded RunPasses(const std::vector<uint8_t>& league, const std::vector<uint8_t>& players) {
  TempDir dir;
  WriteFileBytes(dir / "L.LGE", league);
  WriteFileBytes(dir / "L.PYR", players);
  tk::ScriptedTerminal term;
  Loaded out;
  out.status = RunScripted(term, [&] {
                 // A failed ASSERT leaves only this lambda. RunPasses still returns, with the
                 // counts at zero and no gauge steps.
                 ASSERT_TRUE(OpenLeagueFiles((dir / "L.LGE").string()));
                 auto& gauge = Plswait().get<tk::MhGauge>("GAGE");
                 // Set before LoadTeams, so the first pass is recorded too. The caption is read at
                 // each change because the passes share one window and one gauge.
                 gauge.on_change = [&out, &gauge] {
                   out.gauge.push_back({Plswait().Caption(), gauge.Min(), gauge.Max(), gauge.Value()});
                 };
                 LoadTeams();
                 out.rookie_count = FindRookies();
                 out.free_agent_count = FindFreeAgents();
                 // Looked up inside the lambda, while the session is still current, and after the
                 // last pass, by which time the window must be closed.
                 out.progress_window_gone = tk::Session::Current().Find("Plswait") == nullptr;
               }).status;
  // These results are globals. They are copied here so that a test can call RunPasses several
  // times and keep each outcome apart.
  out.rookies = RookieRecs;
  out.free_agents = FreeAgentRecs;
  out.team_count = TeamCount;
  out.team_offsets = TeamOffset;
  out.report = term.report_lines();
  return out;
}

std::vector<PlayerFields> Veterans(int n) { return std::vector<PlayerFields>(static_cast<size_t>(n)); }  // years 1

std::vector<GaugeStep> StepsOf(const Loaded& l, const std::string& caption) {
  std::vector<GaugeStep> steps;
  for (const auto& s : l.gauge)
    if (s.caption == caption) steps.push_back(s);
  return steps;
}

// Merges only neighbouring repeats: 1, 1, 2, 1 would give 1, 2, 1, so a gauge that moved backwards
// would still show.
std::vector<int16_t> ValuesOf(const Loaded& l, const std::string& caption) {
  std::vector<int16_t> values;
  for (const auto& s : StepsOf(l, caption))
    if (values.empty() || values.back() != s.value) values.push_back(s.value);
  return values;
}

TEST(LoadingPasses, RookiesAreEveryRecordWithZeroYearsAndThePoolOffersThemAll) {
  auto players = Veterans(50);
  // Records are numbered from 1 and the vector from 0, hence r - 1.
  for (int r : {5, 17, 40}) players[static_cast<size_t>(r - 1)].years = 0;
  const auto loaded = RunPasses(LeagueBytes(200, {}), PlayerFileBytes(players));
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.rookies, (std::vector<int16_t>{5, 17, 40}));
  EXPECT_EQ(loaded.rookie_count, 3);
  EXPECT_TRUE(loaded.progress_window_gone);
}

TEST(LoadingPasses, RostersDecideFreeAgentsButNotRookies) {
  // Record 1 rostered rookie, 2 unrostered rookie, 3 rostered veteran,
  // 4 unrostered veteran; the roster names 1 and 3 only.
  auto players = Veterans(4);
  players[0].years = 0;
  players[1].years = 0;
  Roster ids{};
  // An id is the record number plus 99, so 100 names record 1 and 102 names record 3. Record 1
  // fills the other 44 slots, so a player listed repeatedly must be accepted.
  ids.fill(100);
  ids[7] = 102;
  const auto loaded = RunPasses(LeagueBytes(400, {{10, ids}}), PlayerFileBytes(players));
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.rookies, (std::vector<int16_t>{1, 2}));
  // Record 2 is on no roster either, but having zero years it counts as a rookie and not as a free
  // agent.
  EXPECT_EQ(loaded.free_agents, (std::vector<int16_t>{4}));
  EXPECT_EQ(loaded.free_agent_count, 1);
}

TEST(LoadingPasses, FirstAndLastRecordAreNamedBySlotsOneHundredAndNinetyNinePlusN) {
  auto roster = ConsecutiveRoster(100);
  // The last slot named record 45 (id 144) and now names record 60 (id 159). That frees record 45,
  // so the free agents are 45 to 59.
  roster[44] = 99 + 60;
  const auto loaded = RunPasses(LeagueBytes(300, {{0, roster}}), PlayerFileBytes(Veterans(60)));
  EXPECT_EQ(loaded.status, 0);
  std::vector<int16_t> expected;
  for (int16_t r = 45; r <= 59; ++r) expected.push_back(r);
  EXPECT_EQ(loaded.free_agents, expected);
}

TEST(LoadingPasses, TagInsideAnotherRecordsDataCountsAsATeam) {
  Roster outer = ConsecutiveRoster(100);
  // The second team's tag lies in the first team's unread trailing data (at
  // offset 250 of the file); its slots name records 46 and on.
  const auto league = LeagueBytes(700, {{0, outer}, {245, ConsecutiveRoster(145)}});
  const auto loaded = RunPasses(league, PlayerFileBytes(Veterans(100)));
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.team_count, 2);
  // Offsets are kept counting from 1, so teams placed at 0 and 245 are reported as 1 and 246.
  EXPECT_EQ(loaded.team_offsets, (std::vector<int32_t>{1, 246}));
  // The two rosters cover records 1 to 45 and 46 to 90, so 91 is the first one free. Missing the
  // inner team would give 46.
  EXPECT_EQ(loaded.free_agents.front(), 91);
}

TEST(LoadingPasses, TrailingPartialRecordIsNeverOffered) {
  auto players = PlayerFileBytes(Veterans(200));
  std::vector<uint8_t> tail(30, 0);
  tail[22] = 7;  // would be a free agent if it were read as a record
  players.insert(players.end(), tail.begin(), tail.end());
  players[22] = 0;  // record 1 is a rookie
  const auto loaded = RunPasses(LeagueBytes(200, {}), players);
  EXPECT_EQ(loaded.status, 0);
  // 200 whole records less the one rookie. Counting the 30 loose bytes as a record would make 200
  // free agents, ending with 201.
  EXPECT_EQ(loaded.free_agents.size(), 199u);
  EXPECT_EQ(loaded.free_agents.back(), 200);
  EXPECT_EQ(loaded.rookies, (std::vector<int16_t>{1}));
}

TEST(LoadingPasses, GaugeFollowsEveryTenthRecordOfAThousand) {
  const auto loaded = RunPasses(LeagueBytes(200, {}), PlayerFileBytes(Veterans(1000)));
  std::vector<int16_t> tenths;
  for (int16_t v = 100; v <= 1000; v += 100) tenths.push_back(v);
  const auto rookies = StepsOf(loaded, "Looking For Rookies");
  ASSERT_FALSE(rookies.empty());
  EXPECT_EQ(rookies.back().max, 1000);
  EXPECT_EQ(rookies.back().min, 1);
  // The pass starts from the value the first pass left (2 of a 200-byte
  // league), then moves at every hundredth record.
  auto values = ValuesOf(loaded, "Looking For Rookies");
  // The starting value and the ten steps from 100 to 1000.
  ASSERT_EQ(values.size(), 11u);
  EXPECT_EQ(values.front(), 2);
  EXPECT_EQ(std::vector<int16_t>(values.begin() + 1, values.end()), tenths);
  EXPECT_EQ(ValuesOf(loaded, "Looking For Free Agents").back(), 1000);
}

TEST(LoadingPasses, FirstPassCountsHundredsOfBytes) {
  const auto loaded = RunPasses(LeagueBytes(8250, {}), PlayerFileBytes(Veterans(20)));
  const auto teams = StepsOf(loaded, "Loading Teams");
  ASSERT_FALSE(teams.empty());
  // 8250 / 100 is 82 in whole numbers; the last 50 bytes add no step.
  EXPECT_EQ(teams.back().max, 82);
  EXPECT_EQ(teams.back().value, 82);
  // 0 before Min is set, then one more at every hundredth byte.
  const auto values = ValuesOf(loaded, "Loading Teams");
  std::vector<int16_t> expected{0};
  for (int16_t v = 1; v <= 82; ++v) expected.push_back(v);
  EXPECT_EQ(values, expected);
}

TEST(LoadingPasses, CaptionsComeInOrder) {
  const auto loaded = RunPasses(LeagueBytes(1000, {{0, ConsecutiveRoster(100)}}), PlayerFileBytes(Veterans(50)));
  std::vector<std::string> captions;
  for (const auto& s : loaded.gauge)
    if (captions.empty() || captions.back() != s.caption) captions.push_back(s.caption);
  // Only neighbouring repeats were merged, so a caption that came back after another pass had
  // begun would appear twice and fail here.
  EXPECT_EQ(captions, (std::vector<std::string>{"Loading Teams", "Looking For Rookies", "Processing Rosters",
                                                "Looking For Free Agents"}));
}

TEST(LoadingPasses, SmallEmptyAndTeamlessFilesLoadWithoutError) {
  struct Case {
    size_t league_length;
    int records;
  };
  // Lengths 0, 50 and 99 hold no full hundred bytes, so the first pass has nothing to count, yet
  // the gauge must keep min <= value <= max at each step.
  for (const Case c : {Case{0, 0}, Case{50, 1}, Case{99, 9}, Case{250, 10}, Case{5000, 15}}) {
    auto players = Veterans(c.records);
    // back() is undefined on an empty vector, so the case without records has no rookie. With 9
    // records, the last is the rookie and 8 are free agents.
    if (!players.empty()) players.back().years = 0;
    const auto loaded = RunPasses(LeagueBytes(c.league_length, {}), PlayerFileBytes(players));
    EXPECT_EQ(loaded.status, 0) << c.league_length << " bytes, " << c.records << " records";
    EXPECT_EQ(loaded.team_count, 0);
    EXPECT_EQ(loaded.rookie_count, c.records > 0 ? 1 : 0);
    EXPECT_EQ(loaded.free_agent_count, std::max(0, c.records - 1));
    for (const auto& s : loaded.gauge) {
      EXPECT_LE(s.min, s.max);
      EXPECT_GE(s.value, s.min) << s.caption;
      EXPECT_LE(s.value, s.max) << s.caption;
    }
  }
}

TEST(LoadingPasses, LeagueLongerThanTheOldBufferIsReadWhole) {
  const auto loaded =
      RunPasses(LeagueBytes(40000, {{39000, ConsecutiveRoster(100)}}), PlayerFileBytes(Veterans(50)));
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.team_count, 1);
  EXPECT_EQ(loaded.free_agents.front(), 46);
}

TEST(LoadingPasses, TagsAroundTheScanPiecesBoundaryAreFoundOnce) {
  // The league is scanned in pieces of 64 KiB that overlap by three bytes:
  // a tag just before, across and just after the end of the first piece,
  // or of the second, is one team.
  constexpr size_t kPiece = size_t{64} << 10;
  const std::string tag = "T00:";
  // The first piece ends at 65536. The second starts three bytes earlier, at 65533, and so ends at
  // 131069, which is 2 * kPiece - 3.
  for (const size_t end : {kPiece, 2 * kPiece - 3})
    for (size_t at = end - 6; at <= end + 1; ++at) {
      auto league = LeagueBytes(2 * kPiece + 400, {});
      std::copy(tag.begin(), tag.end(), league.begin() + static_cast<long>(at));
      const auto loaded = RunPasses(league, PlayerFileBytes(Veterans(50)));
      // The tag sits five bytes into a team and offsets count from 1, so a tag at 65530 gives
      // 65526. A tag found in both overlapping pieces would add a second entry.
      EXPECT_EQ(loaded.team_offsets, (std::vector<int32_t>{static_cast<int32_t>(at + 1 - 5)})) << "tag at " << at;
    }
}

// The text in what also becomes the test's name. The message must match exactly, while where need
// only occur in the report's second line.
struct MalformedCase {
  std::string what;
  std::vector<uint8_t> league;
  int records;
  std::string message;
  std::string where;
};

// GoogleTest prints parameters through this function; without it, a failure would show the raw
// contents of the struct.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.what; }

class MalformedLeague : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedLeague, EndsThroughTheErrorReportAndChangesNoByte) {
  const MalformedCase& c = GetParam();
  TempDir dir;
  const auto players = PlayerFileBytes(Veterans(c.records));
  WriteFileBytes(dir / "BAD.LGE", c.league);
  WriteFileBytes(dir / "BAD.PYR", players);
  // Declared after dir and so destroyed before it, while the folder still exists. It also lets the
  // league be opened by its bare name.
  testing_support::ScopedCurrentDir here(dir.path());
  tk::ScriptedTerminal term;
  testing_support::OpenLeague(term, "BAD.LGE");
  const auto outcome = testing_support::RunProgramScripted(term);
  EXPECT_EQ(outcome.status, 255);
  // An ASSERT, because the lines below index the report.
  ASSERT_EQ(term.report_lines().size(), 3u);
  EXPECT_EQ(term.report_lines()[0], c.message + " in module ED_DRAFT");
  EXPECT_NE(term.report_lines()[1].find(c.where), std::string::npos) << term.report_lines()[1];
  EXPECT_EQ(term.report_lines()[2], "Press any key to return to system");
  EXPECT_EQ(ReadFileBytes(dir / "BAD.LGE"), c.league);
  EXPECT_EQ(ReadFileBytes(dir / "BAD.PYR"), players);
}

// Writes the tag alone, without a roster. The offset is that of the tag itself, whereas a
// PlacedTeam gives the team's start, five bytes earlier.
std::vector<uint8_t> TagAt(size_t length, size_t offset) {
  auto bytes = LeagueBytes(length, {});
  const std::string tag = "T00:";
  std::copy(tag.begin(), tag.end(), bytes.begin() + static_cast<long>(offset));
  return bytes;
}

// The slot counts from 1, as in the error messages, so slot 45 is the last element.
Roster WithSlot(int slot, int16_t id) {
  Roster r = ConsecutiveRoster(100);
  r[static_cast<size_t>(slot - 1)] = id;
  return r;
}

// The expected places follow from the numbering: a tag at 2 puts the team at 2 + 1 - 5 = -2, and
// one at 200 puts it at 196. With 50 records the valid ids are 100 to 149, so 99 would be record 0
// and 150 record 51.
INSTANTIATE_TEST_SUITE_P(
    LoadingPasses, MalformedLeague,
    ::testing::Values(
        MalformedCase{"tag in the first five bytes", TagAt(400, 2), 50, "Bad record number", "byte -2"},
        MalformedCase{"slot naming record 0", LeagueBytes(400, {{0, WithSlot(7, 99)}}), 50,
                      "Subscript out of range", "slot 7: player id 99"},
        MalformedCase{"slot past the last record", LeagueBytes(400, {{0, WithSlot(45, 150)}}), 50,
                      "Subscript out of range", "slot 45: player id 150 names no record (valid ids 100 to 149)"},
        MalformedCase{"empty player file", LeagueBytes(400, {{0, ConsecutiveRoster(100)}}), 0,
                      "Subscript out of range", "player id 100 names no record (the player file holds no records"},
        MalformedCase{"negative id", LeagueBytes(400, {{0, WithSlot(1, -5)}}), 50, "Subscript out of range",
                      "slot 1: player id -5"},
        MalformedCase{"roster beyond the end of the file", TagAt(300, 200), 50, "Subscript out of range",
                      "byte 196, slot"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "negative id"
      // becomes negative_id. The names must stay distinct after the replacement.
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
