// SPDX-License-Identifier: MIT
// The pool's list through the spreadsheets people use: LibreOffice Calc
// (headless) and Gnumeric (ssconvert) open the CSV and save it untouched, as
// CSV, as CSV with semicolons, and through xlsx and ods; the import then
// finds nothing to change and changes no byte. Names a spreadsheet would
// read as numbers, dates, times, booleans or formulas come back as listed,
// whether the program kept the mark of text or dropped it. Edits typed into
// Calc land in exactly those records and fields.
//
// The programs are part of the test set-up (scripts/install-deps); a test
// fails when one is missing. Each run of LibreOffice has a profile folder
// of its own, so that runs side by side share no profile and no lock, and
// each conversion is waited for by its end and its output file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "batch/record_checksum.h"
#include "support/league_fixture.h"
#include "support/pool_players.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"
#include "toolkit/text/codepage437.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LeagueBytes;
using testing_support::PlayerFields;
using testing_support::PlayerFileBytes;
using testing_support::PlayerRecordBytes;
using testing_support::ProcessResult;
using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::SnapshotTree;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Names (code page 437 bytes) that a spreadsheet would not keep as text
// unmarked, with letters, commas, quotes, blanks and marks of their own.
const std::vector<std::string>& HazardNames() {
  static const std::vector<std::string> names{
      "007",        "0042",        "1e3",         "1E+03",    "2E-4",     "3/4",       "1 1/2",     "12.50",
      "12,50",      "1.000,50",    "1,000",       ".5",       "5.",       "+5",        "-5",        "(5)",
      "5-",         "50%",         "50 %",        "00:30",    "1:2",      "1:",        "12:30 AM",  "5pm",
      "5 AM",       "Mar-05",      "5-Mar",       "Dec 1",    "March 5",  "Sep-5",     "Mar.5",     "2026-03-05",
      "05.03.2026", "1/2/3",       "1-2-3",       "TRUE",     "false",    "$5",        "\x9c" "5",  "\x9d" "5",
      "5\x9b",      "=SUM(1)",     "@A1",         "'Quote",   "''Twice",  "'007",      "' 5",       " 007",
      " Lee",       "M\x81ller",   "\x94\x9b\xe1", "Smith, Jr", "O\"Neil", "Jo;Jo",     "R2D2",      "#N/A",
      "Smith",      "x06037300",   "940034e9",    "Mai 5",
      // Booleans of other locales (a German office makes WAHR of Wahr, a
      // French one VRAI of Vrai), and the words pandas and R read as missing;
      // then more languages' booleans.
      "Wahr",       "Falsch",      "wahr",        "FALSCH",   "Vrai",     "Faux",      "faux",      "Verdadero",
      "Falso",      "Sant",        "NA",          "N/A",      "n/a",      "NaN",       "nan",       "NULL",
      "null",       "None",        "<NA>",        "#NA",      "#N/A N/A", "-nan",      "1.#IND",    "Vero",
      "Waar",       "Onwaar",      "Falskt",      "Sand",     "Falsk",    "Tosi",      "Ep\x84tosi", "Prawda",
      "Igaz",       "Hamis",       "Verdadeiro",
  };
  return names;
}

constexpr int16_t kRostered = testing_support::kPoolRostered;  // record 2, on the one team's roster

// Record 2 is on the roster; every other is a rookie.
PlayerFields Rookie(std::size_t k, std::string last, std::string first) {
  PlayerFields p;
  p.years = 0;
  p.last = std::move(last);
  p.first = std::move(first);
  p.position = static_cast<int16_t>(std::array<int16_t, 4>{0, 0x020F, 0x0B13, 1}[k % 4]);
  p.injury = {static_cast<uint8_t>(k % 5 == 0 ? 2 : 0), 0};
  for (uint8_t r = 0; r < 8; ++r) {
    p.actual[r] = static_cast<uint8_t>((k * 7 + r * 11) % 101);
    p.potential[r] = static_cast<uint8_t>((k * 13 + r * 3) % 101);
  }
  return p;
}

PlayerFields Veteran() {
  PlayerFields p;
  p.years = 4;
  p.last = "Rostered";
  p.first = "Vet";
  return p;
}

// One rookie for each hazard name as last name, the next one as first name.
std::vector<PlayerFields> HazardPlayers() {
  const std::vector<std::string>& names = HazardNames();
  std::vector<PlayerFields> players;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (players.size() + 1 == static_cast<std::size_t>(kRostered)) players.push_back(Veteran());
    players.push_back(Rookie(k, names[k], names[(k + 1) % names.size()]));
  }
  return players;
}

