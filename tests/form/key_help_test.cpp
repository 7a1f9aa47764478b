// SPDX-License-Identifier: MIT
// F1 shows the keys of the window in front, the editor's or the file
// dialog's, in a modal window that Esc, Enter, F1 or its OK button close;
// closing it leaves the window under it cell for cell as it was, and no
// key pressed while it is open reaches that window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/players.h"
#include "players_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "toolkit/forms/session.h"

namespace {

using namespace players_test;
using testing_support::PlayerFields;
using testing_support::RunProgramScripted;
using testing_support::ScopedCurrentDir;
using tk::Key;
using Step = std::function<void(tk::ScriptedTerminal&)>;

PlayerFields Rookie(const std::string& first, const std::string& last, bool injured = false) {
  PlayerFields p;
  p.years = 0;
  p.first = first;
  p.last = last;
  p.position = 0x0A0A;
  p.actual = {40, 45, 50, 55, 60, 65, 70, 75};
  p.potential = {50, 55, 60, 65, 70, 75, 80, 85};
  if (injured) p.injury = {2, 1};
  return p;
}

// The ways to close the help: Esc, Enter (its OK button has the focus), F1
// again, and a click on OK.
struct Closing {
  const char* name;
  Step close;
};
const Closing kClosings[] = {
    {"Esc", [](tk::ScriptedTerminal& t) { t.key(Key::Escape); }},
    {"Enter", [](tk::ScriptedTerminal& t) { t.key(Key::Enter); }},
    {"F1", [](tk::ScriptedTerminal& t) { t.key(Key::F1); }},
    {"a click on OK", [](tk::ScriptedTerminal& t) {
       const tk::Form& help = *tk::Session::Current().Find("KeyHelp");
       const tk::Control& ok = help.control("OK");
       t.click(help.client_col() + ok.bounds().left + 4, help.client_row() + ok.bounds().top + 1);
     }},
};

// The row of the last screen that shows text, or -1.
int RowShowing(const tk::ScriptedTerminal& t, const std::string& text) {
  for (int row = 0; row < tk::Screen::kRows; ++row)
    if (t.row_text(row).find(text) != std::string::npos) return row;
  return -1;
}

class KeyHelp : public ::testing::Test {
 protected:
  KeyHelp()
      : league(std::vector<PlayerFields>{Rookie("Al", "Abel", true), Rookie("Bo", "Brandt")}),
        here(league.dir.path()) {}

  // Runs the program with the steps called in turn whenever the script runs
  // out; after the last, it is ended.
  int Run(std::vector<Step> steps) {
    size_t next = 0;
    term.on_script_end(testing_support::Bounded([&](tk::ScriptedTerminal& t) {
      while (next < steps.size() && t.pending() == 0) steps[next++](t);
      if (t.pending() == 0) tk::Session::Current().End(0);
    }));
    const int status = RunProgramScripted(term).status;
    EXPECT_EQ(next, steps.size()) << "the program ended before every step ran";
    return status;
  }

  // The help window's cells: it is shown, fits the 23 rows every terminal
  // shows, and is drawn in the message box's colours.
  void ExpectHelpShown(const std::string& title) {
    const tk::Form* help = tk::Session::Current().Find("KeyHelp");
    ASSERT_NE(help, nullptr) << "F1 shows the keys";
    const tk::Rect& b = help->bounds();
    EXPECT_LE(b.top + b.height, tk::Screen::kMinRows);
    EXPECT_GE(b.left, 0);
    EXPECT_LE(b.left + b.width, tk::Screen::kCols);
    EXPECT_NE(term.row_text(b.top).find(" " + title + " "), std::string::npos) << term.row_text(b.top);
    const tk::Screen& screen = term.screen();
    for (int row = b.top; row < b.top + b.height; ++row)
      for (int col = b.left; col < b.left + b.width; ++col) ASSERT_EQ(screen.at(col, row).back, 7) << col << ", " << row;
    EXPECT_EQ(help->focused(), &help->control("OK"));
  }

  // The keys and what they do stand on one row, the keys in blue.
  void ExpectLine(const std::string& keys, const std::string& does) {
    const int row = RowShowing(term, keys);
    ASSERT_GE(row, 0) << keys;
    EXPECT_NE(term.row_text(row).find(does), std::string::npos) << term.row_text(row);
    const int col = static_cast<int>(term.row_text(row).find(keys));
    EXPECT_EQ(term.screen().at(col, row).fore, 1) << keys;
  }

