// SPDX-License-Identifier: MIT
// League files: finding team records by their tag, roster slots, reading a
// team record, and slot ids as player record numbers.
#include "data/league_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/league_fixture.h"
#include "support/temp_dir.h"
#include "toolkit/runtime_error.h"

namespace {

using testing_support::ConsecutiveRoster;
using testing_support::LeagueBytes;
using testing_support::Roster;
using testing_support::TeamRecordBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Works on its own copy, since the vector is passed by value, and overwrites bytes in place
// without growing it. The caller must keep at + text.size() within the vector: four characters at
// 16 just fill a 20-byte buffer.
std::vector<uint8_t> With(std::vector<uint8_t> bytes, std::size_t at, const std::string& text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

// The tag stands 5 bytes into a record and starts count from 1, so a tag at zero-based offset p
// gives p - 4: 5 gives 1, 405 gives 401. The scan does not check that a whole record fits around
// the tag, so a start may be negative (offset 2 gives -2) or lie inside another record (offset 100
// gives 96).
TEST(TeamTagScan, EveryTagCountsWhereverItStands) {
  const Roster roster = ConsecutiveRoster(100);
  struct Case {
    const char* what;
    std::vector<uint8_t> league;
    std::vector<int32_t> starts;
  };
  const Case cases[] = {
      {"empty file", {}, {}},
      {"no tag", std::vector<uint8_t>(1000, ' '), {}},
      {"one team at the start", LeagueBytes(294, {{0, roster}}), {1}},
      {"after a header, back to back", LeagueBytes(400 + 2 * 294, {{400, roster}, {694, roster}}), {401, 695}},
      {"a tag inside another record's data", With(LeagueBytes(294, {{0, roster}}), 100, "T00:"), {1, 96}},
      {"a tag in the first 5 bytes", With(std::vector<uint8_t>(300, 0), 2, "T00:"), {-2}},
      {"tags right after each other", With(std::vector<uint8_t>(20, 0), 8, "T00:T00:"), {4, 8}},
      {"the tag's last 4 bytes of the file", With(std::vector<uint8_t>(20, 0), 16, "T00:"), {12}},
      {"a cut tag at the end", With(std::vector<uint8_t>(20, 0), 17, "T00"), {}},
      {"lower case and look-alikes", With(std::vector<uint8_t>(40, 0), 8, "t00: TO0: T00; T0 0:"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindTeamRecordStarts(c.league), c.starts) << c.what;
}

// Slot n takes the two bytes at 155 + 2 * (n - 1), low byte first, so slot 1 is at 155 and slot 45
// at 243. Both bytes of slot 45 are 0xFF here, which must read as -1 and not 65535.
TEST(TeamRecord, SlotsAreSignedLittleEndianIdsFromOffset155) {
  Roster ids = ConsecutiveRoster(100);
  ids[0] = 0x1234;
  ids[44] = -1;
  TeamRec team;
  const auto bytes = TeamRecordBytes(ids);
  std::copy(bytes.begin(), bytes.end(), team.bytes.begin());
  EXPECT_EQ(team.bytes[155], 0x34);
  EXPECT_EQ(team.bytes[156], 0x12);
  EXPECT_EQ(team.PlayerId(1), 0x1234);
  EXPECT_EQ(team.PlayerId(2), 101);
  EXPECT_EQ(team.bytes[243], 0xFF);
  EXPECT_EQ(team.PlayerId(45), -1);
  // Slots run from 1 to 45; the numbers just outside throw instead of reading neighbouring bytes.
  EXPECT_THROW(team.PlayerId(0), tk::RuntimeError);
  EXPECT_THROW(team.PlayerId(46), tk::RuntimeError);
}

TEST(TeamRecord, SlotIdsNameRecordsFrom100) {
  // The record number is the id less 99, held at the bottom of the 16-bit range. -32669 lands
  // exactly on -32768, while -32768 would give -32867 and must stay at -32768 instead of wrapping
  // round to a positive record.
  const std::pair<int16_t, int16_t> cases[] = {
      {100, 1}, {101, 2}, {99 + 1000, 1000}, {99, 0}, {0, -99}, {32767, 32668}, {-32768, -32768}, {-32669, -32768}};
  for (const auto& [id, record] : cases) EXPECT_EQ(SlotRecordNumber(id), record) << "id " << id;
}

class ReadTeamTest : public ::testing::Test {
 protected:
  // A failed ASSERT in here leaves only this helper, not the test that called it. The path is
  // opened after the bytes are written, so the file already has its full length.
  void Open(const std::vector<uint8_t>& league) {
    WriteFileBytes(dir / "LEAGUE.LGE", league);
    ASSERT_TRUE(files.open(kLeagueFile, (dir / "LEAGUE.LGE").string(), tk::FileAccess::Binary, 0, true).ok());
  }
  // Declared before files so that it is destroyed after it: members go in reverse order.
  TempDir dir;
  tk::FileServices files;
};

TEST_F(ReadTeamTest, ReadsTheRecordAtItsStart) {
  Open(LeagueBytes(300 + 2 * 294, {{300, ConsecutiveRoster(100)}, {594, ConsecutiveRoster(145)}}, 0x20));
  const auto starts = FindTeamRecordStarts(testing_support::ReadFileBytes(dir / "LEAGUE.LGE"));
  ASSERT_EQ(starts, (std::vector<int32_t>{301, 595}));
  // The later record is read first, so the second read has to go back to its own position and
  // replace all that the shared Team held.
  ReadTeam(files, starts[1]);
  EXPECT_EQ(Team.PlayerId(1), 145);
  EXPECT_EQ(Team.PlayerId(45), 189);
  // This record ends on the last byte of the file, which does not yet count as reading past the
  // end.
  EXPECT_FALSE(files.eof(kLeagueFile));
  ReadTeam(files, starts[0]);
  EXPECT_EQ(Team.PlayerId(1), 100);
  EXPECT_EQ(Team.PlayerId(45), 144);
}

TEST_F(ReadTeamTest, ARecordRunningPastTheEndReadsZerosThere) {
  // The file ends right after slot 42 (offsets 237 and 238): slots 43 to 45
  // lie past it.
  Open(LeagueBytes(239, {{0, ConsecutiveRoster(100)}}));
  // A short record is not an error: ReadTeam returns normally and the end flag tells. Team
  // outlives a single test, so the zeros expected below also show that ids from an earlier read do
  // not linger in the missing slots.
  ReadTeam(files, 1);
  EXPECT_TRUE(files.eof(kLeagueFile));
  EXPECT_EQ(Team.PlayerId(42), 141);
  EXPECT_EQ(Team.PlayerId(43), 0);
  EXPECT_EQ(Team.PlayerId(45), 0);
}

TEST_F(ReadTeamTest, ATagInTheFirstFiveBytesIsABadRecordNumber) {
  // The file is long enough for a whole record, so the error can only come from the start of -2
  // and not from a lack of bytes.
  Open(With(std::vector<uint8_t>(600, 0), 2, "T00:"));
  const auto starts = FindTeamRecordStarts(testing_support::ReadFileBytes(dir / "LEAGUE.LGE"));
  ASSERT_EQ(starts.size(), 1u);
  try {
    ReadTeam(files, starts[0]);
    FAIL() << "expected a runtime error";
  } catch (const tk::RuntimeError& error) {
    EXPECT_STREQ(error.what(), tk::kBadRecordNumber);
  }
}

}  // namespace
