// SPDX-License-Identifier: MIT
#pragma once
// batch: the jobs that run without a terminal (--check, --list). They
// include the data layer and the toolkit's file services, never a window.
// Looking into a league without a terminal and without writing: the same
// refusals and the same passes as loading it for the editor, but every
// problem found is listed instead of ending at the first.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "data/league_open.h"
#include "toolkit/files/file_services.h"

struct LeagueProblem {
  std::string kind;   // "refused" (the editor says so in a message box) or the error the report would name
  std::string where;  // what and where: team, byte position, slot, value
};

struct LeagueSurvey {
  std::string league_path;
  std::string player_path;
  bool opened = false;  // both files could be opened; the counts below are known
  int64_t teams = 0;
  int64_t player_bytes = 0;
  int64_t whole_records = 0;
  int64_t trailing_bytes = 0;
  std::vector<int16_t> rookies;      // record numbers, ascending
  std::vector<int16_t> free_agents;  // record numbers, ascending; as far as the rosters could be read
  std::vector<LeagueProblem> problems;
  // The rollback journal of a cut-off import was found and applied: one line
  // that says so.
  std::string journal_note;
  // The league loads in the editor.
  bool sound() const { return problems.empty(); }
};

// Opens the league named (resolved as the command line resolves it), the
// player file with the access given (the league file is always read only),
// puts back the records of an import that was cut off (see
// data/import_journal.h), and surveys it. The files stay open in files.
LeagueSurvey SurveyLeague(tk::FileServices& files, const std::string& given,
                          PlayerFileAccess access = PlayerFileAccess::ReadOnly);

// One problem on a line of its own: its kind, then where it lies.
void PrintProblem(const LeagueProblem& problem, std::ostream& out);

// The summary lines, then one line per problem.
void PrintSurvey(const LeagueSurvey& survey, std::ostream& out);