// Eight hex digits that a spreadsheet reads as a number: D a digit, 0 a
// zero, e an e.
const std::vector<std::string> kAwkwardForms{
    "DDDDDDDD", "0DDDDDDD", "00DDDDDD", "DDDDDDeD", "DDDDDeDD", "DDDDeDDD", "DDDeDDDD",
    "DDeDDDDD", "DeDDDDDD", "0DDDDDeD", "0DDeDDDD", "00DDDeDD",
};

bool HasForm(uint32_t checksum, const std::string& form) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", checksum);
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = hex[i];
    if ((form[i] == 'D' && (c < '0' || c > '9')) || (form[i] != 'D' && c != form[i])) return false;
  }
  return true;
}

// 2,000 rookies, every third one's record bytes chosen (by its carried
// bytes) so that the hex digits of its checksum have one of the awkward
// forms, in turn.
std::vector<PlayerFields> LargePool() {
  std::vector<PlayerFields> players;
  for (std::size_t k = 0; players.size() < 2001; ++k) {
    if (players.size() + 1 == static_cast<std::size_t>(kRostered)) players.push_back(Veteran());
    std::string last = "Rook", first = "Ann";
    for (std::size_t n = k; n > 0; n /= 26) last += static_cast<char>('a' + n % 26);
    first += static_cast<char>('a' + k % 26);
    PlayerFields p = Rookie(k, last, first);
    if (k % 3 == 0) {
      const std::string& form = kAwkwardForms[(k / 3) % kAwkwardForms.size()];
      for (uint32_t carried = 0;; ++carried) {
        p.misc = {static_cast<uint8_t>(carried), static_cast<uint8_t>(carried >> 8),
                  static_cast<uint8_t>(carried >> 16), static_cast<uint8_t>(carried >> 24)};
        if (HasForm(RecordChecksum(PlayerRecordBytes(p)), form)) break;
      }
    }
    players.push_back(p);
  }
  return players;
}

// A pool listed into a sheet: the league it comes from and its CSV's name.
struct ListedPool {
  std::string stem;    // the CSV is stem.csv
  fs::path folder;     // the league's folder
  std::string league;  // the league file in it
  std::string pool;
};

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Where a program is on the PATH; empty when it is nowhere.
std::string OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / program;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// The leagues, each in a folder of its own, and their pools listed as CSV
// into sheets/.
class Leagues {
 public:
  Leagues() {
    fs::create_directories(dir_ / "sheets");
    Make("hazards", HazardPlayers());
    Make("large", LargePool());
    fs::create_directories(dir_ / "demo");
    EXPECT_EQ(RunProcess({MAKE_DEMO_LEAGUE_BINARY, (dir_ / "demo").string()}, dir_ / "demo").status, 0);
    pools_.push_back({"hazards", dir_ / "hazards", "L.LGE", "rookies"});
    pools_.push_back({"large", dir_ / "large", "L.LGE", "rookies"});
    pools_.push_back({"demo-rookies", dir_ / "demo", "DEMO.LGE", "rookies"});
    pools_.push_back({"demo-free-agents", dir_ / "demo", "DEMO.LGE", "free-agents"});
    for (const ListedPool& p : pools_) {
      const ProcessResult listed = RunProcess({QUILLMOOR_BINARY, "--list", p.pool, p.league}, p.folder);
      EXPECT_EQ(listed.status, 0) << p.stem << ": " << listed.err;
      WriteFileBytes(Sheet(p.stem), std::vector<uint8_t>(listed.out.begin(), listed.out.end()));
    }
  }
  const fs::path& dir() const { return dir_.path(); }
  const std::vector<ListedPool>& pools() const { return pools_; }
  fs::path Sheet(const std::string& stem) const { return dir_ / "sheets" / (stem + ".csv"); }
  std::vector<fs::path> Sheets() const {
    std::vector<fs::path> sheets;
    for (const ListedPool& p : pools_) sheets.push_back(Sheet(p.stem));
    return sheets;
  }
  // The rows of a listed pool: the lines after the header.
  int64_t Rows(const ListedPool& p) const {
    const std::string text = Text(ReadFileBytes(Sheet(p.stem)));
    return static_cast<int64_t>(std::count(text.begin(), text.end(), '\n')) - 1;
  }

 private:
  void Make(const std::string& name, const std::vector<PlayerFields>& players) {
    fs::create_directories(dir_ / name);
    WriteFileBytes(dir_ / name / "L.LGE", LeagueBytes(400, {{0, testing_support::PoolRoster()}}));
    WriteFileBytes(dir_ / name / "L.PYR", PlayerFileBytes(players));
  }
  TempDir dir_;
  std::vector<ListedPool> pools_;
};

