// SPDX-License-Identifier: MIT
// --import from the real binary: the list brought back unchanged changes no
// byte, whatever a spreadsheet did to its form; every bad row is refused
// with its line, column and value, and then neither file changes; a second
// process writing the same records keeps the import out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "batch/csv_reader.h"
#include "batch/pool_csv.h"
#include "data/import_journal.h"
#include "data/player_file.h"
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

// Holds one throwaway league folder, L.LGE beside its player file L.PYR, and runs the real binary
// inside it. A test builds its own instance so that records written by one test never reach
// another. Files are named relative to the folder, which is also the child's working directory.
struct PoolLeague {
  TempDir dir;
  PoolLeague() {
    WriteFileBytes(dir / "L.LGE", testing_support::LeagueBytes(400, {{0, testing_support::PoolRoster()}}));
    WriteFileBytes(dir / "L.PYR", testing_support::PoolPlayerFileBytes());
  }
  // Returns the CSV as printed on standard output. A failing run is reported here through
  // EXPECT_EQ, which doesn't stop the test, so the caller goes on with whatever was printed.
  std::string List(const std::string& pool) const {
    const auto result = RunProcess({QUILLMOOR_BINARY, "--list", pool, "L.LGE"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }
  // Leaves in.csv behind in the league folder. A test that compares whole folder snapshots has to
  // remove that file, or write it before taking the first snapshot. The options go between the CSV
  // name and the league name, so the command reads --import in.csv --force L.LGE.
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
  // Parsing and writing again, rather than replacing commas in the text, keeps the comma inside a
  // name such as Smith, "Ace" from becoming a separator.
  const CsvTable table = ReadCsv(csv);
  EXPECT_FALSE(table.error()) << csv;
  std::string out = "\xEF\xBB\xBF";
  for (std::size_t r = 0; r < table.rows(); ++r) {
    for (std::size_t f = 0; f < table.fields(r); ++f) {
      if (f > 0) out += ';';
      out += '"';
      for (const char c : table.field(r, f)) {
        // A quote inside a field is doubled, so Smith, "Ace" is written as "Smith, ""Ace""" with
        // its outer quotes.
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
    out += '\n';
  }
  // The last row already ends in a line feed, so these two add two empty lines. The import prints
  // no "empty rows" line for them, as the exact output expected in the first test shows.
  return out + "\n\n";  // blank lines at the end
}

TEST(PoolImport, TheUnchangedListBroughtBackChangesNoByte) {
  PoolLeague league;
  // Taken before the first Import creates in.csv, which is why that file is removed again before
  // the final comparison.
  const auto before = SnapshotTree(league.dir.path());
  for (const std::string pool : {"rookies", "free-agents"}) {
    const std::string csv = league.List(pool);
    // The pools hold 3 and 2 records. Together with record 2, which is on a roster, they make up
    // the 6 records of the player file.
    const std::string rows = pool == "rookies" ? "3" : "2";
    // Runs four imports per pool: the list as printed and its semicolon form, each written for
    // real and as a dry run. The folder is compared only once, after them all, so a byte changed
    // by any of them and left so shows up there.
    for (const std::string& form : {csv, AsSemicolonSheet(csv)}) {
      for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{{}, {"--dry-run"}}) {
        const auto result = league.Import(form, options);
        EXPECT_EQ(result.status, 0) << pool << ": " << result.err;
        EXPECT_EQ(result.err, "");
        // The whole output is compared, so an additional notice, such as one about a missing
        // checksum column, would fail the test too.
        EXPECT_EQ(result.out, (options.empty() ? "changed" : "would change") + std::string(": 0 records, unchanged: ") +
                                  rows + "\nnothing to change\n")
            << pool;
      }
    }
  }
  // Import left this file behind and the first snapshot doesn't have it.
  std::filesystem::remove(league.dir / "in.csv");
  EXPECT_EQ(SnapshotTree(league.dir.path()), before);
}

TEST(PoolImport, ADryRunShowsTheChangesAndTheImportMakesThem) {
  PoolLeague league;
  const std::vector<uint8_t> before = league.Players();
  // The header uses semicolons, other capitals and blanks around a name, and has no checksum
  // column. Row 1 changes two values and repeats the last name. Row 6 restates what its record
  // holds, so it must count as unchanged.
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
  // The dry run has to report the same change lines as the real import while the player file keeps
  // its bytes.
  EXPECT_EQ(league.Players(), before);
  const auto done = league.Import(csv);
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, "record 1 René Smith, \"Ace\": actual AG 11 -> 33; injured yes -> no\n"
                      "no checksum column: the records were not compared with the list the CSV was made from\n"
                      "changed: 1 record, unchanged: 1\n");
  // Starts from the old bytes and changes just two of them, so the comparison also proves that
  // record 6 and the rest of record 1 were left alone.
  std::vector<uint8_t> expected = before;
  // Record 1 starts at byte 0, so no record offset is added. The ratings run AC, AG, DI and so on,
  // which puts AG one byte after the first.
  expected[kActualRatingsOffset + 1] = 33;
  expected[kInjuryOffset] = 0;
  EXPECT_EQ(league.Players(), expected);
}

// One refused CSV. The name appears in failure messages only, except in the UTF-16 and UTF-32
// cases, where the expected message is built from the same text.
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
      {"checksum that no longer matches", "record,years,checksum\r\n1,5,00000000\r\n",
       {"line 2, column \"checksum\": record 1 was changed on disk since the list was made"}},
      {"malformed checksum on a row that changes something", "record,years,checksum\r\n1,5,xyz\r\n",
       {"line 2, column \"checksum\": \"xyz\" is not allowed: a checksum is the 8 hex digits the list wrote"}},
      {"quoted field cut off", "record,last name\r\n1,\"Smith\r\n",
       {"line 2, column 2: a field in quotes that starts on this line has no closing quote"}},
      {"text after a closing quote", "record,last name\r\n1,\"Sm\"ith\r\n", {"line 2, column 2: text after the closing quote"}},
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
      {"a row of too few fields", "record,years\r\n1\r\n", {"line 2, column 2: the row has 1 field, where the header line has 2"}},
      {"a row of too many fields", "record,years\r\n1,0,extra\r\n",
       {"1 fault;", "line 2, column 3: the row has 3 fields, where the header line has 2"}},
      {"every fault of many rows, an empty line among them",
       "record,years,injured\r\n1,0,no\r\n3,200,no\r\n\r\n6,0,yes\r\n4,\"3\r\n",
       {"3 faults", "line 3, column \"years\": \"200\"", "line 5, column \"injured\": \"yes\"",
        "line 6, column 2: a field in quotes"}},
      {"a semicolon list with a name out of quotes", "record;last name\r\n1;Jo;Jo\r\n",
       {"line 2, column 3: the row has 3 fields, where the header line has 2; a name that holds a semicolon must "
        "be in quotes: save the CSV with quoting \"Always\""}},
      {"no header line", "", {"line 1: no header line"}},
  };
}

