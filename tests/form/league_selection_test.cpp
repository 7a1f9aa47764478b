// SPDX-License-Identifier: MIT
// Choosing a league: the file-open dialog as the program runs it, the
// "Invalid League File" retry, deriving and opening the player file, and the
// cases that must create or change no file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "editor/ed_draft.h"
#include "support/faulty_files.h"
#include "support/league_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "support/temp_dir.h"
#include "toolkit/forms/session.h"

namespace {

using testing_support::Bounded;
using testing_support::DismissOpeningWindow;
using testing_support::EnterInNameBox;
using testing_support::PlayerFields;
using testing_support::PlayerFileBytes;
using testing_support::RunProgramScripted;
using testing_support::ScopedCurrentDir;
using testing_support::SnapshotTree;
using testing_support::TempDir;
using testing_support::WriteFileBytes;
using tk::Key;

// Screen cells of the dialog.
constexpr int kFileListCol = 12;
// Double clicks count rows from this one, so the first listed file is at row 10. For the folders,
// row 10 holds ".." and the first real folder is at row 11.
constexpr int kFirstFileRow = 10;
constexpr int kDirListCol = 39;
constexpr int kFirstDirRow = 10;
constexpr int kOkCol = 63, kOkRow = 10;
constexpr int kCancelCol = 63, kCancelRow = 14;

// Gives null once the dialog is gone, so tests use the result to tell the dialog from the editor.
// The helpers below dereference it unchecked and must be called while the dialog is open.
tk::Form* Dialog() { return tk::Session::Current().Find("FileOpen"); }
std::string NameBox() { return Dialog()->control("Name").Text(); }
std::vector<std::string> Lines(const char* list) {
  auto& box = Dialog()->get<tk::ListBox>(list);
  std::vector<std::string> lines;
  // The 16-bit index is enough even for a full list: with 32767 entries, i stops at 32767 and is
  // not incremented again.
  for (int16_t i = 0; i < box.ListCount(); ++i) lines.push_back(box.List(i));
  return lines;
}
std::string Status() { return Dialog()->control("Status").Caption(); }

// A league that loads: one team, whose roster names the rookie, and two
// players.
void WriteLeague(const std::filesystem::path& league, const std::filesystem::path& players) {
  // The league is 400 bytes with its one team placed at offset 0. RosterOf(2) makes that team name
  // record 2, the rookie.
  WriteFileBytes(league, testing_support::LeagueBytes(400, {{0, testing_support::RosterOf(2)}}, 'x'));
  std::vector<uint8_t> records(2 * 51, 0);
  // Records are 51 bytes long and byte 22 holds the years. The second player's years are at 51 +
  // 22 = 73, left at zero, and that makes a rookie.
  records[22] = 3;  // the first player has three years, the second is a rookie
  WriteFileBytes(players, records);
}

// Confirms a league that cannot be used: a message that shows every one of
// texts, then the dialog again (cancelled there).
struct Refusal {
  // Both start false, so a run that ends before reaching a stage reports that stage as not seen.
  bool told = false;
  bool dialog_again = false;
};
// Types the league's name, then steps through the refusal each time the scripted keys run out:
// first the message, then the dialog. The run finishes inside this function, so the callback may
// hold references to its locals. The caller checks both flags, while the exit status is checked
// here.
Refusal ExpectRefusal(tk::ScriptedTerminal& term, const std::string& league, std::vector<std::string> texts,
                      tk::OsFiles& os = tk::SystemFiles()) {
  EnterInNameBox(term, league);
  Refusal refusal;
  int calls = 0;
  term.on_script_end(Bounded([&refusal, &calls, texts](tk::ScriptedTerminal& t) {
    switch (calls++) {
      case 0:
        // The texts are looked for before Enter is sent, since Enter closes the message.
        refusal.told = std::all_of(texts.begin(), texts.end(), [&t](const std::string& s) { return t.shows(s); });
        t.key(Key::Enter);
        break;
      case 1:
        // Tested for null and not read from, so a missing dialog gives a failed expectation in the
        // caller instead of a crash.
        refusal.dialog_again = Dialog() != nullptr;
        t.key(Key::Escape);
        break;
      default:
        // A third call means that Escape did not end the program. The session is ended from here,
        // because no further key is planned.
        ADD_FAILURE() << "the program went on past the refused league";
        tk::Session::Current().End(1);
    }
  }));
  EXPECT_EQ(RunProgramScripted(term, os).status, 0);
  return refusal;
}

// Queues the dismissal of the opening window ahead of a test's own keys, so those reach the file
// dialog. GoogleTest builds a new fixture for each test, so neither folder nor script carries
// over. A ScopedCurrentDir made in a test is a local and ends before the fixture's dir does.
class LeagueSelection : public ::testing::Test {
 protected:
  TempDir dir;
  tk::ScriptedTerminal term;
  void SetUp() override { DismissOpeningWindow(term); }
};

TEST_F(LeagueSelection, CancellingTheFirstDialogEndsNormallyAndCreatesNothing) {
  // Three bytes are enough, as this league is listed but not chosen. It gives the snapshot
  // something that could be changed.
  WriteFileBytes(dir / "LEAGUE1.LGE", {1, 2, 3});
  const auto before = SnapshotTree(dir.path());
  ScopedCurrentDir here(dir.path());
  term.key(Key::Escape);
  const auto outcome = RunProgramScripted(term);
  EXPECT_EQ(outcome.status, 0);
  // The single Escape must be enough to end the program, without asking for input after the script
  // has run out.
  EXPECT_FALSE(outcome.script_exhausted);
  EXPECT_EQ(SnapshotTree(dir.path()), before);
}

TEST_F(LeagueSelection, CancelButtonAndMouseWorkToo) {
  ScopedCurrentDir here(dir.path());
  // Cancel by mouse has to end the run as Escape does, with status 0.
  term.click(kCancelCol, kCancelRow);
  EXPECT_EQ(RunProgramScripted(term).status, 0);
}

TEST_F(LeagueSelection, DialogShowsItsTitleAndTheLeaguesOfTheFolderInCapitalsSorted) {
  // The mixed case separates the two lists: file names are shown in capitals, while folder names
  // keep their spelling and gain a slash.
  std::filesystem::create_directory(dir / "seasons");
  std::filesystem::create_directory(dir / "Archive");
  WriteFileBytes(dir / "zeta.lge", {});
  WriteFileBytes(dir / "ALPHA.LGE", {});
  WriteFileBytes(dir / "Mid.Lge", {});
  // This name differs from a league's in its extension alone, so it shows that the "*.LGE" pattern
  // is applied to the list.
  WriteFileBytes(dir / "ALPHA.PYR", {});
  WriteFileBytes(dir / "notes.txt", {});
  ScopedCurrentDir here(dir.path());
  std::vector<std::string> files, dirs;
  std::string name, title_row;
  // Everything is copied out while the dialog is open. After the Escape there is no form left to
  // read, so the expectations work on the copies.
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    files = Lines("Files");
    dirs = Lines("Dirs");
    name = NameBox();
    title_row = t.row_text(2);
    t.key(Key::Escape);
  }));
  RunProgramScripted(term);
  EXPECT_EQ(files, (std::vector<std::string>{"ALPHA.LGE", "MID.LGE", "ZETA.LGE"}));
  EXPECT_EQ(dirs, (std::vector<std::string>{"..", "Archive/", "seasons/"}));
  EXPECT_EQ(name, "*.LGE");
  EXPECT_NE(title_row.find("Quillmoor v1.1 - Select League File"), std::string::npos);
}