// How a sheet is saved: CSV with commas or semicolons, or a workbook that
// is opened again and saved as CSV. CsvReadInLanguage (for Calc) reads the
// list as Calc's CSV filter reads it told the language of the locale named
// (German: decimal commas, dates as 05.03.2026, WAHR), the environment as it
// is: for locales this machine need not have.
// Latin1: CSV in ISO 8859-1, as many spreadsheets save "CSV" by default.
// PandasDefaults and CsvModule: read and written again by pandas or by
// Python's csv module with their defaults.
enum class Form {
  Csv,
  CsvReadInLanguage,
  Semicolons,
  SemicolonsQuotedAsForCommas,
  Xlsx,
  Ods,
  Latin1,
  PandasDefaults,
  CsvModule
};

// Runs a conversion; the run fails the test unless it ends well and writes
// its output file.
void Convert(const std::vector<std::string>& argv, const fs::path& folder, const std::vector<fs::path>& outputs) {
  const ProcessResult run = RunProcess(argv, folder);
  std::string command;
  for (const std::string& arg : argv) command += arg + " ";
  EXPECT_EQ(run.status, 0) << command << "\n" << run.out << run.err;
  for (const fs::path& out : outputs) EXPECT_TRUE(fs::exists(out)) << command << "wrote no " << out << "\n" << run.err;
}

std::vector<fs::path> In(const fs::path& folder, const std::vector<fs::path>& sheets, const std::string& extension) {
  std::vector<fs::path> paths;
  for (const fs::path& sheet : sheets) paths.push_back(folder / sheet.filename().replace_extension(extension));
  return paths;
}

// The command run in a locale (de_DE, fr_FR; generated by
// scripts/install-deps), or as it is for none: its numbers, dates and
// boolean words, and its messages' language.
std::vector<std::string> InLocale(const std::string& locale, std::vector<std::string> argv) {
  if (locale.empty()) return argv;
  const std::string name = locale + ".UTF-8";
  argv.insert(argv.begin(), {"/usr/bin/env", "LC_ALL=" + name, "LANG=" + name, "LANGUAGE=" + locale.substr(0, 2)});
  return argv;
}

// LibreOffice Calc, headless, in a profile folder of the run's own: the
// sheets opened as Calc opens a UTF-8 comma list with special numbers
// (dates, times, exponents) detected, in the locale's language unless told
// otherwise, then saved in the form into back/.
void ThroughCalc(const fs::path& dir, const std::vector<fs::path>& sheets, Form form, const std::string& locale) {
  // The language codes of Calc's CSV filter.
  static const std::map<std::string, std::string> kLanguages{
      {"de_DE", "1031"}, {"es_ES", "1034"}, {"it_IT", "1040"}, {"nl_NL", "1043"}, {"sv_SE", "1053"},
      {"da_DK", "1030"}, {"fi_FI", "1035"}, {"pl_PL", "1045"}, {"hu_HU", "1038"}, {"pt_PT", "2070"}};
  const std::string soffice = OnPath("soffice");
  ASSERT_FALSE(soffice.empty()) << "LibreOffice (soffice) is not installed: run scripts/install-deps";
  const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
  const auto run = [&](const std::vector<fs::path>& inputs, const std::vector<std::string>& options,
                       const fs::path& out, const std::string& extension) {
    std::vector<std::string> argv =
        InLocale(form == Form::CsvReadInLanguage ? "" : locale, {soffice, profile, "--headless", "--norestore"});
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"--outdir", out.string()});
    for (const fs::path& in : inputs) argv.push_back(in.string());
    Convert(argv, dir, In(out, inputs, extension));
  };
  const std::string read_csv = "--infilter=CSV:44,34,76,1,,0,false,true";
  const std::string csv_filter = "csv:Text - txt - csv (StarCalc):";
  switch (form) {
    case Form::Csv:
      return run(sheets, {read_csv, "--convert-to", csv_filter + "44,34,76,1"}, dir / "back", ".csv");
    case Form::CsvReadInLanguage:
      ASSERT_TRUE(kLanguages.count(locale)) << locale;
      return run(sheets,
                 {"--infilter=CSV:44,34,76,1,," + kLanguages.at(locale) + ",false,true", "--convert-to",
                  csv_filter + "44,34,76,1"},
                 dir / "back", ".csv");
    case Form::Semicolons:
    case Form::SemicolonsQuotedAsForCommas:
      return run(sheets, {read_csv, "--convert-to", csv_filter + "59,34,76,1"}, dir / "back", ".csv");
    case Form::Latin1:
      return run(sheets, {read_csv, "--convert-to", csv_filter + "44,34,12,1"}, dir / "back", ".csv");
    case Form::PandasDefaults:
    case Form::CsvModule:
      FAIL() << "a form of Python's, not Calc's";
    case Form::Xlsx:
    case Form::Ods: {
      const std::string extension = form == Form::Xlsx ? ".xlsx" : ".ods";
      run(sheets, {read_csv, "--convert-to", extension.substr(1)}, dir / "book", extension);
      return run(In(dir / "book", sheets, extension), {"--convert-to", csv_filter + "44,34,76,1"}, dir / "back",
                 ".csv");
    }
  }
}

