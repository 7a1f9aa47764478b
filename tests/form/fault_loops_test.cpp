// SPDX-License-Identifier: MIT
// Fault loops: a whole save, and a whole load, run again and again with the
// Nth system call failing, for every N until the operation completes, once
// and persistently, for each kind of error. After each run no byte outside
// the saved record has changed, the record is its old bytes, its new bytes
// or reported as partly written, and a failed save leaves the edits in the
// window. A failed load ends with a message or the error report, never with
// a write, and the report shows a hostile folder name as glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/players.h"
#include "players_fixture.h"
#include "support/faulty_files.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "toolkit/forms/session.h"

namespace {

using players_test::LeagueOnDisk;
using players_test::Linebacker;
using testing_support::FaultyFiles;
using testing_support::OsCall;
using testing_support::PlayerFields;
using testing_support::ScopedCurrentDir;
using tk::Key;

constexpr size_t kRecordStart = 51;  // the saved player is record 2
constexpr int kMaxN = 100;           // a loop that gets this far never completes


const std::vector<PlayerFields> kPlayers{Linebacker("Vet", "Eran", 4), Linebacker("Al", "Abel", 0),
                                         Linebacker("Old", "Timer", 9)};

// One kind of fault, put in at the Nth call counted from the moment it is
// armed.
struct FaultKind {
  std::string name;
  int error = 0;             // an errno value, for a failing call of any kind
  int short_write = -1;      // 0 to 50: the Nth write stores that many bytes
  void Arm(FaultyFiles& os, int n, bool persistent) const {
    if (short_write >= 0) os.ShortWriteAtNth(n, static_cast<size_t>(short_write), persistent);
    else os.FailEveryKindFromNth(n, error, persistent);
  }
};

std::vector<FaultKind> Kinds() {
  std::vector<FaultKind> kinds{{"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EDQUOT", EDQUOT}, {"EINTR", EINTR}};
  for (int k = 0; k < kPlayerRecordLength; ++k) kinds.push_back({"short write of " + std::to_string(k), 0, k});
  return kinds;
}

// ---- Save ----

struct SaveRun {
  int status = -1;
  std::vector<uint8_t> before, after;
  std::string message;                 // shown by the save, empty when none
  bool asked_to_overwrite = false;
  std::string last_name, first_name, ac;  // the window's boxes after the message
};

// Loads Al Abel, edits his names and AC rating, arms the fault and saves.
SaveRun RunSave(const std::function<void(FaultyFiles&)>& arm) {
  LeagueOnDisk league(kPlayers);
  ScopedCurrentDir here(league.dir.path());
  FaultyFiles os;
  tk::ScriptedTerminal term;
  testing_support::OpenLeague(term, "LEAGUE.LGE");
  SaveRun run;
  run.before = league.PlayerBytes();
  int step = 0;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    switch (step++) {
      case 0:
        t.click(40, 2).key(Key::End).type("son");  // Abel -> Abelson
        t.click(40, 4).key(Key::End).type("fred");  // Al -> Alfred
        t.click(players_test::RatingTextCol(1), players_test::RatingTextRow(1));
        t.key(Key::End).key(Key::Backspace).key(Key::Backspace).type("97");
        return;
      case 1:
        arm(os);
        t.alt('s');
        return;
      case 2:
        run.message = testing_support::MessageBoxText();
        run.asked_to_overwrite = run.message.find("changed on disk") != std::string::npos;
        if (!run.message.empty()) {
          t.key(Key::Enter);
          return;
        }
        ++step;
        [[fallthrough]];
      case 3:
        run.last_name = Players().control("Text1", 0).Text();
        run.first_name = Players().control("Text1", 1).Text();
        run.ac = Players().control("Text3", 1).Text();
        [[fallthrough]];
      default:
        testing_support::LeaveDroppingChanges(t);
    }
  });
  run.status = testing_support::RunProgramScripted(term, os).status;
  run.after = league.PlayerBytes();
  return run;
}

