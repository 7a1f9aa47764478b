// SPDX-License-Identifier: MIT
// The command line forms of the real binary, run without a terminal: exit
// status and exactly what goes to standard output and standard error.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "support/league_fixture.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace {

using testing_support::LeagueBytes;
using testing_support::RosterOf;
using testing_support::PlayerFileBytes;
using testing_support::PlayerFields;
using testing_support::RunProcess;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Runs the built binary in a temporary folder and compares its exit status, standard output and
// standard error with what is expected. The first test walks a table whose rows hold Expected
// values, which ExpectStream compares whole or as a beginning. The later tests search and measure
// the help text, or send the output to a full device, a closed pipe or head. Fixture files are
// written before the first run, and the rows of the table share one folder, so no row may change
// the league that later rows open. The usage text below is matched to the character by the
// wrong-argument rows.
const std::string kUsage =
    "Usage: quillmoor [LEAGUE]\n"
    "       quillmoor --check LEAGUE\n"
    "       quillmoor --list rookies|free-agents LEAGUE\n"
    "       quillmoor --import CSV [--dry-run] [--force] LEAGUE\n"
    "       quillmoor --help | --version\n";
// Compared only as a beginning, so text may follow it. QUILLMOOR_VERSION has to expand to a string
// literal, because it is joined to its neighbours at compile time.
const std::string kVersion = "quillmoor " QUILLMOOR_VERSION "\nCopyright (c) 2026 The Quillmoor developers\nLicense MIT";

// The whole of standard error for wrong arguments: "unknown option '-x'" becomes "quillmoor:
// unknown option '-x'", a line break and the usage text. The rows compare it with Exactly, so
// anything printed after the usage fails too.
std::string UsageError(const std::string& line) { return "quillmoor: " + line + "\n" + kUsage; }

// How a stream must look: exactly this text, or beginning with it.
struct Expected {
  std::string text;
  // False lets any text follow the expected beginning.
  bool whole = true;
};
Expected Exactly(std::string text) { return {std::move(text), true}; }
Expected StartsWith(std::string text) { return {std::move(text), false}; }
// Has to compare whole: taken as a beginning, the empty text would match any output.
Expected Nothing() { return {"", true}; }

struct ArgumentCase {
  std::vector<std::string> args;
  // 0 for a run that did its work, 1 for one that failed, 2 for wrong arguments.
  int status;
  // Both streams are stated in each row, so a message that goes to the wrong stream is caught.
  Expected out;
  Expected err;
};

// args serves the failure message only; it brings its own leading space, as in " --check L.LGE".
void ExpectStream(const std::string& what, const std::string& got, const Expected& expected,
                  const std::string& args) {
  // Output shorter than the expected beginning needs no test of its own: substr from 0 stops at
  // the end of got, and the shorter string then compares unequal and is shown in full.
  if (expected.whole)
    EXPECT_EQ(got, expected.text) << what << " of: quillmoor" << args;
  else
    EXPECT_EQ(got.substr(0, expected.text.size()), expected.text) << what << " of: quillmoor" << args;
}

