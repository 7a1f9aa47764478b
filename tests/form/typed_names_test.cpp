// SPDX-License-Identifier: MIT
// A name typed into the file dialog is looked up on the disk, not in the
// list: it opens a league beyond the part of a large folder the list holds,
// and one in a folder that may be searched but not listed, with the same
// rule for case as everywhere.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/faulty_files.h"
#include "support/league_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "support/temp_dir.h"
#include "toolkit/forms/session.h"

namespace {

using testing_support::EnterInNameBox;
using testing_support::ScopedCurrentDir;
using testing_support::TempDir;
using testing_support::WriteFileBytes;
using tk::Key;

void WriteLeague(const std::filesystem::path& league, const std::filesystem::path& players) {
  WriteFileBytes(league, testing_support::LeagueBytes(400, {{0, testing_support::RosterOf(1)}}, 'x'));
  WriteFileBytes(players, std::vector<uint8_t>(51, 0));
}

struct Typed {
  int status = -1;
  bool editor = false;
  std::string status_line;  // the dialog's, when the name was not taken
};

// Types name into the dialog (which starts in the current folder); the
// editor is left at once, a dialog still shown is cancelled.
Typed TypeName(const std::string& name, tk::OsFiles& os = tk::SystemFiles()) {
  tk::ScriptedTerminal term;
  testing_support::DismissOpeningWindow(term);
  Typed typed;
  int step = 0;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    const tk::Session& session = tk::Session::Current();
    if (session.Find("Players")) {
      typed.editor = true;
      t.alt('x');
    } else if (step++ == 0) {
      EnterInNameBox(t, name);
    } else {
      if (const tk::Form* dialog = session.Find("FileOpen")) typed.status_line = dialog->control("Status").Caption();
      t.key(Key::Escape);
    }
  });
  typed.status = testing_support::RunProgramScripted(term, os).status;
  return typed;
}

TEST(TypedNames, ALeagueBeyondTheListedPartOfALargeFolderOpens) {
  TempDir dir;
  for (int i = 0; i < 32767 + 5; ++i) WriteFileBytes(dir / ("F" + std::to_string(10000 + i) + ".LGE"), {});
  WriteLeague(dir / "zz.lge", dir / "zz.pyr");  // sorts after every listed name
  ScopedCurrentDir here(dir.path());
  const Typed typed = TypeName("ZZ.LGE");
  EXPECT_EQ(typed.status, 0);
  EXPECT_TRUE(typed.editor) << typed.status_line;
}

TEST(TypedNames, ALeagueInAFolderThatCannotBeListedOpensByName) {
  struct Case {
    const char* on_disk;
    const char* typed;
  };
  for (const Case& c : {Case{"LEAGUE", "LEAGUE.LGE"}, Case{"LEAGUE", "league.lge"}, Case{"league", "League.lge"}}) {
    TempDir dir;
    std::filesystem::create_directory(dir / "hidden");
    const std::string base = c.on_disk;
    const bool capitals = base == "LEAGUE";
    WriteLeague(dir / "hidden" / (base + (capitals ? ".LGE" : ".lge")), dir / "hidden" / (base + (capitals ? ".PYR" : ".pyr")));
    testing_support::FaultyFiles os;
    os.RefuseListing(EACCES);
    for (const std::string& where : {std::string("hidden/") + c.typed, std::string(c.typed)}) {
      // Typed with its folder from outside, and typed alone from inside.
      ScopedCurrentDir here(where.find('/') != std::string::npos ? dir.path() : dir / "hidden");
      const Typed typed = TypeName(where, os);
      EXPECT_EQ(typed.status, 0) << c.on_disk << " / " << where;
      EXPECT_TRUE(typed.editor) << c.on_disk << " / " << where << ": " << typed.status_line;
    }
  }
}

TEST(TypedNames, ANameThatIsNotThereOrDoesNotMatchThePatternIsAnsweredInTheDialog) {
  TempDir dir;
  WriteLeague(dir / "LEAGUE.LGE", dir / "LEAGUE.PYR");
  ScopedCurrentDir here(dir.path());
  for (const char* name : {"OTHER.LGE", "LEAGUE.PYR"}) {
    const Typed typed = TypeName(name);
    EXPECT_FALSE(typed.editor) << name;
    EXPECT_NE(typed.status_line.find(std::string("No file ") + name), std::string::npos) << typed.status_line;
  }
}

}  // namespace