TEST_F(LeagueSelection, NameNotEndingInLgeIsRejectedAndTheDialogReopensInTheSameFolder) {
  // The dot in the folder's name matters: code that looked for the extension from the first dot of
  // the path would cut in the wrong place.
  std::filesystem::create_directory(dir / "games.v2");
  const auto games = dir / "games.v2";
  WriteLeague(games / "LEAGUE.LGE", games / "LEAGUE.PYR");
  const auto before = SnapshotTree(dir.path());
  ScopedCurrentDir here(dir.path());
  EnterInNameBox(term, "games.v2");  // into the folder
  // With "*.LGE" in force the player file would not be listed. "*.*" brings both files into view,
  // which the widened list confirms.
  EnterInNameBox(term, "*.*");       // widen the pattern
  std::vector<std::string> widened;
  std::string second_name;
  bool message_shown = false;
  int step = 0;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    switch (step++) {
      case 0:
        widened = Lines("Files");
        // The file exists, so the refusal comes from its ending and not from a failed search.
        EnterInNameBox(t, "league.pyr");
        break;
      case 1:
        message_shown = t.shows("Invalid League File");
        t.key(Key::Enter);
        break;
      default:
        // The box is read before Escape, and must hold the full path in capitals of the name just
        // refused.
        second_name = NameBox();
        t.key(Key::Escape);
    }
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  EXPECT_EQ(widened, (std::vector<std::string>{"LEAGUE.LGE", "LEAGUE.PYR"}));
  EXPECT_TRUE(message_shown);
  // The canonical path has its links resolved, in case the temporary folder is reached through
  // one. The whole path is then put in capitals, folders included, so "games.v2" becomes
  // "GAMES.V2".
  std::string expected = (std::filesystem::canonical(games) / "LEAGUE.PYR").string();
  // The cast to unsigned char is required: toupper is undefined for negative values, which a plain
  // char above 127 can have.
  for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(second_name, expected);
  EXPECT_EQ(SnapshotTree(dir.path()), before);
}

