// SPDX-License-Identifier: MIT
// --import from the real binary: the list brought back unchanged changes no
// byte, whatever a spreadsheet did to its form; every bad row is refused
// with its line, column and value, and then neither file changes; a second
// process writing the same records keeps the import out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/csv_reader.h"
#include "batch/pool_csv.h"
#include "support/held_lock.h"
#include "support/pool_players.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace {

using testing_support::HeldLock;
using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::SnapshotTree;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

struct PoolLeague {
  TempDir dir;
  PoolLeague() {
    WriteFileBytes(dir / "L.LGE", testing_support::LeagueBytes(400, {{0, testing_support::PoolRoster()}}));
    WriteFileBytes(dir / "L.PYR", testing_support::PoolPlayerFileBytes());
  }
  std::string List(const std::string& pool) const {
    const auto result = RunProcess({QUILLMOOR_BINARY, "--list", pool, "L.LGE"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }
  testing_support::ProcessResult Import(const std::string& csv, std::vector<std::string> options = {}) const {
    WriteFileBytes(dir / "in.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    std::vector<std::string> argv{QUILLMOOR_BINARY, "--import", "in.csv"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.emplace_back("L.LGE");
    return RunProcess(argv, dir.path());
  }
  std::vector<uint8_t> Players() const { return ReadFileBytes(dir / "L.PYR"); }
};

// The rows as a spreadsheet in a semicolon locale saves them: a byte-order
// mark, semicolons, LF, every field in quotes.
std::string AsSemicolonSheet(const std::string& csv) {
  const CsvTable table = ReadCsv(csv);
  EXPECT_FALSE(table.error()) << csv;
  std::string out = "\xEF\xBB\xBF";
  for (std::size_t r = 0; r < table.rows(); ++r) {
    for (std::size_t f = 0; f < table.fields(r); ++f) {
      if (f > 0) out += ';';
      out += '"';
      for (const char c : table.field(r, f)) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
    out += '\n';
  }
  return out + "\n\n";  // blank lines at the end
}

TEST(PoolImport, TheUnchangedListBroughtBackChangesNoByte) {
  PoolLeague league;
  const auto before = SnapshotTree(league.dir.path());
  for (const std::string pool : {"rookies", "free-agents"}) {
    const std::string csv = league.List(pool);
    const std::string rows = pool == "rookies" ? "3" : "2";
    for (const std::string& form : {csv, AsSemicolonSheet(csv)}) {
      for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{{}, {"--dry-run"}}) {
        const auto result = league.Import(form, options);
        EXPECT_EQ(result.status, 0) << pool << ": " << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, (options.empty() ? "changed" : "would change") + std::string(": 0 records, unchanged: ") +
                                  rows + "\n")
            << pool;
      }
    }
  }
  std::filesystem::remove(league.dir / "in.csv");
  EXPECT_EQ(SnapshotTree(league.dir.path()), before);
}

TEST(PoolImport, ADryRunShowsTheChangesAndTheImportMakesThem) {
  PoolLeague league;
  const std::vector<uint8_t> before = league.Players();
  const std::string csv =
      "Record; Actual AG ;injured;last name\r\n"
      "1;33;no;\"Smith, \"\"Ace\"\"\"\r\n"
      "6;61;no;'@At\r\n";
  const auto dry = league.Import(csv, {"-n"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out,
            "record 1 René Smith, \"Ace\": actual AG 11 -> 33; injured yes -> no\n"
            "no checksum column: the records were not compared with the list the CSV was made from\n"
            "would change: 1 record, unchanged: 1\n");
  EXPECT_EQ(league.Players(), before);
  const auto done = league.Import(csv);
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, "record 1 René Smith, \"Ace\": actual AG 11 -> 33; injured yes -> no\n"
                      "no checksum column: the records were not compared with the list the CSV was made from\n"
                      "changed: 1 record, unchanged: 1\n");
  std::vector<uint8_t> expected = before;
  expected[kActualRatingsOffset + 1] = 33;
  expected[kInjuryOffset] = 0;
  EXPECT_EQ(league.Players(), expected);
}

struct BadCase {
  std::string name;
  std::string csv;
  std::vector<std::string> faults;  // each must be in the message, in this order
};

std::vector<BadCase> BadCases() {
  return {
      {"unknown column", "record,nickname,years\r\n1,x,101\r\n",
       {"2 faults", "line 1, column 2 \"nickname\": no such column", "line 2, column \"years\": \"101\""}},
      {"repeated column", "record,Years, years \r\n1,0,0\r\n",
       {"1 fault;", "line 1, column 3 \" years \": the column years is there twice (column 2 too)"}},
      {"repeated first column", "record,years,record\r\n1,0,1\r\n",
       {"1 fault;", "line 1, column 3 \"record\": the column record is there twice (column 1 too)"}},
      {"no record column", "years\r\n0\r\n", {"line 1: there is no record column"}},
      {"rostered record", "record\r\n2\r\n",
       {"line 2, column \"record\": \"2\" is not allowed: record 2 is on a team's roster"}},
      {"record out of range", "record\n0\n7\nx\n",
       {"line 2, column \"record\": \"0\" is not a record of the player file, which holds records 1 to 6",
        "line 3, column \"record\": \"7\" is not a record", "line 4, column \"record\": \"x\" is not a record"}},
      {"record twice", "record,years\r\n1,0\r\n3,0\r\n1,0\r\n",
       {"line 4, column \"record\": \"1\" is not allowed: record 1 is on line 2 already"}},
      {"checksum that no longer matches", "record,checksum\r\n1,00000000\r\n",
       {"line 2, column \"checksum\": record 1 was changed on disk since the list was made"}},
      {"malformed checksum", "record,checksum\r\n1,xyz\r\n",
       {"line 2, column \"checksum\": \"xyz\" is not allowed: a checksum is the 8 hex digits the list wrote"}},
      {"quoted field cut off", "record,last name\r\n1,\"Smith\r\n",
       {"line 2: a field in quotes that starts on this line has no closing quote"}},
      {"text after a closing quote", "record,last name\r\n1,\"Sm\"ith\r\n", {"line 2: text after the closing quote"}},
      {"invalid UTF-8", "record,last name,first name\r\n1,Sm\xFF,\xC1\x81\r\n",
       {"line 2, column \"last name\": \"Sm\uFFFD\" is not valid UTF-8",
        "line 2, column \"first name\": \"", "\" is not valid UTF-8"}},
      {"no code page 437 character", "record,first name\r\n1,Sn\xE2\x98\x83w\r\n",
       {"line 2, column \"first name\": \"Sn☃w\" holds '☃' (U+2603), which code page 437"}},
      {"a control character", "record,first name\r\n1,\"A\tB\"\r\n",
       {"line 2, column \"first name\": \"A○B\" holds (U+0009)"}},
      {"name of 14 characters", "record,first name\r\n1,ABCDEFGHIJKLMN  \r\n",
       {"line 2, column \"first name\": \"ABCDEFGHIJKLMN  \" has 14 characters: a name has at most 13"}},
      {"unknown position", "record,position\r\n1,XX\r\n",
       {"line 2, column \"position\": \"XX\" is not allowed: a position is one of QB, HB, FB, TE, WR, C, G, T, DT, "
        "DE, LB, S, CB, K, P (in any case)"}},
      {"no position for a named one", "record,position\r\n1,\r\n", {"line 2, column \"position\": \"\" is not allowed"}},
      {"another code for an unnamed one", "record,position\r\n3,2\r\n",
       {"line 2, column \"position\": \"2\" is not allowed: a position is one of QB", "or for this record, whose code "
        "1 names no position, that code or nothing"}},
      {"years above 100", "record,years\r\n1,101\r\n",
       {"line 2, column \"years\": \"101\" is not allowed: years is a whole number from 0 to 100"}},
      {"ratings that are no whole numbers", "record,actual AC,actual AG,potential DI\r\n1,-1,4.5,\r\n",
       {"line 2, column \"actual AC\": \"-1\" is not allowed: actual AC is a whole number from 0 to 100",
        "line 2, column \"actual AG\": \"4.5\" is not allowed", "line 2, column \"potential DI\": \"\" is not allowed"}},
      {"a rating above the one held", "record,potential ST\r\n1,121\r\n",
       {"line 2, column \"potential ST\": \"121\" is not allowed: potential ST is a whole number from 0 to 100, or "
        "120, which the record holds"}},
      {"injured neither yes nor no", "record,injured\r\n1,maybe\r\n",
       {"line 2, column \"injured\": \"maybe\" is not allowed: injured is yes or no"}},
      {"an injury set", "record,injured\r\n3,yes\r\n",
       {"line 2, column \"injured\": \"yes\" is not allowed: this player is not injured, and an injury can be "
        "cleared (no) but not set"}},
      {"a row of too few fields", "record,years\r\n1\r\n", {"line 2: 1 fields, where the header line has 2"}},
      {"a row of too many fields", "record,years\r\n1,0,extra\r\n",
       {"1 fault;", "line 2: 3 fields, where the header line has 2"}},
      {"every fault of many rows", "record,years,injured\r\n1,0,no\r\n3,200,no\r\n\r\n6,0,yes\r\n4,\"3\r\n",
       {"4 faults", "line 3, column \"years\": \"200\"", "line 4: 1 fields", "line 5, column \"injured\": \"yes\"",
        "line 6: a field in quotes"}},
      {"no header line", "", {"line 1: no header line"}},
  };
}

TEST(PoolImport, EveryBadValueIsListedWithItsLineAndColumnAndNothingIsWritten) {
  PoolLeague league;
  for (const BadCase& c : BadCases()) {
    WriteFileBytes(league.dir / "in.csv", std::vector<uint8_t>(c.csv.begin(), c.csv.end()));
    const auto before = SnapshotTree(league.dir.path());
    const auto result = RunProcess({QUILLMOOR_BINARY, "-i", "in.csv", "L.LGE"}, league.dir.path());
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_NE(result.err.find("; nothing was written\n"), std::string::npos) << c.name << ": " << result.err;
    std::size_t at = 0;
    for (const std::string& fault : c.faults) {
      const std::size_t found = result.err.find(fault, at);
      EXPECT_NE(found, std::string::npos) << c.name << ": no \"" << fault << "\" in:\n" << result.err;
      if (found != std::string::npos) at = found + fault.size();
    }
    EXPECT_EQ(SnapshotTree(league.dir.path()), before) << c.name;
  }
}

TEST(PoolImport, ForceWritesOverARecordChangedSinceTheList) {
  PoolLeague league;
  const auto result = league.Import("record,years,checksum\r\n1,5,00000000\r\n3,0,\r\n", {"--force"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "record 1 René Smith, \"Ace\": years 0 -> 5\n"
                        "record 1: changed on disk since the list was made; written over (--force)\n"
                        "rows without a checksum: 1 (not compared with the list)\n"
                        "changed: 1 record, unchanged: 1\n");
  EXPECT_EQ(league.Players()[kYearsOffset], 5);
}

TEST(PoolImport, ASecondProcessWritingTheRecordsKeepsTheImportOut) {
  PoolLeague league;
  const std::vector<uint8_t> before = league.Players();
  const std::string csv = "record,years\r\n1,5\r\n3,6\r\n";
  // A lock between the records written, and one on exactly the first or
  // the last of them.
  for (const int held : {2, 1, 3}) {
    const HeldLock lock(league.dir / "L.PYR", held, held);
    const auto result = league.Import(csv);
    EXPECT_EQ(result.status, 1) << "record " << held << " locked";
    EXPECT_EQ(result.out, "") << "record " << held << " locked";
    EXPECT_NE(result.err.find("Another Quillmoor process is writing records 1 to 3 of "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("nothing was written. Try again."), std::string::npos) << result.err;
    EXPECT_EQ(league.Players(), before) << "record " << held << " locked";
    // A dry run takes no lock.
    EXPECT_EQ(league.Import(csv, {"--dry-run"}).status, 0);
  }
  // A lock on other records keeps nobody out.
  {
    const HeldLock lock(league.dir / "L.PYR", 4, 6);
    const auto result = league.Import(csv);
    EXPECT_EQ(result.status, 0) << result.err;
  }
  EXPECT_EQ(league.Players()[kYearsOffset], 5);
  EXPECT_EQ(league.Players()[2 * kPlayerRecordLength + kYearsOffset], 6);
}

// The README's worked example, as printed there, on the demo league: the
// list, the two cells a spreadsheet user changes, the dry run, the import.
TEST(PoolImport, TheReadmesWorkedExampleOnTheDemoLeague) {
  TempDir dir;
  ASSERT_EQ(RunProcess({MAKE_DEMO_LEAGUE_BINARY, dir.path().string()}, dir.path()).status, 0);
  const auto listed = RunProcess({QUILLMOOR_BINARY, "--list", "rookies", "DEMO.LGE"}, dir.path());
  ASSERT_EQ(listed.status, 0) << listed.err;
  const CsvTable table = ReadCsv(listed.out);
  std::string csv;
  bool edited = false;
  for (std::size_t r = 0; r < table.rows(); ++r) {
    const bool his = table.field(r, 0) == "57";
    for (std::size_t f = 0; f < table.fields(r); ++f) {
      if (f > 0) csv += ',';
      std::string_view value = table.field(r, f);
      if (his && table.field(0, f) == "actual AG") {
        edited = value == "33";
        value = "40";
      }
      if (his && table.field(0, f) == "injured") value = "no";
      AppendCsvField(csv, value);
    }
    csv += "\r\n";
  }
  ASSERT_TRUE(edited) << "record 57's actual AG is not 33 in the demo league";
  WriteFileBytes(dir / "rookies.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
  const std::string change = "record 57 Jorin Brackenhollow: actual AG 33 -> 40; injured yes -> no\n";
  const auto dry = RunProcess({QUILLMOOR_BINARY, "--import", "rookies.csv", "--dry-run", "DEMO.LGE"}, dir.path());
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, change + "would change: 1 record, unchanged: 41\n");
  const auto done = RunProcess({QUILLMOOR_BINARY, "--import", "rookies.csv", "DEMO.LGE"}, dir.path());
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, change + "changed: 1 record, unchanged: 41\n");
}

}  // namespace