// Gnumeric's ssconvert, each sheet in a run of its own, side by side.
void ThroughGnumeric(const fs::path& dir, const std::vector<fs::path>& sheets, Form form, const std::string& locale) {
  const std::string ssconvert = OnPath("ssconvert");
  ASSERT_FALSE(ssconvert.empty()) << "Gnumeric (ssconvert) is not installed: run scripts/install-deps";
  fs::create_directories(dir / "back");
  fs::create_directories(dir / "book");
  std::vector<std::future<void>> runs;
  for (const fs::path& sheet : sheets) {
    runs.push_back(std::async(std::launch::async, [&, sheet] {
      const fs::path back = dir / "back" / sheet.filename();
      if (form == Form::Csv) return Convert(InLocale(locale, {ssconvert, sheet.string(), back.string()}), dir, {back});
      // Its text export quotes a field as a comma list needs it, whatever the
      // separator ("Jo;Jo" comes out bare), unless told to quote every field.
      if (form == Form::Semicolons || form == Form::SemicolonsQuotedAsForCommas || form == Form::Latin1)
        return Convert(InLocale(locale, {ssconvert, "-T", "Gnumeric_stf:stf_assistant", "-O",
                                         form == Form::Semicolons ? "separator=; quoting-mode=always"
                                         : form == Form::Latin1   ? "charset=ISO-8859-1"
                                                                  : "separator=;",
                                         sheet.string(), back.string()}),
                       dir, {back});
      const fs::path book = dir / "book" / sheet.filename().replace_extension(form == Form::Xlsx ? ".xlsx" : ".ods");
      Convert(InLocale(locale, {ssconvert, sheet.string(), book.string()}), dir, {book});
      Convert(InLocale(locale, {ssconvert, book.string(), back.string()}), dir, {back});
    }));
  }
  for (std::future<void>& run : runs) run.get();
}

// pandas with its defaults (read_csv, then to_csv without the index), or
// Python's csv module (reader, then writer), on every sheet in one run.
void ThroughPython(const fs::path& dir, const std::vector<fs::path>& sheets, Form form, const std::string& locale) {
  fs::create_directories(dir / "back");
  const std::string script =
      form == Form::PandasDefaults
          ? "import sys, pandas\n"
            "for source, target in zip(sys.argv[1::2], sys.argv[2::2]):\n"
            "    pandas.read_csv(source).to_csv(target, index=False)\n"
          : "import csv, sys\n"
            "for source, target in zip(sys.argv[1::2], sys.argv[2::2]):\n"
            "    with open(source, newline='', encoding='utf-8') as i, \\\n"
            "         open(target, 'w', newline='', encoding='utf-8') as o:\n"
            "        csv.writer(o).writerows(csv.reader(i))\n";
  std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
  std::vector<fs::path> outputs;
  for (const fs::path& sheet : sheets) {
    outputs.push_back(dir / "back" / sheet.filename());
    argv.insert(argv.end(), {sheet.string(), outputs.back().string()});
  }
  Convert(InLocale(locale, argv), dir, outputs);
}

struct Path {
  std::string name;
  std::function<void(const fs::path&, const std::vector<fs::path>&, Form, const std::string&)> program;
  Form form;
  std::string locale{};  // empty: as the environment has it
};

void PrintTo(const Path& path, std::ostream* out) { *out << path.name; }

class UntouchedSheet : public testing::TestWithParam<Path> {};