TEST(CommandLine, EachFormHasItsStatusAndOutput) {
  TempDir dir;
  // A sound league of two players, one a rookie, whom its team names.
  std::vector<PlayerFields> players(2);
  // Zero years is what makes a player a rookie in these fixtures.
  players[1].years = 0;
  WriteFileBytes(dir / "L.LGE", LeagueBytes(400, {{0, RosterOf(2)}}));
  WriteFileBytes(dir / "L.PYR", PlayerFileBytes(players));
  // A name that starts with a dash can be told from an option only after "--", which one row below
  // relies on.
  WriteFileBytes(dir / "-odd.LGE", LeagueBytes(400, {{0, RosterOf(2)}}));
  WriteFileBytes(dir / "-odd.PYR", PlayerFileBytes(players));
  // The check prints the full path under the name the file has on disk, so the row that passes
  // "l.lge" expects this same line.
  const std::string check_of_l = "league file: " + (dir / "L.LGE").string() + "\n";
  const std::string csv_header = "record,last name,first name,position,years,actual AC,";
  // A header line and no records: an import of it succeeds with nothing to change, so even the row
  // without --dry-run leaves the league as it was for the rows after it.
  WriteFileBytes(dir / "none.csv", {'r', 'e', 'c', 'o', 'r', 'd', '\r', '\n'});
  // Printed ahead of the counts because the header above has no checksum column.
  const std::string no_change = "no checksum column: the records were not compared with the list the CSV was made "
                                "from\n";

  // Wrong arguments are answered on standard error alone, with standard output empty. Options may
  // stand before or after the league name, and short ones may be joined: in "-fi none.csv" the f
  // stands alone and the i takes the next argument. The row with the escape byte 0x1B expects a
  // left arrow in its place, while the harmless "[2J" after it stays as typed.
  const std::vector<ArgumentCase> cases{
      {{"--help"}, 0, StartsWith(kUsage + "\nQuillmoor opens a league"), Nothing()},
      {{"-h"}, 0, StartsWith(kUsage), Nothing()},
      {{"L.LGE", "--help"}, 0, StartsWith(kUsage), Nothing()},
      {{"--version"}, 0, StartsWith(kVersion), Nothing()},
      {{"-V"}, 0, StartsWith(kVersion), Nothing()},
      {{"--bogus"}, 2, Nothing(), Exactly(UsageError("unknown option '--bogus'"))},
      {{"-x", "L.LGE"}, 2, Nothing(), Exactly(UsageError("unknown option '-x'"))},
      {{"--help=yes"}, 2, Nothing(), Exactly(UsageError("unknown option '--help=yes'"))},
      {{"A.LGE", "B.LGE"}, 2, Nothing(), Exactly(UsageError("a second league name 'B.LGE'"))},
      {{"--check"}, 2, Nothing(), Exactly(UsageError("--check needs a LEAGUE"))},
      {{"--list"}, 2, Nothing(), Exactly(UsageError("option '--list' needs rookies or free-agents"))},
      {{"--list", "teams", "L.LGE"}, 2, Nothing(),
       Exactly(UsageError("--list takes rookies or free-agents, not 'teams'"))},
      {{"--list", "rookies"}, 2, Nothing(), Exactly(UsageError("--list needs a LEAGUE"))},
      {{"--check", "--list", "rookies", "L.LGE"}, 2, Nothing(),
       Exactly(UsageError("--check and --list cannot be used together"))},
      {{"--import"}, 2, Nothing(), Exactly(UsageError("option '--import' needs a CSV file"))},
      {{"-i", "none.csv"}, 2, Nothing(), Exactly(UsageError("--import needs a LEAGUE"))},
      {{"--dry-run", "L.LGE"}, 2, Nothing(), Exactly(UsageError("--dry-run goes with --import"))},
      {{"-f", "L.LGE"}, 2, Nothing(), Exactly(UsageError("--force goes with --import"))},
      {{"--list", "rookies", "-i", "none.csv", "L.LGE"}, 2, Nothing(),
       Exactly(UsageError("--list and --import cannot be used together"))},
      {{"--import", "none.csv", "--dry-run", "L.LGE"}, 0,
       Exactly(no_change + "would change: 0 records, unchanged: 0\nnothing to change\n"), Nothing()},
      {{"L.LGE", "-fi", "none.csv"}, 0,
       Exactly(no_change + "changed: 0 records, unchanged: 0\nnothing to change\n"), Nothing()},
      {{"-i", "missing.csv", "L.LGE"}, 1, Nothing(), StartsWith("quillmoor: File not found: missing.csv")},
      // Control characters in an argument never reach the terminal as such.
      {{"--\x1b[2J"}, 2, Nothing(), Exactly(UsageError("unknown option '--\u2190[2J'"))},
      {{"--check", "L.LGE"}, 0, StartsWith(check_of_l), Nothing()},
      {{"L.LGE", "--check"}, 0, StartsWith(check_of_l), Nothing()},
      {{"-c", "l.lge"}, 0, StartsWith(check_of_l), Nothing()},
      {{"--check", "--", "-odd.LGE"}, 0, StartsWith("league file: " + (dir / "-odd.LGE").string() + "\n"),
       Nothing()},
      {{"--list", "rookies", "L.LGE"}, 0, StartsWith(csv_header), Nothing()},
      {{"L.LGE", "-l", "free-agents"}, 0, StartsWith(csv_header), Nothing()},
      // The editor needs a terminal; without one it says so.
      {{}, 1, Nothing(), Exactly("Quillmoor needs a terminal\n")},
      {{"L.LGE"}, 1, Nothing(), Exactly("Quillmoor needs a terminal\n")},
  };
  for (const ArgumentCase& c : cases) {
    // The program comes first, as argv[0], and the arguments of the row follow as separate
    // strings, with no shell to split or expand them.
    std::vector<std::string> argv{QUILLMOOR_BINARY};
    std::string shown;
    for (const std::string& arg : c.args) {
      argv.push_back(arg);
      shown += " " + arg;
    }
    // The temporary folder is the working directory, so the bare file names in the rows are found
    // there.
    const auto result = RunProcess(argv, dir.path());
    // EXPECT rather than ASSERT, so that one failing row doesn't hide the results of the rows
    // after it.
    EXPECT_EQ(result.status, c.status) << "quillmoor" << shown;
    ExpectStream("standard output", result.out, c.out, shown);
    ExpectStream("standard error", result.err, c.err, shown);
  }
}

