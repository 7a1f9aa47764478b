// SPDX-License-Identifier: MIT
#pragma once
// The program's arguments: what the user asked for, read with getopt_long
// (options before or after the league's name, "--" ends the options).
#include <string>
#include <string_view>

enum class Action { Edit, Help, Version, Check, List, Import, UsageError };
enum class PoolKind { Rookies, FreeAgents };

struct CommandLine {
  Action action = Action::Edit;
  std::string league;                 // the league named, empty when none
  PoolKind pool = PoolKind::Rookies;  // for List
  std::string csv;                    // for Import: the CSV file to bring in
  bool dry_run = false;               // for Import: show what would change, write nothing
  bool force = false;                 // for Import: write over records changed since the list
  std::string error;                  // for UsageError: what was wrong, naming the argument
};

CommandLine ParseCommandLine(int argc, char* argv[]);

// The forms of the command, one "Usage:" line each (no final line break).
std::string UsageLine();
// Usage, what the program does, its keys and its exit statuses.
std::string HelpText();
// The version, the copyright and the licence, as GNU programs give them.
std::string VersionText(std::string_view version);

// Exit statuses of the command line forms.
inline constexpr int kExitProblems = 1;    // --check or --list found the league unusable
inline constexpr int kExitUsage = 2;       // the arguments were wrong