// Open and save untouched, then import: nothing to change, as a dry run and
// as the import itself, and no byte of any league changes.
TEST_P(UntouchedSheet, ImportsAsNothingToChange) {
  const Leagues leagues;
  const Path& path = GetParam();
  std::vector<std::pair<fs::path, testing_support::TreeSnapshot>> before;
  for (const char* folder : {"hazards", "large", "demo"})
    before.emplace_back(leagues.dir() / folder, SnapshotTree(leagues.dir() / folder));
  path.program(leagues.dir(), leagues.Sheets(), path.form, path.locale);
  for (const ListedPool& p : leagues.pools()) {
    const fs::path back = leagues.dir() / "back" / (p.stem + ".csv");
    const std::string rows = std::to_string(leagues.Rows(p));
    for (const bool dry_run : {true, false}) {
      std::vector<std::string> argv{QUILLMOOR_BINARY, "--import", back.string()};
      if (dry_run) argv.emplace_back("--dry-run");
      argv.push_back(p.league);
      const ProcessResult imported = RunProcess(argv, p.folder);
      EXPECT_EQ(imported.status, 0) << p.stem << ":\n" << imported.err;
      EXPECT_EQ(imported.err, "") << p.stem;
      EXPECT_EQ(imported.out, std::string(dry_run ? "would change" : "changed") + ": 0 records, unchanged: " + rows +
                                  "\nnothing to change\n")
          << p.stem;
    }
  }
  for (const auto& [folder, snapshot] : before) EXPECT_EQ(SnapshotTree(folder), snapshot) << folder;
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, UntouchedSheet,
    testing::Values(Path{"CalcCsv", ThroughCalc, Form::Csv},
                    Path{"CalcCsvReadAsGerman", ThroughCalc, Form::CsvReadInLanguage, "de_DE"},
                    Path{"CalcCsvReadAsSpanish", ThroughCalc, Form::CsvReadInLanguage, "es_ES"},
                    Path{"CalcCsvReadAsItalian", ThroughCalc, Form::CsvReadInLanguage, "it_IT"},
                    Path{"CalcCsvReadAsDutch", ThroughCalc, Form::CsvReadInLanguage, "nl_NL"},
                    Path{"CalcCsvReadAsSwedish", ThroughCalc, Form::CsvReadInLanguage, "sv_SE"},
                    Path{"CalcCsvReadAsDanish", ThroughCalc, Form::CsvReadInLanguage, "da_DK"},
                    Path{"CalcCsvReadAsFinnish", ThroughCalc, Form::CsvReadInLanguage, "fi_FI"},
                    Path{"CalcCsvReadAsPolish", ThroughCalc, Form::CsvReadInLanguage, "pl_PL"},
                    Path{"CalcCsvReadAsHungarian", ThroughCalc, Form::CsvReadInLanguage, "hu_HU"},
                    Path{"CalcCsvReadAsPortuguese", ThroughCalc, Form::CsvReadInLanguage, "pt_PT"},
                    Path{"CalcSemicolons", ThroughCalc, Form::Semicolons},
                    Path{"CalcXlsx", ThroughCalc, Form::Xlsx}, Path{"CalcOds", ThroughCalc, Form::Ods},
                    Path{"GnumericCsv", ThroughGnumeric, Form::Csv},
                    Path{"GnumericSemicolons", ThroughGnumeric, Form::Semicolons},
                    Path{"GnumericXlsx", ThroughGnumeric, Form::Xlsx},
                    Path{"GnumericOds", ThroughGnumeric, Form::Ods},
                    Path{"CalcCsvInGerman", ThroughCalc, Form::Csv, "de_DE"},
                    Path{"CalcCsvInFrench", ThroughCalc, Form::Csv, "fr_FR"},
                    Path{"CalcSemicolonsInGerman", ThroughCalc, Form::Semicolons, "de_DE"},
                    Path{"CalcXlsxInFrench", ThroughCalc, Form::Xlsx, "fr_FR"},
                    Path{"GnumericCsvInGerman", ThroughGnumeric, Form::Csv, "de_DE"},
                    Path{"GnumericCsvInFrench", ThroughGnumeric, Form::Csv, "fr_FR"},
                    Path{"GnumericOdsInGerman", ThroughGnumeric, Form::Ods, "de_DE"},
                    Path{"GnumericSemicolonsInFrench", ThroughGnumeric, Form::Semicolons, "fr_FR"},
                    Path{"PandasDefaults", ThroughPython, Form::PandasDefaults},
                    Path{"PythonCsvModule", ThroughPython, Form::CsvModule}),
    [](const testing::TestParamInfo<Path>& info) { return info.param.name; });

