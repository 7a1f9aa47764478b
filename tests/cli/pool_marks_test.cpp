// SPDX-License-Identifier: MIT
// What the list does for spreadsheets and the import undoes: names a
// spreadsheet would not keep as text go behind the mark, which comes off
// again whether the sheet kept it or dropped it; checksums are written after
// an x, lists with the old eight hex digits still import, and a checksum a
// spreadsheet made a number is named as such. A row that already equals its
// record is no conflict, whatever its checksum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/record_checksum.h"
#include "support/league_fixture.h"
#include "support/pool_players.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace {

using testing_support::LeagueBytes;
using testing_support::PlayerFields;
using testing_support::PlayerFileBytes;
using testing_support::ProcessResult;
using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Rookies with these last names (record 2 is on the roster).
struct NamedLeague {
  TempDir dir;
  explicit NamedLeague(const std::vector<std::string>& last_names) {
    std::vector<PlayerFields> players;
    for (const std::string& name : last_names) {
      if (players.size() + 1 == static_cast<std::size_t>(testing_support::kPoolRostered)) {
        PlayerFields veteran;
        veteran.years = 4;
        veteran.last = "Rostered";
        players.push_back(veteran);
      }
      PlayerFields p;
      p.years = 0;
      p.last = name;
      p.first = "Al";
      players.push_back(p);
    }
    WriteFileBytes(dir / "L.LGE", LeagueBytes(400, {{0, testing_support::PoolRoster()}}));
    WriteFileBytes(dir / "L.PYR", PlayerFileBytes(players));
  }
  ProcessResult Import(const std::string& csv, std::vector<std::string> options = {}) const {
    WriteFileBytes(dir / "in.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    std::vector<std::string> argv{QUILLMOOR_BINARY, "--import", "in.csv"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.emplace_back("L.LGE");
    return RunProcess(argv, dir.path());
  }
  // The checksum --list writes for a record now.
  std::string Checksum(int record) const {
    const std::vector<uint8_t> bytes = ReadFileBytes(dir / "L.PYR");
    std::string text;
    AppendChecksum(text, RecordChecksum(std::span(bytes).subspan(
                             static_cast<std::size_t>(record - 1) * kPlayerRecordLength, kPlayerRecordLength)));
    return text;
  }
};

// The record of the k-th name given (record 2 is skipped).
int RecordOf(std::size_t k) { return k == 0 ? 1 : static_cast<int>(k) + 2; }

TEST(PoolMarks, NamesASpreadsheetWouldReadOtherwiseAreListedBehindTheMark) {
  const std::vector<std::pair<std::string, std::string>> cases{
      // name (code page 437), the field as listed
      {"007", "'007"},          {"1e3", "'1e3"},         {"3/4", "'3/4"},         {"12,50", "\"'12,50\""},
      {"50%", "'50%"},          {"00:30", "'00:30"},     {"Mar-05", "'Mar-05"},   {"\x9c" "5", "'£5"},
      {"R2D2", "'R2D2"},        {"TRUE", "'TRUE"},       {"false", "'false"},     {" 007", "' 007"},
      {" =x", "' =x"},          {"=x", "'=x"},           {"'Quote", "''Quote"},   {"Smith", "Smith"},
      {"O'Neil", "O'Neil"},     {"March", "March"},      {"Truely", "Truely"},    {"#N/A", "'#N/A"},
      {" Lee", "\" Lee\""},     {"\xab", "½"},           {"x", "x"},              {"Jo;Jo", "\"Jo;Jo\""},
      // The boolean words of other locales, in any case, code page 437
      // letters folded too; the words pandas and R read as missing.
      {"Wahr", "'Wahr"},        {"FALSCH", "'FALSCH"},   {"Vrai", "'Vrai"},       {"faux", "'faux"},
      {"Verdadero", "'Verdadero"}, {"EP\x8eTOSI", "'EPÄTOSI"}, {"ep\x84tosi", "'epätosi"}, {" Wahr", "' Wahr"},
      {"NA", "'NA"},            {"n/a", "'n/a"},         {"NaN", "'NaN"},         {"null", "'null"},
      {"None", "'None"},        {"<NA>", "'<NA>"},       {"#N/A N/A", "'#N/A N/A"}, {"#NA", "'#NA"},
      {"Wahrheit", "Wahrheit"}, {"Nana", "Nana"},        {"Nulls", "Nulls"},
  };
  std::vector<std::string> names;
  for (const auto& c : cases) names.push_back(c.first);
  const NamedLeague league(names);
  const ProcessResult listed = RunProcess({QUILLMOOR_BINARY, "--list", "rookies", "L.LGE"}, league.dir.path());
  ASSERT_EQ(listed.status, 0) << listed.err;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const std::string start = "\r\n" + std::to_string(RecordOf(k)) + "," + cases[k].second + ",Al,";
    EXPECT_NE(listed.out.find(start), std::string::npos) << cases[k].first << ": no line starts " << start;
  }
}