std::vector<uint8_t> Record(const std::vector<uint8_t>& file) {
  return {file.begin() + kRecordStart, file.begin() + kRecordStart + kPlayerRecordLength};
}

enum class SaveOutcome { Saved, SavedThenReadFailed, Unchanged, PartlyWritten };

// Checks one run against the file a clean save leaves; returns its outcome.
SaveOutcome CheckSave(const SaveRun& run, const std::vector<uint8_t>& saved, const std::string& label) {
  EXPECT_FALSE(run.asked_to_overwrite) << label << ": nobody else changed the record";
  EXPECT_EQ(run.after.size(), run.before.size()) << label;
  for (size_t i = 0; i < std::min(run.after.size(), run.before.size()); ++i) {
    if (i >= kRecordStart && i < kRecordStart + kPlayerRecordLength) continue;
    EXPECT_EQ(run.after[i], run.before[i]) << label << ": byte " << i << " outside the record changed";
  }
  const auto record = Record(run.after);
  if (run.message.empty()) {
    EXPECT_EQ(record, Record(saved)) << label << ": reported as saved, so all 51 bytes are new";
    return run.status == 0 ? SaveOutcome::Saved : SaveOutcome::SavedThenReadFailed;
  }
  EXPECT_EQ(run.status, 0) << label << ": " << run.message;
  EXPECT_EQ(run.last_name, "Abelson") << label << ": the edits stay in the window";
  EXPECT_EQ(run.first_name, "Alfred") << label;
  EXPECT_EQ(run.ac, " 97") << label;
  if (run.message.find("partly written") != std::string::npos) {
    EXPECT_NE(run.message.find("bytes 1 to"), std::string::npos) << label << ": " << run.message;
    return SaveOutcome::PartlyWritten;
  }
  EXPECT_EQ(record, Record(run.before)) << label << ": a failed save that is not partly written leaves the record old: "
                                        << run.message;
  EXPECT_NE(run.message.find("LEAGUE.PYR"), std::string::npos) << label << ": " << run.message;
  return SaveOutcome::Unchanged;
}

TEST(FaultLoops, SaveFailingAtEveryCallLeavesTheRecordOldNewOrReportedPartlyWritten) {
  const SaveRun clean = RunSave([](FaultyFiles&) {});
  ASSERT_TRUE(clean.message.empty()) << clean.message;
  ASSERT_NE(Record(clean.after), Record(clean.before));

  std::map<SaveOutcome, int> outcomes;
  int cases = 0;
  for (const FaultKind& kind : Kinds()) {
    for (const bool persistent : {false, true}) {
      bool completed = false;
      for (int n = 1; n <= kMaxN && !completed; ++n) {
        const std::string label = kind.name + (persistent ? ", persistent" : ", once") + ", call " + std::to_string(n);
        const SaveRun run = RunSave([&](FaultyFiles& os) { kind.Arm(os, n, persistent); });
        const SaveOutcome outcome = CheckSave(run, clean.after, label);
        ++outcomes[outcome];
        ++cases;
        completed = outcome == SaveOutcome::Saved || outcome == SaveOutcome::SavedThenReadFailed;
        if (::testing::Test::HasFailure()) return;
      }
      EXPECT_TRUE(completed) << kind.name << ": the save never completed";
    }
  }
  std::printf("save fault loop: %d cases: %d saved, %d saved and then a read failed (error report), "
              "%d unchanged with a message, %d reported partly written\n",
              cases, outcomes[SaveOutcome::Saved], outcomes[SaveOutcome::SavedThenReadFailed],
              outcomes[SaveOutcome::Unchanged], outcomes[SaveOutcome::PartlyWritten]);
  EXPECT_GT(outcomes[SaveOutcome::Unchanged], 0);
  EXPECT_GT(outcomes[SaveOutcome::PartlyWritten], 0);
}