TEST_F(LeagueSelection, RejectedFullNameInCapitalsConfirmsTheLeagueWhenEnteredAgain) {
  // A folder in lower case: the capitalised full name must still find it.
  std::filesystem::create_directory(dir / "games.v2");
  // Both files are in lower case too, so each part below the temporary folder has to be matched
  // without regard to case.
  WriteLeague(dir / "games.v2" / "league1.lge", dir / "games.v2" / "league1.pyr");
  WriteFileBytes(dir / "games.v2" / "league1.txt", {});
  ScopedCurrentDir here(dir.path());
  // Folder and pattern in a single entry: the dialog moves into the folder and lists all of its
  // files.
  EnterInNameBox(term, "games.v2/*.*");
  EnterInNameBox(term, "LEAGUE1.TXT");
  term.key(Key::Enter);  // the message box
  bool in_editor = false;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    // One callback serves both stages. While the dialog is loaded the name is corrected, and once
    // it is gone the editor is checked and left with Alt+X.
    if (Dialog()) {
      // The name box holds ".../GAMES.V2/LEAGUE1.TXT": point it at the league.
      std::string full = NameBox();
      // Dropping four characters removes ".TXT", so ".../GAMES.V2/LEAGUE1.TXT" becomes
      // ".../GAMES.V2/LEAGUE1.LGE", still with the folders in capitals.
      EnterInNameBox(t, full.substr(0, full.size() - 4) + ".LGE");
      return;
    }
    in_editor = tk::Session::Current().Find("Players") != nullptr;
    t.alt('x');
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  EXPECT_TRUE(in_editor);
}

TEST_F(LeagueSelection, PlayerFileNameKeepsFolderAndBaseName) {
  // Just the extension of the last part may change; the dot in "GAMES.V2" must stay as it is. The
  // next case has no folder but the root, whose slash must be kept.
  EXPECT_EQ(PlayerFileName("/x/GAMES.V2/LEAGUE1.LGE"), "/x/GAMES.V2/LEAGUE1.PYR");
  EXPECT_EQ(PlayerFileName("/LEAGUE.LGE"), "/LEAGUE.PYR");
}

