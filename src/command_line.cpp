// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <getopt.h>

#include <array>
#include <string_view>

#include "toolkit/text/printable_text.h"

namespace {

// Turns the program's arguments into one CommandLine and holds the texts printed about them.
// ParseCommandLine first lets getopt_long gather the options into flags and fields, then takes the
// league from what is left, and only then settles on a single action. Any mistake leaves through
// Usage, whose result carries nothing but the error. The option string and the long option table
// share their letters, so both spellings reach the same case of the switch. The scan works through
// getopt's global variables, which are reset at each call.
constexpr char kShortOptions[] = ":hVcl:i:nf";
// Each entry has a null flag, so getopt_long returns its letter just as for the short form. The
// all-zero entry ends the table and counts towards the array's size; without it the search would
// run past the end.
constexpr std::array<option, 8> kLongOptions{{
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"check", no_argument, nullptr, 'c'},
    {"list", required_argument, nullptr, 'l'},
    {"import", required_argument, nullptr, 'i'},
    {"dry-run", no_argument, nullptr, 'n'},
    {"force", no_argument, nullptr, 'f'},
    {nullptr, 0, nullptr, 0},
}};

// Whether the argument just passed is a long option (perhaps abbreviated)
// whose letter is the one getopt_long reports.
bool LongOptionWithLetter(std::string_view argument, int letter) {
  if (!argument.starts_with("--")) return false;
  // For "--list=x" the '=' is at 6, so four characters from position 2 give "list". Without an
  // '=', npos - 2 is still far larger than the argument and substr stops at its end.
  const std::string_view name = argument.substr(2, argument.find('=') - 2);
  // A prefix is enough, since getopt_long accepts abbreviations: "--li" matches list when the
  // letter is l. The terminator has a null name, which must not reach string_view.
  for (const option& o : kLongOptions)
    if (o.name != nullptr && o.val == letter && std::string_view(o.name).starts_with(name)) return true;
  return false;
}

// The option getopt_long stopped at, as it was written. An unknown long
// option reports no letter and is the argument just passed; a long option
// with a wrong argument reports its letter; a short one in a cluster such as
// "-xh" is known by its letter alone.
std::string OffendingOption(char* argv[]) {
  // Inside a cluster optind still points at the cluster itself, so this may be the argument before
  // it. That is why the word is only quoted whole when optopt is 0 or the word is a long option
  // with the same letter.
  const std::string_view passed = argv[optind - 1];
  if (optopt == 0 || LongOptionWithLetter(passed, optopt)) return std::string(passed);
  return std::string("-") + static_cast<char>(optopt);
}

// Starts from a fresh CommandLine, so options gathered before the mistake are dropped. The
// messages quote arguments as they were typed, and this is the one place where they all go through
// PrintableText.
CommandLine Usage(std::string error) {
  CommandLine line;
  line.action = Action::UsageError;
  line.error = PrintableText(error);
  return line;
}

}  // namespace

// Options only set flags here and the action is chosen after the loop, so their order does not
// matter. A bad option or a second league returns at once, even when --help was given too.
// getopt_long may reorder argv, moving the league behind the options.
CommandLine ParseCommandLine(int argc, char* argv[]) {
  CommandLine line;
  bool help = false, version = false, check = false, list = false, import = false;
  optind = 0;  // a full restart of getopt's scan, so it can be run again
  opterr = 0;  // the messages are this program's own
  for (;;) {
    // Cleared each round so that a 0 seen by OffendingOption means no letter was reported this
    // time, not one left from earlier.
    optopt = 0;
    const int option = getopt_long(argc, argv, kShortOptions, kLongOptions.data(), nullptr);
    if (option == -1) break;
    switch (option) {
      case 'h': help = true; break;
      case 'V': version = true; break;
      case 'c': check = true; break;
      case 'l': {
        list = true;
        const std::string_view pool = optarg;
        // The pool must match exactly: "Rookies" or "free" is refused. When --list is repeated,
        // the last pool stands.
        if (pool == "rookies")
          line.pool = PoolKind::Rookies;
        else if (pool == "free-agents")
          line.pool = PoolKind::FreeAgents;
        else
          return Usage("--list takes rookies or free-agents, not '" + std::string(pool) + "'");
        break;
      }
      case 'i':
        import = true;
        line.csv = optarg;
        break;
      case 'n': line.dry_run = true; break;
      case 'f': line.force = true; break;
      // The colon that opens kShortOptions makes getopt_long return ':' for a missing argument,
      // apart from '?' for other errors. Only l and i take an argument, so whatever is not i here
      // is l, in either spelling.
      case ':':
        if (optopt == 'i') return Usage("option '" + OffendingOption(argv) + "' needs a CSV file");
        return Usage("option '" + OffendingOption(argv) + "' needs rookies or free-agents");
      default: return Usage("unknown option '" + OffendingOption(argv) + "'");
    }
  }
  // optind now stands at the first argument that is no option. One is taken as the league; with "A
  // B" the error names B.
  if (optind < argc) line.league = argv[optind++];
  if (optind < argc) return Usage("a second league name '" + std::string(argv[optind]) + "'");

  // Help, then version, win over the checks below, so "--help --check" without a league still
  // gives help.
  if (help) {
    line.action = Action::Help;
  } else if (version) {
    // The flags are bools and add up as 0 or 1, so --check given twice counts once and only
    // different actions clash.
    line.action = Action::Version;
  } else if (check + list + import > 1) {
    // With all three given, the message names --check and --list. Otherwise --import is one of the
    // pair and the other is whichever flag is set.
    return Usage(check && list ? "--check and --list cannot be used together"
                               : std::string(check ? "--check" : "--list") + " and --import cannot be used together");
  } else if ((line.dry_run || line.force) && !import) {
    // Without this refusal, --force with just a league would open the editor and the option would
    // be silently ignored. When both are given, --dry-run is named.
    return Usage(std::string(line.dry_run ? "--dry-run" : "--force") + " goes with --import");
  } else if (import) {
    // "--import L.LGE" alone ends here, because the single name was taken as the CSV file.
    if (line.league.empty()) return Usage("--import needs a LEAGUE");
    line.action = Action::Import;
  } else if (check || list) {
    if (line.league.empty()) return Usage(std::string(check ? "--check" : "--list") + " needs a LEAGUE");
    line.action = check ? Action::Check : Action::List;
  }
  // With none of these options the action is still Edit, its default, and the league may be empty.
  return line;
}