TEST(PoolImport, EveryBadValueIsListedWithItsLineAndColumnAndNothingIsWritten) {
  PoolLeague league;
  for (const BadCase& c : BadCases()) {
    // Written here and not through Import, so that in.csv is already in the folder when the
    // snapshot is taken and the whole tree can be compared after the run.
    WriteFileBytes(league.dir / "in.csv", std::vector<uint8_t>(c.csv.begin(), c.csv.end()));
    const auto before = SnapshotTree(league.dir.path());
    // Uses the short option -i, while Import uses --import, so both spellings are exercised.
    const auto result = RunProcess({QUILLMOOR_BINARY, "-i", "in.csv", "L.LGE"}, league.dir.path());
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_NE(result.err.find("; nothing was written\n"), std::string::npos) << c.name << ": " << result.err;
    // The search for each fault starts behind the previous match, which enforces the order of the
    // list. When a fault isn't found the position stays put, so the faults after it are still
    // looked for and one miss doesn't hide the others.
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
  // Row 1 carries a checksum that doesn't match, which is refused without --force, as the bad
  // cases show. Row 3 has an empty checksum and an unchanged value, and it must raise neither a
  // fault nor a notice.
  const auto result = league.Import("record,years,checksum\r\n1,5,00000000\r\n3,0,\r\n", {"--force"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "record 1 René Smith, \"Ace\": years 0 -> 5\n"
                        "record 1: changed on disk since the list was made; written over (--force)\n"
                        "changed: 1 record, unchanged: 1\n");
  EXPECT_EQ(league.Players()[kYearsOffset], 5);
}

TEST(PoolImport, ASecondProcessWritingTheRecordsKeepsTheImportOut) {
  PoolLeague league;
  const std::vector<uint8_t> before = league.Players();
  // Changes records 1 and 3 but not 2. The import is nevertheless kept out by a lock on record 2,
  // and its message names the span "records 1 to 3", so the span from first to last counts and not
  // the single records.
  const std::string csv = "record,years\r\n1,5\r\n3,6\r\n";
  // A lock between the records written, and one on exactly the first or
  // the last of them.
  for (const int held : {2, 1, 3}) {
    // The last two arguments are the first and last record locked, here the same one. The lock
    // object lives to the end of the loop body, so a single record is held in each round.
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
    // Records 4 to 6 lie outside the span 1 to 3 that the import needs, so it goes through while
    // this lock is held.
    const HeldLock lock(league.dir / "L.PYR", 4, 6);
    const auto result = league.Import(csv);
    EXPECT_EQ(result.status, 0) << result.err;
  }
  EXPECT_EQ(league.Players()[kYearsOffset], 5);
  // Record n starts at (n - 1) times the record length, so record 3 is two lengths in.
  EXPECT_EQ(league.Players()[2 * kPlayerRecordLength + kYearsOffset], 6);
}

// The README's worked example, as printed there, on the demo league: the
// list, the two cells a spreadsheet user changes, the dry run, the import.
TEST(PoolImport, TheReadmesWorkedExampleOnTheDemoLeague) {
  TempDir dir;
  // ASSERT rather than EXPECT, since without the demo league nothing below could mean anything.
  ASSERT_EQ(RunProcess({MAKE_DEMO_LEAGUE_BINARY, dir.path().string()}, dir.path()).status, 0);
  const auto listed = RunProcess({QUILLMOOR_BINARY, "--list", "rookies", "DEMO.LGE"}, dir.path());
  ASSERT_EQ(listed.status, 0) << listed.err;
  const CsvTable table = ReadCsv(listed.out);
  // Builds the edited CSV by copying the list cell by cell and replacing two cells of one row. The
  // checksum column is copied as it stands, so the import can compare the records, and the
  // expected output has no line about a missing checksum column.
  std::string csv;
  bool edited = false;
  for (std::size_t r = 0; r < table.rows(); ++r) {
    // The first column is the record number. The header row has the text "record" there, so it
    // never matches.
    const bool his = table.field(r, 0) == "57";
    for (std::size_t f = 0; f < table.fields(r); ++f) {
      if (f > 0) csv += ',';
      // A view into the table or, once replaced, into a string literal. The table therefore has to
      // stay alive until the field has been appended.
      std::string_view value = table.field(r, f);
      if (his && table.field(0, f) == "actual AG") {
        // Looks at the old value before replacing it. The flag also stays false if the row or the
        // column isn't found, so the assertion after the loop covers those cases as well.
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
  // The same line is expected from the dry run and from the import. With 41 records unchanged, the
  // list has 42 rows.
  const std::string change = "record 57 Jorin Brackenhollow: actual AG 33 -> 40; injured yes -> no\n";
  const auto dry = RunProcess({QUILLMOOR_BINARY, "--import", "rookies.csv", "--dry-run", "DEMO.LGE"}, dir.path());
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, change + "would change: 1 record, unchanged: 41\n");
  const auto done = RunProcess({QUILLMOOR_BINARY, "--import", "rookies.csv", "DEMO.LGE"}, dir.path());
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, change + "changed: 1 record, unchanged: 41\n");
}

// An import cut off after some records were written, as SIGKILL leaves
// it: the next run of the real program, whichever it is, puts the old
// records back first and says so in one line on standard error.
TEST(PoolImport, TheNextRunPutsBackAnImportThatWasCutOff) {
  for (const std::string run : {"--check", "--list", "--import"}) {
    // Each kind of run needs a fresh league, because the first run to find the journal uses it up
    // and removes it.
    PoolLeague league;
    const std::vector<uint8_t> before = league.Players();
    std::vector<uint8_t> changed = before;
    changed[kYearsOffset] = 9;  // record 1, as the cut-off import wrote it
    WriteFileBytes(league.dir / "L.PYR", changed);
    // Views the bytes of record 1 inside the saved copy, so that copy has to outlive the journal
    // entry made from it.
    const std::span<const uint8_t> old_first(before.data(), kPlayerRecordLength);
    // Both byte ranges of the entry are the old record. The value 9 is therefore only in the
    // player file, and the run has to restore the old bytes from the journal.
    const std::vector<tk::RecordChange> journal{{1, old_first, old_first}};
    {
      // The inner block ends the writer before the program starts, and the journal has to remain
      // on disk after that for the program to find it. An empty string from write means success.
      ImportJournal writer(tk::SystemFiles());
      ASSERT_EQ(writer.write((league.dir / "L.PYR").string(), static_cast<int64_t>(before.size()), journal), "");
    }
    std::vector<std::string> argv{QUILLMOOR_BINARY, run};
    if (run == "--list") argv.emplace_back("rookies");
    if (run == "--import") {
      // A CSV with only the record column, naming record 3, asks for no change. The player file
      // must therefore end up equal to the old bytes after the import as well.
      WriteFileBytes(league.dir / "in.csv", std::vector<uint8_t>{'r', 'e', 'c', 'o', 'r', 'd', '\n', '3', '\n'});
      argv.emplace_back("in.csv");
    }
    argv.emplace_back("L.LGE");
    const auto result = RunProcess(argv, league.dir.path());
    EXPECT_EQ(result.status, 0) << run << ": " << result.err;
    // The program reports the resolved path, so the expected one is resolved too. Otherwise a
    // temporary folder reached through a symbolic link would make the texts differ.
    EXPECT_EQ(result.err, "quillmoor: An import into " + std::filesystem::canonical(league.dir / "L.PYR").string() +
                              " was cut off: the old bytes of its 1 record were put back from the rollback journal, "
                              "which was then removed.\n")
        << run;
    EXPECT_EQ(league.Players(), before) << run;
    EXPECT_FALSE(std::filesystem::exists(league.dir / "L.PYR-journal")) << run;
  }
}

// Text in UTF-16 or UTF-32, with a byte-order mark or without.
std::string Wide(const std::string& ascii, int width, bool big_endian, bool mark) {
  std::string out;
  // Appends one code unit of the given width. This is enough for ASCII and the byte-order mark,
  // which need no surrogate pairs in UTF-16.
  const auto put = [&](uint32_t c) {
    for (int k = 0; k < width; ++k) {
      // Big-endian writes the highest byte first: with a width of 4 the shifts are 24, 16, 8, 0,
      // and little-endian takes them in reverse. The mark 0xFEFF at a width of 2 becomes FE FF or
      // FF FE.
      const int shift = 8 * (big_endian ? width - 1 - k : k);
      out += static_cast<char>((c >> shift) & 0xFF);
    }
  };
  if (mark) put(0xFEFF);
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended when char is
  // signed.
  for (const char c : ascii) put(static_cast<unsigned char>(c));
  return out;
}

// What a CSV in another encoding, or of a broken form, is refused as: the
// encoding by name, the line and the column where the form goes wrong.
TEST(PoolImport, AnEncodingOrAFormItCannotReadIsNamedAndNothingIsWritten) {
  const std::string rows = "record,years\r\n1,5\r\n";
  std::vector<BadCase> cases;
  for (const int width : {2, 4})
    for (const bool big : {false, true})
      for (const bool mark : {true, false}) {
        // Doubles as the text expected in the message, for example "UTF-16 (big-endian, with a
        // byte-order mark)".
        const std::string name = "UTF-" + std::to_string(8 * width) + (big ? " (big-endian" : " (little-endian") +
                                 (mark ? ", with a byte-order mark)" : ")");
        cases.push_back({name, Wide(rows, width, big, mark),
                         {"in.csv is " + name + " text, and a pool's CSV is read as UTF-8"}});
      }
  // What many spreadsheets save as "CSV": each named, with how to save as
  // UTF-8; bytes that neither encoding has are faults of their cells.
  const std::string how = "and a pool's CSV is read as UTF-8. Save it as CSV in UTF-8 and import it again: in "
                          "LibreOffice Calc, File > Save As, file type \"Text CSV\"";
  // The bytes 0xFC and 0xDF mean ü and ß in both encodings, so the message has to name both. The
  // literal is split after \xDF because the following e is a hex digit and would otherwise be
  // taken into the escape.
  cases.push_back({"Latin-1", "record,last name,years\r\n1,M\xFCller,5\r\n3,Stra\xDF" "e,0\r\n",
                   {"in.csv is not UTF-8: it reads as Windows-1252 or Latin-1 (ISO 8859-1) (line 2: \"Müller\"), " +
                        how,
                    "Gnumeric, File > Save As, file type \"Text (configurable)\", encoding \"Unicode (UTF-8)\"",
                    "\"CSV UTF-8\"", "; nothing was written\n"}});
  // The bytes 0x93, 0x94 and 0x80 are curly quotes and the euro sign in Windows-1252 but control
  // codes in Latin-1, so only Windows-1252 is named. The split before Ace keeps its A out of the
  // hex escape.
  cases.push_back({"Windows-1252", "record,years,last name\r\n1,5,\x93" "Ace\x94 \x80\r\n",
                   {"in.csv is not UTF-8: it reads as Windows-1252 (line 2: \"“Ace” €\"), " + how}});
  cases.push_back({"Windows-1252 after UTF-8", "record,years,last name\r\n1,5,Ren\xC3\xA9\r\n3,0,Ren\xE9\r\n",
                   {"in.csv is not UTF-8: it reads as Windows-1252 or Latin-1 (ISO 8859-1) (line 3: \"René\")"}});
  // Windows-1252 gives 0x81 no character, so no encoding is suggested. The fault falls on the
  // cell, with each unreadable byte shown as U+FFFD.
  cases.push_back({"a byte neither has", "record,years,last name\r\n1,5,M\xFCller\x81\r\n",
                   {"line 2, column \"last name\": \"M\uFFFDller\uFFFD\" is not valid UTF-8"}});
  cases.push_back({"too many fields", "record,years\r\n1,5,6,7\r\n",
                   {"1 fault;", "line 2, column 3: the row has 4 fields, where the header line has 2"}});
  cases.push_back({"a quote inside a field", "record,last name,years\r\n1,Sm\"ith,5\r\n",
                   {"line 2, column 2: a quote inside a field that does not start with one"}});
  cases.push_back({"a field in quotes over lines, never closed", "record,years,last name\r\n1,5,\"Smith\r\n\r\nx\r\n",
                   {"line 2, column 3: a field in quotes that starts on this line has no closing quote"}});
  // One league serves all the cases, since each of them must leave the player file as it was.
  PoolLeague league;
  for (const BadCase& c : cases) {
    const auto before = league.Players();
    const auto result = league.Import(c.csv);
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_NE(result.err.find("nothing was written\n"), std::string::npos) << c.name << ": " << result.err;
    // A header decoded wrongly would surface as unknown columns, so this proves that the encoding
    // or form is what gets reported instead.
    EXPECT_EQ(result.err.find("no such column"), std::string::npos) << c.name << ": " << result.err;
    std::size_t at = 0;
    for (const std::string& fault : c.faults) {
      const std::size_t found = result.err.find(fault, at);
      EXPECT_NE(found, std::string::npos) << c.name << ": no \"" << fault << "\" in:\n" << result.err;
      if (found != std::string::npos) at = found + fault.size();
    }
    EXPECT_EQ(league.Players(), before) << c.name;
  }
}

// Empty rows anywhere (an empty line, a row of empty fields as a
// spreadsheet saves an inserted row, before the header too) are passed
// over and counted; the lines of the rows after them stay right.
TEST(PoolImport, EmptyRowsAnywhereArePassedOverAndCounted) {
  PoolLeague league;
  const std::vector<uint8_t> before = league.Players();
  const std::string csv = "\r\n,\r\nrecord,years,injured\r\n\r\n1,0,no\r\n,,\r\n\n3,0,no\r\n\r\n,,\r\n";
  const auto dry = league.Import(csv, {"-n"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "record 1 René Smith, \"Ace\": injured yes -> no\n"
                     "no checksum column: the records were not compared with the list the CSV was made from\n"
                     "empty rows: 7 (passed over)\n"
                     "would change: 1 record, unchanged: 1\n");
  const auto refused = league.Import("record,years\r\n\r\n,\r\n1,200\r\n\r\n3,0,0\r\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("2 faults; nothing was written\nline 4, column \"years\": \"200\"") , std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("\nline 6, column 3: the row has 3 fields, where the header line has 2\n"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(league.Players(), before);
}

// Counts line feeds, so a last line without one would not be counted.
std::size_t LinesOf(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// A hundred faults are listed, then one line counts the rest; the columns
// there are are named once, however many unknown ones the header has; a
// fault of the CSV's form is listed after them all.
TEST(PoolImport, AHundredFaultsAreListedThenTheRestCounted) {
  PoolLeague league;
  std::string many = "record,years\r\n";
  // Record 1 is repeated on every row as well, yet the expected total of 1000 allows just one
  // fault per row.
  for (int k = 0; k < 1000; ++k) many += "1,200\r\n";
  auto result = league.Import(many);
  EXPECT_EQ(result.status, 1);
  // One summary line, 100 faults and one line for the remaining 900 make 102.
  EXPECT_EQ(LinesOf(result.err), 102u) << result.err.substr(0, 400);
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "quillmoor: in.csv: 1000 faults; nothing was written");
  EXPECT_TRUE(result.err.ends_with("\nand 900 more faults\n")) << result.err.substr(result.err.size() - 200);

  std::string header = "record";
  for (int k = 0; k < 500; ++k) header += ",nick" + std::to_string(k);
  result = league.Import(header + "\r\n1\r\n3,\"x\r\n");
  EXPECT_EQ(result.status, 1);
  // The summary, 100 faults, the line that counts the rest and the fault of form make 103.
  EXPECT_EQ(LinesOf(result.err), 103u);
  std::size_t lists = 0;
  // Counts how often the list of known columns is printed. It belongs to the first unknown column
  // only, so the line for nick1 has to end right after "no such column".
  for (std::size_t at = result.err.find("the columns are"); at != std::string::npos;
       at = result.err.find("the columns are", at + 1))
    ++lists;
  EXPECT_EQ(lists, 1u);
  EXPECT_NE(result.err.find("line 1, column 2 \"nick0\": no such column; the columns are record, last name, "),
            std::string::npos);
  EXPECT_NE(result.err.find("line 1, column 3 \"nick1\": no such column\n"), std::string::npos);
  EXPECT_NE(result.err.find("\nand 401 more faults\nline 3, column 2: a field in quotes"), std::string::npos)
      << result.err.substr(result.err.size() - 300);
}

// The defaults double as the result when the child can't be started: a status of -1 never comes
// from a run that took place.
struct Measured {
  int status = -1;
  std::string err;
  long peak_kib = 0;  // the child's own peak resident set
};

// Runs the program with stderr to a file and stdout to nothing, and takes
// its peak memory from wait4.
Measured RunMeasured(const std::vector<std::string>& args, const std::filesystem::path& folder) {
  std::vector<char*> argv;
  // The array points into the caller's strings and copies nothing, so those must outlive the
  // spawn. The cast is needed because posix_spawn takes pointers to non-const char.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The child opens this path with the folder as its working directory, while the parent reads it
  // from its own. The folder therefore has to be given as an absolute path.
  const std::string err_path = (folder / "err.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string cwd = std::filesystem::current_path().string();
  // The child inherits the working directory at the moment of the spawn, so it is switched just
  // around that call and then restored. It belongs to the whole process, so no other thread may
  // rely on it meanwhile.
  std::filesystem::current_path(folder);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  std::filesystem::current_path(cwd);
  posix_spawn_file_actions_destroy(&actions);
  Measured measured;
  if (spawned != 0) return measured;
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  // A child ended by a signal is reported as 128 plus the signal number, as shells do. SIGKILL,
  // number 9, gives 137 and can't be mistaken for the expected status 1.
  measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // This is the peak of this one child, counted in KiB on Linux.
  measured.peak_kib = usage.ru_maxrss;
  std::ifstream in(err_path);
  std::ostringstream text;
  text << in.rdbuf();
  measured.err = text.str();
  return measured;
}

// The inputs that once took gigabytes: a 64 MiB header of unknown columns,
// 64 MiB of rows that are all faults, a million unknown columns. Each is
// refused with at most 101 fault lines, in far less memory than 300 MB
// (the CSV itself, 64 MiB, is read whole). The files are written a piece at
// a time: a child's peak counts what its parent held when it was started.
TEST(PoolImport, MemoryAndFaultLinesStayBoundedOnTheLargestCsvs) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory back: peaks are the plain build's";
#endif
  constexpr std::size_t kCap = 64 * 1024 * 1024;
  using Writer = std::function<void(std::ofstream&)>;
  // Writes whole pieces up to at most the given number of bytes, in blocks of up to 64 KiB and
  // then piece by piece. For "x," and a limit of kCap - 3 this gives 67108860 bytes, and the
  // closing "x\r\n" brings the file to 67108863, one below the cap. A piece must have 1 to 65536
  // bytes, or the loops would not advance.
  const auto repeated = [](std::ofstream& out, const std::string& piece, std::size_t bytes) {
    std::string block;
    while (block.size() + piece.size() <= 65536) block += piece;
    std::size_t written = 0;
    for (; written + block.size() <= bytes; written += block.size()) out << block;
    for (; written + piece.size() <= bytes; written += piece.size()) out << piece;
  };
  const std::vector<std::pair<std::string, Writer>> inputs{
      {"a 64 MiB header of unknown columns", [&](std::ofstream& out) { repeated(out, "x,", kCap - 3); out << "x\r\n"; }},
      {"64 MiB of rows that are faults", [&](std::ofstream& out) { out << "record\r\n"; repeated(out, "x\r\n", kCap - 8); }},
      {"a million unknown columns", [](std::ofstream& out) {
         out << "record";
         // Streams the names straight to the file, as building the header in memory first would
         // raise the parent's own peak.
         for (int k = 0; k < 1000000; ++k) out << ",c" << k;
         out << "\r\n1\r\n";
       }},
  };
  PoolLeague league;
  for (const auto& [name, write] : inputs) {
    {
      // The inner block closes the stream, so everything is on disk before its size is taken and
      // the program reads it.
      std::ofstream out(league.dir / "in.csv", std::ios::binary | std::ios::trunc);
      write(out);
    }
    const auto size = std::filesystem::file_size(league.dir / "in.csv");
    ASSERT_LE(size, kCap) << name;
    const auto before = league.Players();
    const Measured run = RunMeasured({QUILLMOOR_BINARY, "--import", "in.csv", "L.LGE"}, league.dir.path());
    EXPECT_EQ(run.status, 1) << name << ": " << run.err.substr(0, 300);
    // One summary line, at most 100 faults and the line that counts the rest.
    EXPECT_LE(LinesOf(run.err), 102u) << name;
    EXPECT_NE(run.err.find("more faults\n"), std::string::npos) << name;
    EXPECT_LT(run.peak_kib, 300 * 1024) << name;
    // Ties the limit to the size of the input: about 272 MiB for a 64 MiB file, but only about 46
    // MiB for the million columns, whose file has just under 8 million bytes. The fixed limit
    // above would say little about that smaller file.
    EXPECT_LT(static_cast<uintmax_t>(run.peak_kib) * 1024, 4 * size + 16 * 1024 * 1024) << name;
    std::printf("%s: peak %ld KiB for %ju bytes of CSV\n", name.c_str(), run.peak_kib, static_cast<uintmax_t>(size));
    EXPECT_EQ(league.Players(), before) << name;
  }
}

}  // namespace