TEST_F(LeagueSelection, LowerCaseFilesOnDiskAreFoundByTheirCapitalNames) {
  std::filesystem::create_directory(dir / "GAMES.V2");
  WriteLeague(dir / "GAMES.V2" / "league1.lge", dir / "GAMES.V2" / "league1.pyr");
  const auto before = SnapshotTree(dir.path());
  ScopedCurrentDir here(dir.path() / "GAMES.V2");
  std::vector<std::string> files;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    if (Dialog()) {
      files = Lines("Files");
      // Two cells into the first row, which is on the name of the one file listed. The double
      // click selects and confirms in one step.
      t.double_click(kFileListCol + 2, kFirstFileRow);
      return;
    }
    EXPECT_NE(tk::Session::Current().Find("Players"), nullptr);
    // File number 2 is the player file. Its path must have the spelling on disk, "league1.pyr",
    // although the dialog showed capitals and the name was derived from them.
    EXPECT_EQ(tk::Session::Current().files().path(2), (dir / "GAMES.V2" / "league1.pyr").string());
    t.alt('x');
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  EXPECT_EQ(files, (std::vector<std::string>{"LEAGUE1.LGE"}));
  EXPECT_EQ(SnapshotTree(dir.path()), before);
}

TEST_F(LeagueSelection, PatternTypedIntoTheNameBoxFiltersTheList) {
  WriteFileBytes(dir / "A1.LGE", {});
  WriteFileBytes(dir / "B1.LGE", {});
  // A "?" stands for exactly one character, so "A22" is one too long for "a?". "B1" has the right
  // length but the wrong first letter.
  WriteFileBytes(dir / "A22.LGE", {});
  ScopedCurrentDir here(dir.path());
  EnterInNameBox(term, "a?.lge");
  std::vector<std::string> files;
  std::string name;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    files = Lines("Files");
    name = NameBox();
    t.key(Key::Escape);
  }));
  RunProgramScripted(term);
  EXPECT_EQ(files, (std::vector<std::string>{"A1.LGE"}));
  // The typed pattern comes back in capitals, as file names do.
  EXPECT_EQ(name, "A?.LGE");
}

TEST_F(LeagueSelection, FoldersAreEnteredByNameByPathByDoubleClickAndByEnter) {
  std::filesystem::create_directories(dir / "one" / "two");
  WriteFileBytes(dir / "one" / "two" / "DEEP.LGE", {});
  WriteFileBytes(dir / "one" / "MID.LGE", {});
  ScopedCurrentDir here(dir.path());
  std::vector<std::vector<std::string>> seen;
  int step = 0;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    // Recorded before each move, so an entry shows the result of the move before it. Four moves
    // therefore give five entries, the first being the empty starting folder.
    seen.push_back(Lines("Files"));
    switch (step++) {
      case 0: EnterInNameBox(t, (dir / "one" / "two").string()); break;   // absolute
      case 1: EnterInNameBox(t, ".."); break;                               // relative
      // Row 10 holds "..", so row 11 is the folder "two/".
      case 2: t.double_click(kDirListCol + 1, kFirstDirRow + 1); break;  // "two/"
      // The click fixes where the focus is. Two Tabs then reach the folder list, where Home
      // selects ".." and Enter opens it.
      case 3: t.click(20, 5).key(Key::Tab).key(Key::Tab).key(Key::Home).key(Key::Enter); break;  // ".." by keys
      default: t.key(Key::Escape);
    }
  }));
  RunProgramScripted(term);
  const std::vector<std::vector<std::string>> expected{{}, {"DEEP.LGE"}, {"MID.LGE"}, {"DEEP.LGE"}, {"MID.LGE"}};
  EXPECT_EQ(seen, expected);
}

