// SPDX-License-Identifier: MIT
#include "batch/league_check.h"

#include "data/import_journal.h"
#include "data/league_file.h"
#include "data/league_open.h"
#include "data/league_scan.h"
#include "data/player_file.h"
#include "toolkit/runtime_error.h"
#include "toolkit/text/printable_text.h"

namespace {

// Marks the records the rosters name; every slot that names none is a
// problem.
std::vector<uint8_t> MarkRosters(const LeagueTeams& teams, int64_t records, std::vector<LeagueProblem>& problems) {
  // One element more than there are records, so a record number is its own index: 3 records give
  // indexes 0 to 3, and FindPools, which starts at 1, never looks at index 0.
  std::vector<uint8_t> on_roster(static_cast<size_t>(records) + 1, 0);
  for (size_t k = 0; k < teams.positions.size(); ++k) {
    const auto t = static_cast<int16_t>(k + 1);
    const int32_t position = teams.positions[k];
    // Such a team's roster is skipped whole, so a player with years behind him whom only that
    // roster names stays unmarked and ends up among the free agents.
    if (TeamRecordBeforeStart(position)) {
      problems.push_back({tk::kBadRecordNumber, TeamRecordBeforeStartProblem(t, position)});
      continue;
    }
    MarkRoster(teams.rosters[k], records, on_roster, [&](int slot, int16_t id) {
      problems.push_back({tk::kSubscriptOutOfRange, SlotProblem(t, position, slot, id, records)});
    });
  }
  return on_roster;
}

// Needs the marks of all rosters first. The years are tested before the mark, so a record with 0
// years counts as a rookie even when a roster names it.
void FindPools(tk::FileServices& files, const std::vector<uint8_t>& on_roster, LeagueSurvey& survey) {
  PlayerRec player;
  for (int64_t n = 1; n <= survey.whole_records; ++n) {
    files.get_record(kPlayerFile, n, player.bytes);
    const auto record = static_cast<int16_t>(n);
    if (player.Years() == 0)
      survey.rookies.push_back(record);
    else if (on_roster[static_cast<size_t>(n)] == 0)
      survey.free_agents.push_back(record);
  }
}

}  // namespace

// Each early return hands back what was filled in so far, so a caller has to look at the problems
// before relying on the rest.
LeagueSurvey SurveyLeague(tk::FileServices& files, const std::string& given, PlayerFileAccess access) {
  LeagueSurvey survey;
  survey.league_path = ResolveLeagueName(files.os(), given);
  survey.player_path = PlayerFileName(survey.league_path);
  if (!IsLeagueFileName(survey.league_path)) {
    // An empty player path makes PrintSurvey leave out its line.
    survey.player_path.clear();
    survey.problems.push_back({"refused", "Invalid League File: " + survey.league_path + " does not end in .LGE"});
    return survey;
  }
  // The error report would end the editor where the file cannot be looked
  // at (a failing fstat); here it is one more problem.
  try {
    if (const std::string refusal = OpenLeague(files, survey.league_path, access); !refusal.empty()) {
      survey.problems.push_back({"refused", refusal});
      return survey;
    }
  } catch (const tk::RuntimeError& error) {
    survey.problems.push_back({error.what(), error.where()});
    return survey;
  }
  survey.opened = true;
  survey.league_path = files.path(kLeagueFile);
  survey.player_path = files.path(kPlayerFile);
  try {
    // Comes before the length is taken and any player is read, so that the survey describes the
    // records after an interrupted import has been undone.
    const JournalRecovery recovery = RecoverJournal(files, kPlayerFile);
    if (recovery.found == JournalFound::Refused) {
      survey.problems.push_back({"refused", recovery.message});
      return survey;
    }
    survey.journal_note = recovery.message;
    survey.player_bytes = files.length(kPlayerFile);
    // Three records and one byte over give 3 whole records and 1 trailing byte. The remainder is
    // not added to the problems here, and FindPools does not read it.
    survey.whole_records = survey.player_bytes / kPlayerRecordLength;
    survey.trailing_bytes = survey.player_bytes % kPlayerRecordLength;
    const LeagueTeams teams = ScanLeagueTeams(files);
    survey.teams = static_cast<int64_t>(teams.positions.size());
    // With no rosters to mark, every player with years would pass for a free agent, so the survey
    // stops before the pools.
    if (teams.positions.empty()) {
      survey.problems.push_back({"refused", NoTeamRecordRefusal(survey.league_path)});
      return survey;
    }
    const auto on_roster = MarkRosters(teams, survey.whole_records, survey.problems);
    FindPools(files, on_roster, survey);
  } catch (const tk::RuntimeError& error) {
    // What was counted before the error stays, and opened remains true, so PrintSurvey still shows
    // those figures, with pools that may be incomplete.
    survey.problems.push_back({error.what(), error.where()});
  }
  return survey;
}

void PrintSurvey(const LeagueSurvey& survey, std::ostream& out) {
  out << "league file: " << PrintableText(survey.league_path) << '\n';
  if (!survey.player_path.empty()) out << "player file: " << PrintableText(survey.player_path) << '\n';
  if (survey.opened) {
    // A partial record at the end counts as one here: 3 whole records and 1 trailing byte print as
    // 4 player records.
    out << "teams: " << survey.teams << '\n'
        << "player records: " << survey.whole_records + (survey.trailing_bytes > 0 ? 1 : 0) << '\n'
        << "whole records: " << survey.whole_records << '\n'
        << "trailing bytes: " << survey.trailing_bytes << '\n'
        << "rookies: " << survey.rookies.size() << '\n'
        << "free agents: " << survey.free_agents.size() << '\n';
  }
  out << "problems: " << survey.problems.size() << '\n';
  for (const LeagueProblem& problem : survey.problems) PrintProblem(problem, out);
}

void PrintProblem(const LeagueProblem& problem, std::ostream& out) {
  out << problem.kind;
  if (!problem.where.empty()) out << ": " << PrintableText(problem.where);
  out << '\n';
}