TEST(CommandLine, HelpNamesTheKeysAndTheExitStatuses) {
  TempDir dir;
  const auto help = RunProcess({QUILLMOOR_BINARY, "--help"}, dir.path()).out;
  // Each fragment is looked for on its own, so their order in the help is not checked. The line
  // break before "Report bugs" demands that it begins a line.
  for (const char* text : {"--check LEAGUE", "--list POOL LEAGUE", "--import CSV LEAGUE", "--dry-run", "--force",
                           "F1  ", "Alt+S save", "Alt+X exit", "F2, F10", "Ctrl+C", "Exit status:", "  2    wrong arguments",
                           "  130  interrupted", "128 + N", "  255  the error report", "80 x 23", "\nReport bugs "})
    EXPECT_NE(help.find(text), std::string::npos) << text;
}

// Help and version fit a terminal of 80 columns without wrapping.
TEST(CommandLine, HelpAndVersionLinesFitSeventyNineColumns) {
  TempDir dir;
  for (const char* option : {"--help", "--version"}) {
    const auto out = RunProcess({QUILLMOOR_BINARY, option}, dir.path()).out;
    // Empty output would pass both checks below, since there would be no line to measure and start
    // and size would both be 0.
    ASSERT_FALSE(out.empty()) << option;
    std::size_t start = 0;
    // The length of a line is end - start, without its line break, and is counted in bytes. For
    // "ab\ncd\n" start goes 0, 3, 6, which is the size; without the last line break it would stop
    // at 3 with a size of 5, and the check after the loop would fail.
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(end - start, 79u) << option << ": " << out.substr(start, end - start);
    EXPECT_EQ(start, out.size()) << option << " ends in a line break";
  }
}

