// SPDX-License-Identifier: MIT
#include "program.h"

#include "batch/league_check.h"
#include "batch/pool_csv.h"
#include "batch/pool_import.h"
#include "editor/ed_draft.h"
#include "toolkit/files/file_services.h"
#include "toolkit/forms/session.h"
#include "toolkit/text/printable_text.h"

int RunQuillmoor(tk::Terminal& terminal, tk::OsFiles& os, const std::string& named_league) {
  // Declared before the session that is given it, so it is destroyed after the session.
  tk::FileServices files(os);
  tk::Session session(terminal, files);
  return session.Run([&named_league] { Main(named_league); }, "ED_DRAFT");
}

int RunCheck(const std::string& league, std::ostream& out, std::ostream& err, tk::OsFiles& os) {
  tk::FileServices files(os);
  const LeagueSurvey survey = SurveyLeague(files, league);
  // The note goes to err, so that out carries the survey alone.
  if (!survey.journal_note.empty()) err << "quillmoor: " << PrintableText(survey.journal_note) << '\n';
  PrintSurvey(survey, out);
  // Output that could not be written (a full disk) must not pass as a sound check.
  if (!out.flush()) {
    err << "quillmoor: the check could not be written\n";
    return kExitProblems;
  }
  return survey.sound() ? tk::kExitNormal : kExitProblems;
}

int RunList(const std::string& league, PoolKind pool, std::ostream& out, std::ostream& err, tk::OsFiles& os) {
  tk::FileServices files(os);
  const LeagueSurvey survey = SurveyLeague(files, league);
  if (!survey.journal_note.empty()) err << "quillmoor: " << PrintableText(survey.journal_note) << '\n';
  // Tested before the first CSV byte is written: a league with problems leaves out empty and lists
  // them on err.
  if (!survey.sound()) {
    err << "quillmoor: " << PrintableText(survey.league_path) << " does not load:\n";
    for (const LeagueProblem& problem : survey.problems) PrintProblem(problem, err);
    return kExitProblems;
  }
  try {
    // This can throw after some rows have reached out, so a reader must go by the exit status and
    // not by the presence of rows.
    WritePoolCsv(files, pool == PoolKind::Rookies ? survey.rookies : survey.free_agents, out);
  } catch (const tk::RuntimeError& error) {
    // The place is optional: with one the line reads "message: place", without one the colon is
    // left out too.
    err << "quillmoor: " << error.what() << (error.where().empty() ? "" : ": ") << PrintableText(error.where())
        << '\n';
    return kExitProblems;
  }
  if (!out.flush()) {
    err << "quillmoor: the list could not be written\n";
    return kExitProblems;
  }
  return tk::kExitNormal;
}

int RunImport(const CommandLine& line, std::ostream& out, std::ostream& err, tk::OsFiles& os) {
  tk::FileServices files(os);
  const int status = ImportPool(files, line.csv, line.league, {line.dry_run, line.force}, out, err);
  // Checked after the import has run, so a failure here undoes nothing. The note in parentheses is
  // added when the import succeeded and was no dry run, since status 1 alone would suggest that
  // the player file is unchanged.
  if (!out.flush()) {
    err << "quillmoor: the import's report could not be written" << (status == 0 && !line.dry_run ? " (the import was done)" : "") << '\n';
    // A status that says more than "refused" (partly written, a signal) stands.
    return status == 0 ? kExitProblems : status;
  }
  return status;
}