// Each cell a sheet may hold for the name, and the name the import takes
// from it: the list's own form and the form with the mark dropped give the
// name back; a mark before a name the list would not mark stays.
TEST(PoolMarks, TheImportTakesTheMarkOffWhereTheListPutItOn) {
  const NamedLeague league({"007", "'007", "'Quote", "Smith", "Wahr"});
  struct Case {
    int record;
    std::string cell;    // as the sheet holds it, in UTF-8
    std::string change;  // the report's line for it; empty when nothing changes
  };
  const std::vector<Case> cases{
      {1, "'007", ""},
      {1, "007", ""},
      {1, "'008", "record 1 Al 008: last name \"007\" -> \"008\""},
      {3, "''007", ""},
      {3, "'007", ""},
      {4, "''Quote", ""},
      {4, "'Quote", ""},
      {5, "Smith", ""},
      {5, "'Smith", "record 5 Al 'Smith: last name \"Smith\" -> \"'Smith\""},
      {5, "'042", "record 5 Al 042: last name \"Smith\" -> \"042\""},
      {5, "'42", "record 5 Al 42: last name \"Smith\" -> \"42\""},
      {5, "'TRUE", "record 5 Al TRUE: last name \"Smith\" -> \"TRUE\""},
      // A list made before such words were marked, and one made now.
      {6, "Wahr", ""},
      {6, "'Wahr", ""},
      {5, "''Jones", "record 5 Al 'Jones: last name \"Smith\" -> \"'Jones\""},
      {5, "'Jones", "record 5 Al 'Jones: last name \"Smith\" -> \"'Jones\""},
      {5, "'Vrai", "record 5 Al Vrai: last name \"Smith\" -> \"Vrai\""},
  };
  for (const Case& c : cases) {
    const ProcessResult result =
        league.Import("record,last name\r\n" + std::to_string(c.record) + "," + c.cell + "\r\n", {"--dry-run"});
    EXPECT_EQ(result.status, 0) << c.cell << ": " << result.err;
    const std::string no_checksums =
        "no checksum column: the records were not compared with the list the CSV was made from\n";
    EXPECT_EQ(result.out, c.change.empty()
                              ? no_checksums + "would change: 0 records, unchanged: 1\nnothing to change\n"
                              : c.change + "\n" + no_checksums + "would change: 1 record, unchanged: 0\n")
        << c.cell;
  }
}