// Gnumeric's semicolon list with its own choice of quotes leaves a name
// holding a semicolon bare, so that its row has a field too many: those rows
// are refused by their lines, and nothing is written.
TEST(UntouchedSheet, GnumericsSemicolonsWithoutQuotesAreRefusedByLine) {
  const Leagues leagues;
  const ListedPool& hazards = leagues.pools().front();
  ThroughGnumeric(leagues.dir(), {leagues.Sheet(hazards.stem)}, Form::SemicolonsQuotedAsForCommas, "");
  const auto before = SnapshotTree(hazards.folder);
  const ProcessResult imported =
      RunProcess({QUILLMOOR_BINARY, "--import", (leagues.dir() / "back" / "hazards.csv").string(), hazards.league},
                 hazards.folder);
  EXPECT_EQ(imported.status, 1);
  EXPECT_EQ(imported.out, "");
  const std::vector<std::string>& names = HazardNames();
  const auto semicolon = static_cast<int>(std::find(names.begin(), names.end(), "Jo;Jo") - names.begin());
  // Line 1 is the header; the rookies follow in record order, record 2 (on
  // the roster) left out. The name is one rookie's last name and the one
  // before's first name.
  const std::string first_line = std::to_string(semicolon + 1), last_line = std::to_string(semicolon + 2);
  const std::string hint = "; a name that holds a semicolon must be in quotes: save the CSV with quoting \"Always\"\n";
  EXPECT_NE(imported.err.find(": 2 faults; nothing was written\nline " + first_line +
                              ", column 24: the row has 24 fields, where the header line has 23" + hint + "line " +
                              last_line + ", column 24: the row has 24 fields, where the header line has 23" + hint),
            std::string::npos)
      << imported.err;
  EXPECT_EQ(SnapshotTree(hazards.folder), before);
}

// The record number of the hazard rookie whose last name is name.
int16_t HazardRecord(const std::string& name) {
  const std::vector<PlayerFields> players = HazardPlayers();
  for (std::size_t r = 0; r < players.size(); ++r)
    if (players[r].last == name && players[r].years == 0) return static_cast<int16_t>(r + 1);
  ADD_FAILURE() << "no hazard rookie named " << name;
  return 0;
}

// Values typed into Calc's cells (a rating, a last name, years) land in
// those records and fields alone; every other row, hazard names and all,
// stays as it is.
TEST(CalcEdits, LandInThoseRecordsAndFieldsAlone) {
  const Leagues leagues;
  const int16_t rated = HazardRecord("007"), renamed = HazardRecord("Mar-05"), aged = HazardRecord("'Quote");
  std::vector<PlayerFields> players = HazardPlayers();
  PlayerFields& r = players[static_cast<std::size_t>(rated - 1)];
  PlayerFields& n = players[static_cast<std::size_t>(renamed - 1)];
  PlayerFields& a = players[static_cast<std::size_t>(aged - 1)];
  const std::string rated_line = "record " + std::to_string(rated) + " " + tk::GlyphText(r.first) + " " +
                                 tk::GlyphText(r.last) + ": actual AG " + std::to_string(r.actual[1]) + " -> 40\n";
  const std::string renamed_line = "record " + std::to_string(renamed) + " " + tk::GlyphText(n.first) +
                                   " Marsh: last name \"Mar-05\" -> \"Marsh\"\n";
  const std::string aged_line =
      "record " + std::to_string(aged) + " " + tk::GlyphText(a.first) + " 'Quote: years 0 -> 3\n";
  r.actual[1] = 40;
  n.last = "Marsh";
  a.years = 3;

  const fs::path edited = leagues.dir() / "edited.csv";
  const ProcessResult run =
      RunProcess({"/usr/bin/python3", CALC_EDIT_SCRIPT, (leagues.dir() / "profile").string(),
                  leagues.Sheet("hazards").string(), edited.string(), std::to_string(rated), "actual AG", "40",
                  std::to_string(renamed), "last name", "Marsh", std::to_string(aged), "years", "3"},
                 leagues.dir());
  ASSERT_EQ(run.status, 0) << "Calc (through scripts/install-deps: libreoffice-calc-nogui, python3-uno):\n"
                           << run.out << run.err;
  const fs::path folder = leagues.dir() / "hazards";
  const std::string unchanged = std::to_string(HazardNames().size() - 3);
  const ProcessResult dry = RunProcess({QUILLMOOR_BINARY, "--import", edited.string(), "-n", "L.LGE"}, folder);
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, rated_line + renamed_line + aged_line + "would change: 3 records, unchanged: " + unchanged + "\n");
  const ProcessResult done = RunProcess({QUILLMOOR_BINARY, "--import", edited.string(), "L.LGE"}, folder);
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, rated_line + renamed_line + aged_line + "changed: 3 records, unchanged: " + unchanged + "\n");
  EXPECT_EQ(ReadFileBytes(folder / "L.PYR"), PlayerFileBytes(players));
}