TEST_F(LeagueSelection, UnknownNameIsAnsweredInTheDialogWhichStays) {
  WriteFileBytes(dir / "REAL.LGE", {});
  ScopedCurrentDir here(dir.path());
  EnterInNameBox(term, "ghost.lge");
  std::string status;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    status = Status();
    t.key(Key::Escape);
  }));
  RunProgramScripted(term);
  // The status line repeats the name as typed, in lower case. Reading it through Status() also
  // requires that the dialog is still open.
  EXPECT_NE(status.find("ghost.lge"), std::string::npos);
  EXPECT_GE(term.beeps(), 1);
}

TEST_F(LeagueSelection, SelectingAFileFillsTheNameBoxAndOkConfirms) {
  WriteLeague(dir / "ONE.LGE", dir / "ONE.PYR");
  // Sorts after "ONE.LGE", which keeps the league that loads in the first row, where the click
  // lands.
  WriteFileBytes(dir / "TWO.LGE", {});
  ScopedCurrentDir here(dir.path());
  term.click(kFileListCol + 1, kFirstFileRow);
  std::string name;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    if (Dialog()) {
      name = NameBox();
      // The single click has just filled the name box; it is OK that confirms the name. The next
      // call finds the dialog gone.
      t.click(kOkCol, kOkRow);
      return;
    }
    EXPECT_NE(tk::Session::Current().Find("Players"), nullptr);
    t.alt('x');
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  EXPECT_EQ(name, "ONE.LGE");
}

TEST_F(LeagueSelection, UnreadableFolderIsReportedInTheDialogWhichStaysUsable) {
  std::filesystem::create_directory(dir / "locked");
  WriteLeague(dir / "OPEN.LGE", dir / "OPEN.PYR");
  ScopedCurrentDir here(dir.path());
  testing_support::FaultyFiles os;
  std::string status;
  std::vector<std::string> files;
  int step = 0;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    switch (step++) {
      case 0:
        // The listing of "locked" is refused.
        os.FailNth(testing_support::OsCall::ListDirectory, 1, EACCES);
        // The refusal is armed during the run, after the dialog's opening listing has succeeded.
        // An injected EACCES also works when the tests run as root, whom file permissions would
        // not stop.
        EnterInNameBox(t, "locked");
        break;
      case 1:
        status = Status();
        // The list must still be that of the folder the dialog was in, not an empty one for
        // "locked". Opening a league from it then shows that the dialog works on.
        files = Lines("Files");
        EnterInNameBox(t, "OPEN.LGE");
        break;
      default:
        EXPECT_NE(tk::Session::Current().Find("Players"), nullptr);
        t.alt('x');
    }
  }));
  EXPECT_EQ(RunProgramScripted(term, os).status, 0);
  EXPECT_NE(status.find("Cannot read"), std::string::npos) << status;
  EXPECT_NE(status.find("locked"), std::string::npos) << status;
  EXPECT_EQ(files, (std::vector<std::string>{"OPEN.LGE"}));
}

TEST_F(LeagueSelection, FilesThatCannotBeOpenedAreNamedAndTheDialogComesBack) {
  WriteLeague(dir / "SHUT.LGE", dir / "SHUT.PYR");
  const auto before = SnapshotTree(dir.path());
  ScopedCurrentDir here(dir.path());
  // Each round has its own terminal and its own faulty files, so the opens are counted from one
  // again: 1 is the league, 2 the player file for writing, 3 the player file for reading.
  for (int nth : {1, 2}) {  // the league file's open, then the player file's
    tk::ScriptedTerminal t;
    DismissOpeningWindow(t);
    testing_support::FaultyFiles os;
    // A player file refused for writing is opened for reading: refuse both.
    os.FailNth(testing_support::OsCall::Open, nth, EACCES);
    if (nth == 2) os.FailNth(testing_support::OsCall::Open, 3, EACCES);
    // "ermission" matches the system's error text whether or not it starts with a capital.
    const Refusal refusal = ExpectRefusal(t, "SHUT.LGE", {nth == 1 ? "SHUT.LGE" : "SHUT.PYR", "ermission"}, os);
    EXPECT_TRUE(refusal.told) << nth;
    EXPECT_TRUE(refusal.dialog_again) << nth;
  }
  EXPECT_EQ(SnapshotTree(dir.path()), before);
}