// After a save left the record partly written, saving again writes it
// whole and asks nothing, since the mix on disk is this program's own; when
// another program has changed the record too, the question comes.
TEST(FaultLoops, SavingAgainAfterAPartlyWrittenSaveAsksOnlyAboutAnotherProgramsChange) {
  const SaveRun clean = RunSave([](FaultyFiles&) {});
  for (const bool other_program : {false, true}) {
    SCOPED_TRACE(other_program ? "another program changed the record too" : "only the cut-off save");
    LeagueOnDisk league(kPlayers);
    ScopedCurrentDir here(league.dir.path());
    FaultyFiles os;
    tk::ScriptedTerminal term;
    testing_support::OpenLeague(term, "LEAGUE.LGE");
    std::vector<std::string> messages;
    int step = 0;
    term.on_script_end([&](tk::ScriptedTerminal& t) {
      if (tk::Session::Current().Find("MsgBox")) {
        messages.push_back(testing_support::MessageBoxText());
        t.key(messages.back().find("changed on disk") != std::string::npos ? Key::Escape : Key::Enter);
        return;
      }
      switch (step++) {
        case 0:
          t.click(40, 2).key(Key::End).type("son");
          t.click(40, 4).key(Key::End).type("fred");
          t.click(players_test::RatingTextCol(1), players_test::RatingTextRow(1));
          t.key(Key::End).key(Key::Backspace).key(Key::Backspace).type("97");
          return;
        case 1:
          os.ShortWriteAtNth(1, 16, true);  // 16 bytes, then the disk is full
          t.alt('s');
          return;
        case 2: {
          os.StopFaults();
          if (other_program) {
            auto bytes = league.PlayerBytes();
            bytes[kRecordStart + 40] = 0x5A;  // a rating neither old nor new
            testing_support::WriteFileBytes(league.players, bytes);
          }
          t.alt('s');
          return;
        }
        default:
          testing_support::LeaveDroppingChanges(t);
      }
    });
    EXPECT_EQ(testing_support::RunProgramScripted(term, os).status, 0);
    ASSERT_GE(messages.size(), 1u);
    EXPECT_NE(messages[0].find("partly written"), std::string::npos) << messages[0];
    if (other_program) {
      ASSERT_EQ(messages.size(), 2u);
      EXPECT_NE(messages[1].find("changed on disk by another program"), std::string::npos) << messages[1];
    } else {
      EXPECT_EQ(messages.size(), 1u) << messages.back();
      EXPECT_EQ(league.PlayerBytes(), clean.after) << "saved whole";
    }
  }
}

// ---- Load ----

// A folder name that is a terminal title sequence.
const std::string kHostileFolder = "\x1b]0;owned\x07";

struct LoadRun {
  int status = -1;
  bool reached_editor = false;
  bool fired_before_editor = false;
  std::vector<std::string> messages;
  std::vector<std::string> report;
  int writes = 0;
  bool files_unchanged = false;
};