std::string UsageLine() {
  return "Usage: quillmoor [LEAGUE]\n"
         "       quillmoor --check LEAGUE\n"
         "       quillmoor --list rookies|free-agents LEAGUE\n"
         "       quillmoor --import CSV [--dry-run] [--force] LEAGUE\n"
         "       quillmoor --help | --version";
}

// Begins with UsageLine so the forms of the command are written once; that text has no final line
// break, hence the two added. The raw string is printed exactly as laid out, so its indentation is
// the column layout the user sees.
std::string HelpText() {
  return UsageLine() + "\n\n" +
         R"(Quillmoor opens a league of the football-management game (LEAGUE.LGE and its
LEAGUE.PYR) and edits its rookies and free agents, one player record at a time.

  LEAGUE                  open this league file in the editor, without the
                          opening window and the file dialog
  -c, --check LEAGUE      load the league without a terminal, print a summary
                          and every problem found; writes nothing but the old
                          records of an import that was cut off (below)
  -l, --list POOL LEAGUE  print the pool (rookies or free-agents) as CSV;
                          writes nothing but those too
  -i, --import CSV LEAGUE
                          bring a pool's CSV (as --list writes it, edited in
                          a spreadsheet) back: every row is checked first,
                          then the records that change are written, or none
                          (a rollback journal, NAME.PYR-journal, keeps their
                          old bytes until they are on disk; one left by a
                          crash is put back by whatever opens the league next)
  -n, --dry-run           with --import: show what would change, write nothing
                          (but, as --check, the old records of an import that
                          was cut off)
  -f, --force             with --import: write over records changed on disk
                          since the list was made; take names that became
                          empty or took a form only a spreadsheet gives (7
                          for 007)
  -h, --help              print this help
  -V, --version           print the version

The round trip through a spreadsheet:
  quillmoor --list rookies LEAGUE.LGE > rookies.csv
  (edit rookies.csv in a spreadsheet and save it as CSV)
  quillmoor --import rookies.csv --dry-run LEAGUE.LGE
  quillmoor --import rookies.csv LEAGUE.LGE
A spreadsheet reads cells that look like numbers, dates or formulas as such
and saves them in its own form: so a name that begins with =, +, -, @ or ',
holds a digit, or is a boolean word of any locale (TRUE, Wahr, Vrai) or a
word pandas or R read as missing (NA, null) is listed after one ' (the mark
of text) and imported without it; each checksum is an x and eight hex digits.

Keys in the editor:
  F1                        show the keys of the window in front (the editor,
                            the file dialog); Esc closes them
  Tab, Shift+Tab            next / previous field
  Alt+letter (Esc, letter)  the button of the highlighted letter:
                            Alt+S save, Alt+X exit
  F2, F10                   save, exit (no Alt needed)
  Up, Down, PgUp, PgDn, Home, End
                            move in a list
  letters in a list         find a player by last name, then first name
  Alt+Down or F4            open the position list; Enter keeps the position
                            chosen there, Esc puts back the one it had
  Enter, Space              act on the focused button; in the file dialog,
                            Enter opens
  Left, Right, Tab          in a question, move between its buttons; Y, N, C
                            answer at once; Esc is Cancel (or No)
  Esc                       cancel a dialog or a question, close a list
  Ctrl+Z                    stop; fg in the shell brings the editor back
  Ctrl+C                    leave at once; the player being edited is not
                            saved (players saved before stay saved)

Exit status:
  0    normal end; --check: the league loads in the editor
  1    --check, --list: the league would be refused or end in the error report;
       or the output could not be written (a full disk);
       the editor found no terminal
       --import: refused, nothing was written (or what was written got its
       old bytes back)
  2    wrong arguments
  3    --import: records may be partly written (a failed write that could not
       be undone, which the next run undoes; or another program replaced the
       player file meanwhile): standard error names them
  130  interrupted by Ctrl+C; 128 + N after signal N: 129 the terminal gone
       (SIGHUP), 143 SIGTERM, 131 SIGQUIT; the player being edited is not
       saved (players saved before stay saved); an --import whose records
       were being written holds the signal until they are all written or all
       have their old bytes back, as it says
  141  --help, --version, --check, --list: the pipe the output went to was
       closed (quillmoor --list rookies L.LGE | head): ended by SIGPIPE,
       quietly, as other tools are
  255  the error report ended the program

The editor needs a terminal of at least 80 x 23 cells.

Report bugs as the README's "Reporting bugs" section says
(share/doc/quillmoor/README.md where Quillmoor is installed).
)";
}

std::string VersionText(std::string_view version) {
  // The view is copied into a string because it cannot be joined with + directly.
  return "quillmoor " + std::string(version) + "\n" +
         R"(Copyright (c) 2026 The Quillmoor developers
License MIT: see share/doc/quillmoor/copyright where Quillmoor is installed.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";
}