TEST_F(LeagueSelection, NameTypedAtOnceReplacesThePatternShownInTheNameBox) {
  WriteLeague(dir / "FIRST.LGE", dir / "FIRST.PYR");
  ScopedCurrentDir here(dir.path());
  int step = 0;
  // No key clears the box first. The pattern is marked when the dialog opens, so the first letter
  // must replace it; otherwise "*.LGE" would remain part of the name.
  term.type("first.lge").key(Key::Enter);
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    if (step++ == 0) {
      EXPECT_NE(tk::Session::Current().Find("Players"), nullptr);
      t.alt('x');
    }
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  // A second call would mean that the program still wanted input after Alt+X.
  EXPECT_EQ(step, 1);
}

TEST_F(LeagueSelection, MovingTheCaretKeepsTheTextAndBackspaceClearsTheMarkedText) {
  ScopedCurrentDir here(dir.path());
  std::vector<std::string> names;
  int step = 0;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    names.push_back(NameBox());
    switch (step++) {
      // Home removes the mark without touching the text, so the "x" is inserted at the front and
      // gives "x*.LGE".
      case 0: t.key(Key::Home).type("x"); break;
      // Leaving the box and coming back marks its whole text again, so one Backspace empties it
      // instead of removing one character.
      case 1: t.key(Key::Tab).key(Key::BackTab).key(Key::Backspace); break;
      default: t.key(Key::Escape);
    }
  }));
  RunProgramScripted(term);
  EXPECT_EQ(names, (std::vector<std::string>{"*.LGE", "x*.LGE", ""}));
}

TEST_F(LeagueSelection, HiddenFoldersAreListedAfterTheOthers) {
  // In plain byte order a dot sorts before the letters and would put ".config" first. The expected
  // order shows that hidden folders are placed last on purpose, with ".." still at the top.
  for (const char* name : {".wine", "beta", ".config", "Alpha"}) std::filesystem::create_directory(dir / name);
  ScopedCurrentDir here(dir.path());
  std::vector<std::string> dirs;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    dirs = Lines("Dirs");
    t.key(Key::Escape);
  }));
  RunProgramScripted(term);
  EXPECT_EQ(dirs, (std::vector<std::string>{"..", "Alpha/", "beta/", ".config/", ".wine/"}));
}

// Links and entries of other kinds are listed as what they are: a link by its
// target, a broken link and a FIFO not at all. The same whether the listing
// tells each entry's kind or a stat has to (as behind the faulty files, whose
// listing gives names only).
TEST_F(LeagueSelection, EntriesAreListedByWhatTheyAreWhetherOrNotTheListingSays) {
  std::filesystem::create_directory(dir / "real");
  WriteFileBytes(dir / "REAL.LGE", {});
  std::filesystem::create_symlink(dir / "REAL.LGE", dir / "link.lge");
  std::filesystem::create_symlink(dir / "real", dir / "folderlink");
  std::filesystem::create_symlink(dir / "gone", dir / "BROKEN.LGE");
  // The name fits the "*.LGE" pattern, so it can be kept off the list by its kind alone. Without
  // the FIFO the test would prove nothing about it, hence the ASSERT.
  ASSERT_EQ(::mkfifo((dir / "PIPE.LGE").c_str(), 0600), 0);
  ScopedCurrentDir here(dir.path());
  testing_support::FaultyFiles names_only;
  // The cast gives both pointers the same type, which the braced list needs in order to be
  // deduced.
  for (tk::OsFiles* os : {&tk::SystemFiles(), static_cast<tk::OsFiles*>(&names_only)}) {
    tk::ScriptedTerminal t;
    DismissOpeningWindow(t);
    std::vector<std::string> files, dirs;
    t.on_script_end([&](tk::ScriptedTerminal& term) {
      files = Lines("Files");
      dirs = Lines("Dirs");
      term.key(Key::Escape);
    });
    RunProgramScripted(t, *os);
    EXPECT_EQ(files, (std::vector<std::string>{"LINK.LGE", "REAL.LGE"}));
    EXPECT_EQ(dirs, (std::vector<std::string>{"..", "folderlink/", "real/"}));
  }
}