// A row that equals its record changes nothing, whatever its checksum: no
// conflict, and --force names only the rows that would write over a change.
TEST(PoolMarks, ARowThatEqualsItsRecordIsNoConflict) {
  const NamedLeague league({"Ash", "Birch", "Cedar"});
  const std::string stale = "x00000000";
  const std::vector<uint8_t> before = ReadFileBytes(league.dir / "L.PYR");
  const std::string already = "record,last name,checksum\r\n1,Ash," + stale + "\r\n3,Birch," + stale + "\r\n";
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{}, {"--dry-run"}, {"--force"}}) {
    const ProcessResult result = league.Import(already, options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::string(options == std::vector<std::string>{"--dry-run"} ? "would change" : "changed") +
                              ": 0 records, unchanged: 2\nnothing to change\n");
  }
  EXPECT_EQ(ReadFileBytes(league.dir / "L.PYR"), before);

  const std::string mixed = "record,last name,checksum\r\n1,Ash," + stale + "\r\n3,Rowan," + stale + "\r\n4,Yew," +
                            league.Checksum(4) + "\r\n";
  const ProcessResult refused = league.Import(mixed, {"--dry-run"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("1 fault; nothing was written\nline 3, column \"checksum\": record 3 was changed on disk"),
            std::string::npos)
      << refused.err;
  const ProcessResult forced = league.Import(mixed, {"--dry-run", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out, "record 3 Al Rowan: last name \"Birch\" -> \"Rowan\"\n"
                        "record 4 Al Yew: last name \"Cedar\" -> \"Yew\"\n"
                        "record 3: changed on disk since the list was made; would be written over (--force)\n"
                        "would change: 2 records, unchanged: 1\n");
}

// The list's checksums and the eight hex digits of lists made before both
// guard the records; a checksum a spreadsheet made a number is refused,
// with what to do.
TEST(PoolMarks, ChecksumsOldAndNewAreReadAndNumbersAreNamed) {
  const NamedLeague league({"Ash", "Birch"});
  const std::string listed = league.Checksum(1);
  ASSERT_EQ(listed.size(), 9U);
  EXPECT_EQ(listed.front(), 'x');
  for (const std::string& checksum : {listed, listed.substr(1), "X" + listed.substr(1)}) {
    const ProcessResult result = league.Import("record,years,checksum\r\n1,5," + checksum + "\r\n", {"-n"});
    EXPECT_EQ(result.status, 0) << checksum << ": " << result.err;
    EXPECT_EQ(result.out, "record 1 Al Ash: years 0 -> 5\nwould change: 1 record, unchanged: 0\n") << checksum;
  }
  const std::string stale = listed == "x12345678" ? "x12345679" : "x12345678";
  EXPECT_EQ(league.Import("record,years,checksum\r\n1,5," + stale.substr(1) + "\r\n", {"-n"}).status, 1);

  const std::vector<uint8_t> before = ReadFileBytes(league.dir / "L.PYR");
  for (const std::string number : {"9.40E+14", "940034000000000", "6037300"}) {
    const ProcessResult result = league.Import("record,years,checksum\r\n1,5," + number + "\r\n");
    EXPECT_EQ(result.status, 1) << number;
    EXPECT_NE(result.err.find("1 fault; nothing was written\nline 2, column \"checksum\": \"" + number +
                              "\" is a number: a spreadsheet read the checksum as one and changed it; list the "
                              "pool again (its checksums begin with x, which keeps them text) and make the edits "
                              "in that list\n"),
              std::string::npos)
        << result.err;
  }
  EXPECT_EQ(ReadFileBytes(league.dir / "L.PYR"), before);
}

// A cell that changed into a form only a spreadsheet's retyping gives (a
// typed 007 saved as 7, Mar-05 as its date serial, 1e3 as 1000, a boolean
// word) is refused with its line and column and how to keep the name as
// text, unless --force; a cell that keeps its mark, or any other form, is a
// name as typed.
TEST(PoolMarks, NamesASpreadsheetRetypedAreRefusedUnlessForced) {
  const NamedLeague league({"007", "Mar-05", "1e3", "TRUE", "Smith"});
  struct Case {
    int record;
    std::string cell;
    bool refused;
  };
  const std::vector<Case> cases{
      {1, "7", true},           {3, "46451", true},     {4, "1000", true},      {5, "1", true},
      {6, "WAHR", true},        {6, "VRAI", true},      {6, "FALSE", true},     {6, "50%", true},
      {6, "50 %", true},        {6, "1.5", true},       {6, "1,5", true},       {6, "-3", true},
      {6, "0", true},           {6, "1E+03", true},     {6, "2.5E-07", true},   {6, "0.25", true},
      {1, "008", false},        {6, "Jones", false},    {6, "1e3", false},      {6, "3/4", false},
      {6, "R2D2", false},       {6, "'7", false},       {6, "'WAHR", false},    {6, "1.", false},
      {6, "-", false},          {6, "5E3", false},      {6, "Wahrheit", false}, {6, "007", false},
      {6, "vrai", false},       {6, "Sand", false},     {6, "FAlSE", false},    {6, "EPÄTOSI", true},
  };
  const std::vector<uint8_t> before = ReadFileBytes(league.dir / "L.PYR");
  for (const Case& c : cases) {
    const std::string csv =
        "record,first name,last name\r\n" + std::to_string(c.record) + ",Al,\"" + c.cell + "\"\r\n";
    const ProcessResult plain = league.Import(csv, {"--dry-run"});
    if (c.refused) {
      EXPECT_EQ(plain.status, 1) << c.cell;
      EXPECT_NE(plain.err.find("1 fault; nothing was written\nline 2, column \"last name\": \"" + c.cell +
                               "\" is what a spreadsheet makes of a name typed into a cell and read as a number, a "
                               "date, a boolean or a percentage (007 becomes 7): to keep a name as text, type it "
                               "with a ' before it (as '007); or give --force to take it as it is\n"),
                std::string::npos)
          << c.cell << ":\n" << plain.err;
      const ProcessResult forced = league.Import(csv, {"--force"});
      EXPECT_EQ(forced.status, 0) << c.cell << ": " << forced.err;
      EXPECT_NE(forced.out.find("-> \"" + c.cell + "\"\n"), std::string::npos) << c.cell << ": " << forced.out;
      WriteFileBytes(league.dir / "L.PYR", before);
    } else {
      EXPECT_EQ(plain.status, 0) << c.cell << ": " << plain.err;
    }
  }
  EXPECT_EQ(ReadFileBytes(league.dir / "L.PYR"), before);
}

// pandas and R blank the names they read as missing: an import never
// empties a name without --force, and says why; a name that was empty
// stays so.
TEST(PoolMarks, ANameThatBecameEmptyIsRefusedUnlessForced) {
  const NamedLeague league({"NA", "null", ""});
  const std::vector<uint8_t> before = ReadFileBytes(league.dir / "L.PYR");
  const std::string csv = "record,last name,first name\r\n1,,Al\r\n3,null,\r\n4,,Al\r\n";
  const ProcessResult refused = league.Import(csv);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find(": 2 faults; nothing was written\n"
                             "line 2, column \"last name\": \"\" the name became empty: a tool read it as missing "
                             "(the record's name is \"NA\"); list the pool again and edit that list, or give "
                             "--force to empty the name\n"
                             "line 3, column \"first name\": \"\" the name became empty: a tool read it as missing "
                             "(the record's name is \"Al\"); "),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadFileBytes(league.dir / "L.PYR"), before);
  const ProcessResult forced = league.Import(csv, {"--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out, "record 1 Al : last name \"NA\" -> \"\"\n"
                        "record 3  null: first name \"Al\" -> \"\"\n"
                        "no checksum column: the records were not compared with the list the CSV was made from\n"
                        "changed: 2 records, unchanged: 1\n");
}

// A row that equals its record needs no checksum: one a spreadsheet made a
// number, or any other text, is no fault there; a row that changes
// something is still guarded by it.
TEST(PoolMarks, AMangledChecksumOnAnUnchangedRowIsNoFault) {
  const NamedLeague league({"Ash", "Birch"});
  const std::string good = league.Checksum(3);
  const ProcessResult mangled =
      league.Import("record,last name,checksum\r\n1,Ash,9.40E+14\r\n3,Birch,#VALUE!\r\n", {"--dry-run"});
  EXPECT_EQ(mangled.status, 0) << mangled.err;
  EXPECT_EQ(mangled.out, "would change: 0 records, unchanged: 2\nnothing to change\n");
  const ProcessResult changing =
      league.Import("record,last name,checksum\r\n1,Oak,9.40E+14\r\n3,Elm," + good + "\r\n", {"--dry-run"});
  EXPECT_EQ(changing.status, 1);
  EXPECT_NE(changing.err.find("1 fault; nothing was written\nline 2, column \"checksum\": \"9.40E+14\" is a number"),
            std::string::npos)
      << changing.err;
}

}  // namespace