// Runs quillmoor with these arguments in the hazards league's folder.
ProcessResult Quillmoor(const Leagues& leagues, std::vector<std::string> args) {
  args.insert(args.begin(), QUILLMOOR_BINARY);
  args.emplace_back("L.LGE");
  return RunProcess(args, leagues.dir() / "hazards");
}

// The line of the hazard rookie whose last name is name, in the list (the
// header is line 1).
int64_t HazardLine(const std::string& name) {
  const int16_t record = HazardRecord(name);
  return record < kRostered ? record + 1 : record;
}

// Names typed into Calc's cells that Calc reads as values (007 as 7, Mar-05
// as its date serial, 1e3 as 1000, TRUE as 1, 50% as 0.5) are refused, each
// by its line and column with how to keep it text; typed with a ' before
// it, the name lands as typed.
TEST(CalcEdits, NamesCalcRetypedAreRefusedAndAQuoteKeepsThemText) {
  const Leagues leagues;
  const std::vector<std::pair<std::string, std::string>> typed{
      {"Smith", "007"}, {"R2D2", "Mar-05"}, {"x06037300", "1e3"}, {"Mai 5", "TRUE"}, {"Vrai", "50%"}};
  std::vector<std::string> argv{"/usr/bin/python3", CALC_EDIT_SCRIPT, (leagues.dir() / "profile").string(),
                                leagues.Sheet("hazards").string(), (leagues.dir() / "typed.csv").string()};
  for (const auto& [name, value] : typed)
    argv.insert(argv.end(), {std::to_string(HazardRecord(name)), "last name", value});
  const ProcessResult run = RunProcess(argv, leagues.dir());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto before = SnapshotTree(leagues.dir() / "hazards");
  const ProcessResult refused = Quillmoor(leagues, {"--import", (leagues.dir() / "typed.csv").string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find(": 5 faults; nothing was written\n"), std::string::npos) << refused.err;
  for (const auto& [name, value] : typed)
    EXPECT_NE(refused.err.find("line " + std::to_string(HazardLine(name)) + ", column \"last name\": \""),
              std::string::npos)
        << name << ":\n" << refused.err;
  EXPECT_NE(refused.err.find("\"7\" is what a spreadsheet makes of a name typed into a cell and read as a number, a "
                             "date, a boolean or a percentage (007 becomes 7): to keep a name as text, type it with "
                             "a ' before it (as '007); or give --force to take it as it is\n"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(SnapshotTree(leagues.dir() / "hazards"), before);

  const int16_t smith = HazardRecord("Smith");
  const ProcessResult quoted =
      RunProcess({"/usr/bin/python3", CALC_EDIT_SCRIPT, (leagues.dir() / "profile").string(),
                  leagues.Sheet("hazards").string(), (leagues.dir() / "quoted.csv").string(), std::to_string(smith),
                  "last name", "'007"},
                 leagues.dir());
  ASSERT_EQ(quoted.status, 0) << quoted.out << quoted.err;
  const ProcessResult landed = Quillmoor(leagues, {"--import", (leagues.dir() / "quoted.csv").string()});
  EXPECT_EQ(landed.status, 0) << landed.err;
  EXPECT_NE(landed.out.find("record " + std::to_string(smith) + " "), std::string::npos) << landed.out;
  EXPECT_NE(landed.out.find(": last name \"Smith\" -> \"007\"\nchanged: 1 record"), std::string::npos) << landed.out;
}

// Empty rows inserted in Calc are passed over and counted; the edit made
// with them lands.
TEST(CalcEdits, EmptyRowsInsertedArePassedOverAndCounted) {
  const Leagues leagues;
  const int16_t edited = HazardRecord("Wahr");
  const ProcessResult run =
      RunProcess({"/usr/bin/python3", CALC_EDIT_SCRIPT, (leagues.dir() / "profile").string(),
                  leagues.Sheet("hazards").string(), (leagues.dir() / "rows.csv").string(), "--empty-row-before",
                  std::to_string(HazardRecord("007")), "--empty-row-before", std::to_string(HazardRecord("Smith")),
                  std::to_string(edited), "years", "2"},
                 leagues.dir());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const ProcessResult imported = Quillmoor(leagues, {"--import", (leagues.dir() / "rows.csv").string()});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("record " + std::to_string(edited) + " "), std::string::npos) << imported.out;
  EXPECT_NE(imported.out.find(" Wahr: years 0 -> 2\nempty rows: 2 (passed over)\nchanged: 1 record, unchanged: " +
                              std::to_string(HazardNames().size() - 1) + "\n"),
            std::string::npos)
      << imported.out;
}

// Gnumeric keeps the empty lines of a CSV as empty rows and saves them so:
// they are passed over too.
TEST(UntouchedSheet, GnumericsEmptyRowsArePassedOver) {
  const Leagues leagues;
  std::string csv = Text(ReadFileBytes(leagues.Sheet("hazards")));
  const std::size_t third_row = csv.find("\r\n", csv.find("\r\n", csv.find("\r\n") + 2) + 2) + 2;
  csv.insert(third_row, "\r\n\r\n");
  const fs::path gapped = leagues.dir() / "gapped.csv";
  WriteFileBytes(gapped, std::vector<uint8_t>(csv.begin(), csv.end()));
  ThroughGnumeric(leagues.dir(), {gapped}, Form::Csv, "");
  const ProcessResult imported = Quillmoor(leagues, {"--import", (leagues.dir() / "back" / "gapped.csv").string()});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "empty rows: 2 (passed over)\nchanged: 0 records, unchanged: " +
                              std::to_string(HazardNames().size()) + "\nnothing to change\n");
}

// A sheet saved as CSV in Latin-1 is refused as such, with how to save it
// as CSV UTF-8, and nothing changes.
TEST(UntouchedSheet, ALatin1SheetIsNamedAndRefused) {
  const Leagues leagues;
  const auto before = SnapshotTree(leagues.dir() / "hazards");
  for (const auto& program : {ThroughCalc, ThroughGnumeric}) {
    fs::remove_all(leagues.dir() / "back");
    program(leagues.dir(), {leagues.Sheet("hazards")}, Form::Latin1, "");
    const ProcessResult imported = Quillmoor(leagues, {"--import", (leagues.dir() / "back" / "hazards.csv").string()});
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.out, "");
    EXPECT_NE(imported.err.find("hazards.csv is not UTF-8: it reads as Windows-1252 or Latin-1 (ISO 8859-1) (line "),
              std::string::npos)
        << imported.err;
    EXPECT_NE(imported.err.find("Save it as CSV in UTF-8 and import it again: in LibreOffice Calc, File > Save As"),
              std::string::npos)
        << imported.err;
  }
  EXPECT_EQ(SnapshotTree(leagues.dir() / "hazards"), before);
}

