// SPDX-License-Identifier: MIT
#pragma once
// The entry: arguments, then the editor on a terminal or a batch job, and
// the exit statuses. Includes the editor, the batch jobs and the toolkit.
// Runs the program: the editor on a terminal, or the batch forms that need
// none.
#include <ostream>
#include <string>

#include "command_line.h"
#include "toolkit/files/os_files.h"
#include "toolkit/terminal/terminal.h"

// The whole program on a terminal; returns its exit status. named_league:
// a league to open at once, as if confirmed in the file dialog.
int RunQuillmoor(tk::Terminal& terminal, tk::OsFiles& os = tk::SystemFiles(), const std::string& named_league = {});

// --check: the survey of the league on out; 0 when it loads in the editor,
// 1 when it would be refused or end in the error report, or when the survey
// could not be written (said on err). Writes nothing but the old records of
// an import that was cut off (data/import_journal.h), which it says on err.
int RunCheck(const std::string& league, std::ostream& out, std::ostream& err, tk::OsFiles& os = tk::SystemFiles());

// --list: the pool as CSV on out, or the league's problems on err (and
// status 1) when it would not load. Writes nothing but the old records of an
// import that was cut off, as --check.
int RunList(const std::string& league, PoolKind pool, std::ostream& out, std::ostream& err,
            tk::OsFiles& os = tk::SystemFiles());

// --import: the CSV brought into the league's player file (or, dry_run,
// what would change), the report on out; 1 with the faults on err when
// anything is refused, and then nothing is written; the other statuses as
// ImportPool (batch/pool_import.h) returns them.
int RunImport(const CommandLine& line, std::ostream& out, std::ostream& err, tk::OsFiles& os = tk::SystemFiles());