TEST_F(LeagueSelection, FolderWithMoreFilesThanAListHoldsStaysUsable) {
  // Twenty more than 32767, the largest 16-bit signed value and so the highest count a list can
  // report.
  const int files = 32767 + 20;
  for (int i = 0; i < files; ++i) WriteFileBytes(dir / ("F" + std::to_string(i) + ".LGE"), {});
  ScopedCurrentDir here(dir.path());
  int16_t listed = 0;
  std::string status;
  int step = 0;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    switch (step++) {
      case 0:
        listed = Dialog()->get<tk::ListBox>("Files").ListCount();
        status = Status();
        // Tab moves from the name box to the files and End goes to the last entry. Down and
        // PageDown then try to pass it, where a 16-bit index has no room to grow.
        t.key(Key::Tab).key(Key::End).key(Key::Down).key(Key::PageDown);
        break;
      default: t.key(Key::Escape);
    }
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  EXPECT_EQ(listed, 32767);
  EXPECT_NE(status.find("too many"), std::string::npos) << status;
}

// A folder of more leagues than the list holds, in both cases (two names
// on disk, one in capitals) and with bytes that are text in no locale: the
// list shows the first of them exactly as sorting every name would.
TEST_F(LeagueSelection, ListOfALargeFolderIsTheStartOfTheWholeFolderSorted) {
  std::vector<std::string> capitals;
  for (int i = 0; i < 32767 + 3000; ++i) {
    // Numbers in no order, some names repeated in lower case, and odd bytes.
    const std::string stem = std::to_string((i * 7919) % 40000);
    // The first pair of bytes is not valid UTF-8, the second is a lower-case accented letter in
    // it. Both are expected back unchanged, since capitals apply to the ASCII letters alone.
    const std::string odd = i % 5 == 0 ? std::string("\xff\xc3") : i % 7 == 0 ? std::string("\xc3\xa9") : "";
    const std::string name = "f" + odd + stem + ".lge";
    WriteFileBytes(dir / name, {});
    // Folds to the same capitals as the file above, and is added to the expected list once: for i
    // = 3, "f23757.lge" and "F23757.LGE" share one entry.
    if (i % 3 == 0) WriteFileBytes(dir / ("F" + odd + stem + ".LGE"), {});
    // Player files do not fit the pattern and must not use up places in the list.
    if (i % 11 == 0) WriteFileBytes(dir / ("f" + odd + stem + ".pyr"), {});
    capitals.push_back("F" + odd + stem + ".LGE");
  }
  // std::string compares bytes as unsigned, so digits come first, then the names with 0xC3, then
  // those with 0xFF. There are 7154 of the last, so the cut from 35767 names to 32767 falls among
  // them.
  std::sort(capitals.begin(), capitals.end());
  capitals.erase(std::unique(capitals.begin(), capitals.end()), capitals.end());
  ASSERT_GT(capitals.size(), size_t{32767});
  capitals.resize(32767);
  ScopedCurrentDir here(dir.path());
  std::vector<std::string> files;
  std::string status;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    files = Lines("Files");
    status = Status();
    t.key(Key::Escape);
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  // Compared as a plain condition so that a failure prints this one sentence and not the names,
  // some of which are not valid text.
  EXPECT_TRUE(files == capitals) << "the list differs from the sorted folder";
  EXPECT_NE(status.find("too many"), std::string::npos) << status;
}

// Leagues that cannot be used: each is named in a message, the dialog comes
// back, and no file is created or changed.
struct RefusalCase {
  // Added to each failed expectation, to tell which case of the loop it came from.
  const char* what;
  std::function<void(const TempDir&)> make;  // writes the league's files
  std::vector<std::string> texts;            // the message shows all of them
};