// pandas with its defaults blanks the names it reads as missing. The list
// marks them, so a list made now comes back whole (UntouchedSheet); a list
// made before they were marked, bare NA and null, is refused row by row:
// no name is emptied without --force.
TEST(Pandas, NamesItBlankedInAListWithoutTheirMarksAreRefused) {
  const Leagues leagues;
  std::string csv = Text(ReadFileBytes(leagues.Sheet("hazards")));
  for (const std::string word : {"NA", "null"})
    for (std::size_t at; (at = csv.find(",'" + word + ",")) != std::string::npos;) csv.erase(at + 1, 1);
  const fs::path old = leagues.dir() / "sheets" / "old.csv";
  WriteFileBytes(old, std::vector<uint8_t>(csv.begin(), csv.end()));
  ThroughPython(leagues.dir(), {old}, Form::PandasDefaults, "");
  const auto before = SnapshotTree(leagues.dir() / "hazards");
  const ProcessResult imported = Quillmoor(leagues, {"--import", (leagues.dir() / "back" / "old.csv").string()});
  EXPECT_EQ(imported.status, 1);
  EXPECT_EQ(imported.out, "");
  // Each word is one rookie's last name and the one before's first name.
  EXPECT_NE(imported.err.find(": 4 faults; nothing was written\n"), std::string::npos) << imported.err;
  for (const std::string word : {"NA", "null"}) {
    const int64_t line = HazardLine(word);
    EXPECT_NE(imported.err.find("line " + std::to_string(line - 1) + ", column \"first name\": \"\" the name became "
                                "empty: a tool read it as missing (the record's name is \"" + word + "\")"),
              std::string::npos)
        << word << ":\n" << imported.err;
    EXPECT_NE(imported.err.find("line " + std::to_string(line) + ", column \"last name\": \"\" the name became empty"),
              std::string::npos)
        << word << ":\n" << imported.err;
  }
  EXPECT_EQ(SnapshotTree(leagues.dir() / "hazards"), before);
}

}  // namespace