// Opens the league by name with the fault armed just before; a message is
// acknowledged, the dialog shown again is cancelled, the editor is left.
LoadRun RunLoad(const std::function<void(FaultyFiles&)>& arm) {
  testing_support::TempDir root;
  std::filesystem::create_directory(root / kHostileFolder);
  const auto folder = root / kHostileFolder;
  testing_support::WriteFileBytes(folder / "LEAGUE.LGE", testing_support::LeagueBytes(700, {{100, testing_support::ConsecutiveRoster(100)}}, 'x'));
  std::vector<PlayerFields> players(50, Linebacker("Al", "Abel", 0));
  for (size_t i = 0; i < players.size(); i += 3) players[i].years = 2;
  testing_support::WriteFileBytes(folder / "LEAGUE.PYR", testing_support::PlayerFileBytes(players));
  const auto before = testing_support::SnapshotTree(root.path());
  ScopedCurrentDir here(folder);

  FaultyFiles os;
  tk::ScriptedTerminal term;
  testing_support::DismissOpeningWindow(term);
  LoadRun run;
  bool name_entered = false;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    const tk::Session& session = tk::Session::Current();
    if (session.Find("MsgBox")) {
      run.messages.push_back(testing_support::MessageBoxText());
      t.key(Key::Enter);
    } else if (session.Find("Players")) {
      if (!run.reached_editor) run.fired_before_editor = os.Fired();
      run.reached_editor = true;
      testing_support::LeaveDroppingChanges(t);
    } else if (!name_entered) {
      arm(os);
      testing_support::EnterInNameBox(t, "LEAGUE.LGE");
      name_entered = true;
    } else {
      // The dialog again: the refusal may stand in its status line.
      if (const tk::Form* dialog = session.Find("FileOpen"))
        if (const std::string said = dialog->control("Status").Caption(); !said.empty()) run.messages.push_back(said);
      t.key(Key::Escape);
    }
  });
  run.status = testing_support::RunProgramScripted(term, os).status;
  run.report = term.report_lines();
  run.writes = os.Count(OsCall::Pwrite);
  run.files_unchanged = testing_support::SnapshotTree(root.path()) == before;
  return run;
}

bool HasControlBytes(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

TEST(FaultLoops, LoadFailingAtEveryCallEndsWithAMessageOrTheReportAndNeverWrites) {
  int cases = 0, editor = 0, message = 0, report = 0;
  for (const FaultKind& kind : Kinds()) {
    if (kind.short_write >= 0) continue;  // loading writes nothing
    for (const bool persistent : {false, true}) {
      bool completed = false;
      for (int n = 1; n <= kMaxN && !completed; ++n) {
        const std::string label = kind.name + (persistent ? ", persistent" : ", once") + ", call " + std::to_string(n);
        const LoadRun run = RunLoad([&](FaultyFiles& os) { kind.Arm(os, n, persistent); });
        ++cases;
        EXPECT_EQ(run.writes, 0) << label;
        EXPECT_TRUE(run.files_unchanged) << label;
        for (const std::string& m : run.messages) {
          EXPECT_FALSE(m.empty()) << label;
          const bool names_it = m.find("owned") != std::string::npos || m.find(".LGE") != std::string::npos ||
                                m.find(".PYR") != std::string::npos;
          EXPECT_TRUE(names_it) << label << ": names the file or its folder: " << m;
        }
        if (run.status == tk::kExitRuntimeError) {
          ++report;
          EXPECT_FALSE(run.report.empty()) << label;
          for (const std::string& line : run.report) EXPECT_FALSE(HasControlBytes(line)) << label << ": " << line;
        } else {
          EXPECT_EQ(run.status, 0) << label;
          EXPECT_TRUE(run.reached_editor || !run.messages.empty()) << label << ": a failed open says why";
          if (run.reached_editor) ++editor;
          else ++message;
        }
        completed = run.reached_editor && !run.fired_before_editor;
        if (::testing::Test::HasFailure()) return;
      }
      EXPECT_TRUE(completed) << kind.name << ": loading never completed";
    }
  }
  std::printf("load fault loop: %d cases: %d reached the editor, %d ended after a message, %d with the error report\n",
              cases, editor, message, report);
  EXPECT_GT(report, 0);
  EXPECT_GT(message, 0);
}

TEST(FaultLoops, AReadErrorReportShowsAHostileFolderNameAsGlyphs) {
  const LoadRun run = RunLoad([](FaultyFiles& os) { os.FailNth(OsCall::Pread, 2, EIO); });
  ASSERT_EQ(run.status, tk::kExitRuntimeError);
  std::string all;
  for (const std::string& line : run.report) all += line + "\n";
  EXPECT_NE(all.find("Device I/O error"), std::string::npos) << all;
  EXPECT_NE(all.find("←]0;owned•"), std::string::npos) << all;
  for (const std::string& line : run.report) EXPECT_FALSE(HasControlBytes(line)) << line;
}

}  // namespace