// Does without the fixture, because each case needs a fresh folder and terminal.
TEST(LeagueRefusals, AreNamedAndTheDialogComesBackWithNothingWritten) {
  const std::vector<RefusalCase> cases{
      {"missing player file", [](const TempDir& d) { WriteFileBytes(d / "L.LGE", std::vector<uint8_t>(300, 'x')); },
       {"L.PYR"}},
      {"player file beyond 16-bit record numbers",
       [](const TempDir& d) {
         WriteFileBytes(d / "L.LGE", std::vector<uint8_t>(300, 'x'));
         // 32768 records of 51 bytes, one more than the highest 16-bit record number, 32767.
         WriteFileBytes(d / "L.PYR", std::vector<uint8_t>(32768 * 51, 1));
       },
       {"L.PYR", "32,767"}},
      {"player file that is the league file under another name",
       [](const TempDir& d) {
         // 1020 bytes is a whole number of records, so the length gives no reason to refuse the
         // file when it is opened as L.PYR through the link.
         WriteFileBytes(d / "L.LGE", std::vector<uint8_t>(51 * 20, 'x'));
         std::filesystem::create_symlink(d / "L.LGE", d / "L.PYR");
       },
       {"L.PYR", "another"}},
      {"league file beyond 2 GiB",
       [](const TempDir& d) {
         // One complete record, so that the league's size is the sole ground for refusal.
         WriteFileBytes(d / "L.PYR", std::vector<uint8_t>(51, 1));
         WriteFileBytes(d / "L.LGE", {});
         // 2147483658 bytes, ten past 2 GiB.
         std::filesystem::resize_file(d / "L.LGE", (uintmax_t{1} << 31) + 10);  // sparse: no disk used
       },
       {"L.LGE", "2 GiB"}},
      {"league file without a team record",
       [](const TempDir& d) {
         WriteFileBytes(d / "L.LGE", {'h', 'e', 'l', 'l', 'o'});
         // The player file is in order with three records, so the message has to be about the
         // league.
         WriteFileBytes(d / "L.PYR", PlayerFileBytes(std::vector<PlayerFields>(3)));
       },
       {"L.LGE", "holds no team", "not a league file."}},
  };
  // Names and sizes of a folder's files: no file created, none grown; the
  // bytes themselves are compared where the files are small.
  const auto listing = [](const TempDir& d) {
    std::vector<std::pair<std::string, uintmax_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(d.path()))
      files.emplace_back(entry.path().filename().string(), std::filesystem::file_size(entry.path()));
    // A directory iterator gives entries in no set order; without sorting, two listings of an
    // unchanged folder could differ.
    std::sort(files.begin(), files.end());
    return files;
  };
  for (const RefusalCase& c : cases) {
    TempDir dir;
    c.make(dir);
    const auto names_before = listing(dir);
    // False just for the league beyond 2 GiB, whose contents are left out of the comparison. Its
    // name and size are still checked through listing.
    const bool small = std::filesystem::file_size(dir / "L.LGE") < (uintmax_t{1} << 30);
    const auto bytes_before = small ? SnapshotTree(dir.path()) : testing_support::TreeSnapshot{};
    // Declared after dir and so destroyed before it, at the end of each round. The next case then
    // starts from the original current folder.
    ScopedCurrentDir here(dir.path());
    tk::ScriptedTerminal term;
    DismissOpeningWindow(term);
    const Refusal refusal = ExpectRefusal(term, "L.LGE", c.texts);
    EXPECT_TRUE(refusal.told) << c.what;
    EXPECT_TRUE(refusal.dialog_again) << c.what;
    EXPECT_EQ(listing(dir), names_before) << c.what;
    if (small) {
      EXPECT_EQ(SnapshotTree(dir.path()), bytes_before) << c.what;
    }
  }
}

}  // namespace