// Output that cannot be written (a full disk) is a failure, never a success
// with a cut-off list.
TEST(CommandLine, OutputThatCannotBeWrittenFails) {
  TempDir dir;
  std::vector<PlayerFields> players(3);
  players[1].years = 0;
  WriteFileBytes(dir / "L.LGE", LeagueBytes(400, {{0, RosterOf(2)}}));
  WriteFileBytes(dir / "L.PYR", PlayerFileBytes(players));
  // The first part is spliced into a shell command and split there into arguments, so it must hold
  // nothing the shell would treat specially.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"--version", "quillmoor: the output could not be written\n"},
      {"--help", "quillmoor: the output could not be written\n"},
      {"--check L.LGE", "quillmoor: the check could not be written\n"},
      {"--list rookies L.LGE", "quillmoor: the list could not be written\n"},
  };
  for (const auto& [args, err] : cases) {
    // The shell is there only for the redirection. "$0" is the binary, handed over as the argument
    // after the script, and exec replaces the shell with it, so the status is the program's own.
    // Each write to /dev/full fails as on a full disk, while standard error is still captured.
    const auto result =
        RunProcess({"/bin/sh", "-c", "exec \"$0\" " + args + " >/dev/full", QUILLMOOR_BINARY}, dir.path());
    EXPECT_EQ(result.status, 1) << args;
    EXPECT_EQ(result.err, err) << args;
  }
}

// A closed pipe (`quillmoor --list rookies L.LGE | head`) ends the forms
// that change nothing quietly by SIGPIPE, as the tools one pipes into head
// do: status 141, nothing said.
TEST(CommandLine, ClosedPipeEndsQuietlyBySigpipe) {
  TempDir dir;
  std::vector<PlayerFields> players(3);
  players[1].years = 0;
  WriteFileBytes(dir / "L.LGE", LeagueBytes(400, {{0, RosterOf(2)}}));
  WriteFileBytes(dir / "L.PYR", PlayerFileBytes(players));
  const std::vector<std::vector<std::string>> cases{
      {"--version"}, {"--help"}, {"--check", "L.LGE"}, {"--list", "rookies", "L.LGE"}};
  for (const auto& args : cases) {
    std::vector<std::string> argv{QUILLMOOR_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // The binary is started directly, because a shell in between could report the signal in words
    // of its own.
    const auto result = RunProcess(argv, dir.path(), testing_support::Output::ClosedPipe);
    EXPECT_EQ(result.status, 128 + SIGPIPE) << args.front();
    EXPECT_EQ(result.err, "") << args.front();
  }
}

// The list of a large pool into head, which goes after its first line: the
// pipe closes while the list is being written, and the list ends quietly.
TEST(CommandLine, ListIntoHeadEndsQuietlyWhenHeadLeaves) {
  TempDir dir;
  // About 1 MB of list: far more than a pipe holds, so the list is still
  // being written when head leaves.
  std::vector<PlayerFields> players(10000);
  // With zero years each player is a rookie and so gets a row in the list; the long names make the
  // rows longer.
  for (PlayerFields& p : players) {
    p.years = 0;
    p.last = "Abcdefghijklm";
    p.first = "Abcdefghijklm";
  }
  WriteFileBytes(dir / "L.LGE", LeagueBytes(400, {{0, RosterOf(1)}}));
  WriteFileBytes(dir / "L.PYR", PlayerFileBytes(players));
  // Needs bash, since PIPESTATUS is not in plain sh. It has to be read straight after the
  // pipeline, as the next command overwrites it. Standard error goes to a file that is printed
  // last, so a complaint from the program would show up after the status line.
  const auto result = RunProcess({"/bin/bash", "-c",
                                  "\"$0\" --list rookies L.LGE 2>err | head -1; echo \"status ${PIPESTATUS[0]}\"; cat err",
                                  QUILLMOOR_BINARY},
                                 dir.path());
  // This is the status of the final cat, not of the program, whose own status is in the text
  // compared next.
  EXPECT_EQ(result.status, 0);
  // head passes on the header with its "\r\n". Ending at "status 141" proves both the death by
  // signal (128 + 13) and that the err file was empty.
  EXPECT_EQ(result.out, "record,last name,first name,position,years,actual AC,actual AG,actual DI,actual EN,actual "
                        "HA,actual IN,actual SP,actual ST,potential AC,potential AG,potential DI,potential EN,potential "
                        "HA,potential IN,potential SP,potential ST,injured,checksum\r\nstatus 141\n");
  EXPECT_EQ(result.err, "");
}

}  // namespace