  LeagueOnDisk league;
  ScopedCurrentDir here;
  tk::ScriptedTerminal term;
};

// F1 in the editor shows its keys: moving, the fields, saving, leaving, the
// search, Esc then a letter, the mouse; each way of closing brings back the
// editor cell for cell, the caret and the unsaved change included, and
// writes nothing.
TEST_F(KeyHelp, TheEditorsKeysCloseLeavingTheEditorAsItWas) {
  const std::vector<uint8_t> bytes = league.PlayerBytes();
  for (const Closing& closing : kClosings) {
    SCOPED_TRACE(closing.name);
    tk::Screen before;
    Run({[](tk::ScriptedTerminal& t) { testing_support::OpenLeague(t, "LEAGUE.LGE"); },
         // A changed first name, the caret in its box.
         [](tk::ScriptedTerminal& t) { t.key(Key::Tab).key(Key::Tab).type("Z"); },
         [&](tk::ScriptedTerminal& t) {
           before = t.screen();
           ASSERT_TRUE(t.shows("Quillmoor v1.0 *"));
           t.key(Key::F1);
         },
         [&](tk::ScriptedTerminal& t) {
           ExpectHelpShown("Keys of the editor");
           ExpectLine("Tab, Shift+Tab", "next / previous field");
           ExpectLine("letters, in the list", "find a player by last, then first name");
           ExpectLine("Alt+S or F2", "save the player");
           ExpectLine("Alt+X or F10", "leave; a changed player is asked about");
           ExpectLine("Esc, then S or X", "as Alt+S, Alt+X, where Alt types letters");
           ExpectLine("Alt+Down, Alt+Up, F4", "open / close the position list");
           ExpectLine("Enter, Esc, in it", "keep the new entry / put back the old one");
           ExpectLine("Enter, Space", "the focused button");
           ExpectLine("Left, Right, Delete, Backspace", "edit a box; Backspace also in the search");
           ExpectLine("Ctrl+Z, Ctrl+C", "stop until fg / leave, writing nothing");
           ExpectLine("mouse", "click, wheel; double-click reads afresh");
           ExpectLine("F1, Esc or Enter", "close this window");
           closing.close(t);
         },
         [&](tk::ScriptedTerminal& t) {
           EXPECT_EQ(tk::Session::Current().Find("KeyHelp"), nullptr);
           EXPECT_TRUE(t.screen() == before) << "the editor as it was, caret and all";
           EXPECT_EQ(t.screen().cursor_col(), before.cursor_col());
           EXPECT_EQ(t.screen().cursor_row(), before.cursor_row());
           EXPECT_EQ(Players().control("Text1", 1).Text(), "Z") << "the typed name kept";
         }});
    EXPECT_EQ(term.beeps(), 0);
    EXPECT_EQ(league.PlayerBytes(), bytes);
  }
}

// While the help is open the editor under it gets no key: Alt+S and F2 do
// not save, F10 and Alt+X do not leave, letters and Tab change nothing;
// Esc then closes it and the editor is as it was.
TEST_F(KeyHelp, KeysWhileTheHelpIsOpenDoNotReachTheEditor) {
  const std::vector<uint8_t> bytes = league.PlayerBytes();
  tk::Screen before;
  tk::Screen help_shown;
  Run({[](tk::ScriptedTerminal& t) { testing_support::OpenLeague(t, "LEAGUE.LGE"); },
       [](tk::ScriptedTerminal& t) { t.key(Key::Tab).type("Q"); },
       [&](tk::ScriptedTerminal& t) {
         before = t.screen();
         t.key(Key::F1);
       },
       [&](tk::ScriptedTerminal& t) {
         help_shown = t.screen();
         t.alt('s').key(Key::F2).key(Key::Tab).type("bx").key(Key::Down).key(Key::F10).alt('x');
       },
       [&](tk::ScriptedTerminal& t) {
         EXPECT_TRUE(t.screen() == help_shown) << "the help window as it was";
         t.key(Key::Escape);
       },
       [&](tk::ScriptedTerminal& t) { EXPECT_TRUE(t.screen() == before); }});
  EXPECT_EQ(league.PlayerBytes(), bytes);
}

// F1 with the position list open shows the keys over it; closing the help
// leaves the list open, and Esc then closes the list.
TEST_F(KeyHelp, ThePositionListStaysOpenUnderTheHelp) {
  tk::Screen open_list;
  Run({[](tk::ScriptedTerminal& t) { testing_support::OpenLeague(t, "LEAGUE.LGE"); },
       [](tk::ScriptedTerminal& t) { t.key(Key::Tab).key(Key::Tab).key(Key::Tab).key(Key::F4); },
       [&](tk::ScriptedTerminal& t) {
         open_list = t.screen();
         t.key(Key::F1);
       },
       [&](tk::ScriptedTerminal& t) {
         ExpectHelpShown("Keys of the editor");
         t.key(Key::Escape);
       },
       [&](tk::ScriptedTerminal& t) {
         EXPECT_TRUE(t.screen() == open_list) << "the list still open";
         EXPECT_TRUE(Players().get<tk::ComboBox>("Combo1").dropped_down());
       }});
}

// Shift+Tab from the list reaches the pool buttons, and Down there shows
// the other pool, as the help says.
TEST_F(KeyHelp, ShiftTabAndDownFromTheListSwitchThePool) {
  const std::vector<PlayerFields> players{Rookie("Al", "Abel"), PlayerFields{.years = 4, .first = "Cy", .last = "Fenn"}};
  LeagueOnDisk two_pools(players);
  ScopedCurrentDir in(two_pools.dir.path());
  Run({[](tk::ScriptedTerminal& t) { testing_support::OpenLeague(t, "LEAGUE.LGE"); },
       [](tk::ScriptedTerminal& t) {
         ASSERT_TRUE(t.shows("Al Abel"));
         t.key(Key::BackTab).key(Key::Down);
       },
       [](tk::ScriptedTerminal& t) {
         EXPECT_TRUE(t.shows("Cy Fenn"));
         EXPECT_FALSE(t.shows("Al Abel"));
       }});
}

// F1 in the file dialog shows the dialog's own keys; each way of closing
// brings the dialog back cell for cell, its name box still marked.
TEST_F(KeyHelp, TheFileDialogsKeysCloseLeavingTheDialogAsItWas) {
  for (const Closing& closing : kClosings) {
    SCOPED_TRACE(closing.name);
    tk::Screen before;
    Run({[](tk::ScriptedTerminal& t) { testing_support::DismissOpeningWindow(t); },
         [&](tk::ScriptedTerminal& t) {
           ASSERT_NE(tk::Session::Current().Find("FileOpen"), nullptr);
           before = t.screen();
           t.key(Key::F1);
         },
         [&](tk::ScriptedTerminal& t) {
           ExpectHelpShown("Keys of the file dialog");
           EXPECT_EQ(tk::Session::Current().Find("Players"), nullptr);
           ExpectLine("Tab, Shift+Tab", "next / previous part of the dialog");
           ExpectLine("a name, then Enter", "open that file, or enter that folder");
           ExpectLine("Enter, in a list", "open the file, enter the folder or drive");
           ExpectLine("Esc", "cancel: close the dialog, opening nothing");
           ExpectLine("mouse", "click a line to choose it, double-click to open");
           EXPECT_TRUE(t.shows("the wheel scrolls a list"));
           ExpectLine("Home, End", "first / last line, or start / end of the name");
           ExpectLine("Enter, Space", "the focused button");
           ExpectLine("F1, Esc or Enter", "close this window");
           closing.close(t);
         },
         [&](tk::ScriptedTerminal& t) {
           EXPECT_EQ(tk::Session::Current().Find("KeyHelp"), nullptr);
           EXPECT_TRUE(t.screen() == before) << "the dialog as it was";
           // The name box's text is still marked: a name typed replaces it.
           t.type("LEAGUE.LGE").key(Key::Enter);
         },
         [](tk::ScriptedTerminal& t) { EXPECT_TRUE(t.shows("Al Abel")) << "the typed name opened the league"; }});
    EXPECT_EQ(term.beeps(), 0);
  }
}

// What the dialog's help says of letters in a list holds: typed in the file
// list, they go to the next file that starts with them.
TEST_F(KeyHelp, LettersInTheFileListGoToTheFileStartingWithThem) {
  for (const char* name : {"ALPHA.LGE", "BRAVO.LGE", "BRONZE.LGE"})
    testing_support::WriteFileBytes(league.dir.path() / name, {});
  Run({[](tk::ScriptedTerminal& t) { testing_support::DismissOpeningWindow(t); },
       [](tk::ScriptedTerminal& t) {
         t.key(Key::Tab);
         for (const char* letter : {"b", "r", "o"}) t.after(100).type(letter);
       },
       [](tk::ScriptedTerminal&) {
         const tk::Form& dialog = *tk::Session::Current().Find("FileOpen");
         EXPECT_EQ(dialog.control("Files").Text(), "BRONZE.LGE");
         EXPECT_EQ(dialog.control("Name").Text(), "BRONZE.LGE") << "the chosen file goes to the name box";
       }});
}

}  // namespace
