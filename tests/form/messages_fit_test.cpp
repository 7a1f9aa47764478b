// SPDX-License-Identifier: MIT
// Messages that fit their room: the file dialog's one-row status line and a
// message box too long for the screen both keep the reason at their end,
// giving way in the path instead.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/faulty_files.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "support/temp_dir.h"
#include "toolkit/forms/session.h"

namespace {

using tk::Key;

// Each test runs its program or message box under a scripted terminal and inspects the screen from
// the on_script_end callback, which runs whenever no scripted input is left. That callback also
// has to queue the key that closes the window, or the run could not end. What it sees is copied
// into locals while the window is still up, and the expectations follow after the run.
TEST(MessagesFit, TheDialogsStatusLineShowsTheReasonForALongFolderName) {
  testing_support::TempDir dir;
  const std::string long_name(120, 'n');
  std::filesystem::create_directory(dir / long_name);
  testing_support::ScopedCurrentDir here(dir.path());
  testing_support::FaultyFiles os;
  tk::ScriptedTerminal term;
  testing_support::DismissOpeningWindow(term);
  std::string status;
  bool row_shows_reason = false;
  int step = 0;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    if (step++ == 0) {
      // Refused only from this first callback on, once the dialog is already up, so that the
      // failure belongs to the folder entered next.
      os.RefuseListing(EACCES);
      testing_support::EnterInNameBox(t, long_name);
      return;
    }
    status = tk::Session::Current().Find("FileOpen")->control("Status").Caption();
    row_shows_reason = t.shows(std::string("nnn: ") + std::strerror(EACCES));
    t.key(Key::Escape);
  });
  testing_support::RunProgramScripted(term, os);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(status.rfind("Cannot read /", 0), 0u) << status;
  EXPECT_NE(status.find("..."), std::string::npos) << status;
  // The folder name alone has 120 characters, so a text within 58 must have been shortened.
  EXPECT_LE(status.size(), 58u) << status;
  EXPECT_TRUE(row_shows_reason) << status;
}

TEST(MessagesFit, AMessageBoxWithAPathLongerThanTheScreenHoldsKeepsItsReason) {
  tk::ScriptedTerminal term;
  const std::string path = "/" + std::string(2000, 'p') + "/LEAGUE.PYR";
  bool reason = false, start = false, buttons = false;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    const std::string text = testing_support::MessageBoxText();
    reason = t.shows("Save again.") && text.find("LEAGUE.PYR failed: it may be partly written. Save again.") != std::string::npos;
    // Finding p's right after the record number shows that the cut falls inside the run of 2000.
    start = t.shows("Writing record 7 of") && text.find("record 7 of /ppp") != std::string::npos;
    buttons = t.shows("OK");
    t.key(Key::Enter);
  });
  const auto outcome = testing_support::RunScripted(term, [&] {
    tk::Session::Current().MsgBox("Writing record 7 of " + path + " failed: it may be partly written. Save again.");
  });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(reason);
  EXPECT_TRUE(start);
  EXPECT_TRUE(buttons);
}

}  // namespace
