// SPDX-License-Identifier: MIT
// The keys of a message box, as people bring them from other terminal
// programs: arrows and Tab move between the buttons (the arrows stopping at
// either end), Enter and Space act on the focused one, a button's letter
// acts at once, with or without Alt, Esc is the last button; an Alt+letter
// that is no button's rings the bell and does nothing else. The question
// about a record changed on disk opens on No, so that Enter writes nothing.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "editor/players.h"
#include "players_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "toolkit/forms/session.h"

namespace {

using namespace players_test;
using testing_support::Bounded;
using testing_support::MessageBoxText;
using testing_support::OpenLeague;
using testing_support::RunProgramScripted;
using testing_support::RunScripted;
using testing_support::ScopedCurrentDir;
using tk::Key;

// Presses the keys named in a line: Enter, Esc, Tab, BackTab, Left, Right,
// Up, Down, Space, "alt-x" (Alt held), "esc-x" (Esc and the letter in one
// go, as a terminal sends Alt+x), or a letter typed alone.
void Press(tk::ScriptedTerminal& t, const std::string& keys) {
  std::istringstream words(keys);
  for (std::string word; words >> word;) {
    if (word == "Enter") t.key(Key::Enter);
    else if (word == "Esc") t.key(Key::Escape);
    else if (word == "Tab") t.key(Key::Tab);
    else if (word == "BackTab") t.key(Key::BackTab);
    else if (word == "Left") t.key(Key::Left);
    else if (word == "Right") t.key(Key::Right);
    else if (word == "Up") t.key(Key::Up);
    else if (word == "Down") t.key(Key::Down);
    else if (word == "Space") t.type(" ");
    else if (word.starts_with("alt-")) t.alt(word[4]);
    else if (word.starts_with("esc-")) t.escape_with(word[4]);
    else t.type(word);
  }
}

struct BoxCase {
  int16_t buttons;
  const char* keys;
  int16_t answer;
  int beeps = 0;
};

constexpr int16_t kYesNoCancel = tk::kMsgBoxYesNoCancel;
constexpr int16_t kYesNo = tk::kMsgBoxYesNo;
constexpr int16_t kNoFirst = tk::kMsgBoxYesNo + tk::kMsgBoxDefaultButton2;
constexpr int16_t kOk = tk::kMsgBoxOk;

const std::vector<BoxCase> kBoxCases{
    {kYesNoCancel, "Enter", tk::kAnswerYes},
    {kYesNoCancel, "Right Enter", tk::kAnswerNo},
    {kYesNoCancel, "Right Right Enter", tk::kAnswerCancel},
    {kYesNoCancel, "Right Right Right Right Enter", tk::kAnswerCancel},
    {kYesNoCancel, "Left Enter", tk::kAnswerYes},
    {kYesNoCancel, "Right Left Enter", tk::kAnswerYes},
    {kYesNoCancel, "Down Enter", tk::kAnswerNo},
    {kYesNoCancel, "Down Down Up Enter", tk::kAnswerNo},
    {kYesNoCancel, "Tab Enter", tk::kAnswerNo},
    {kYesNoCancel, "BackTab Enter", tk::kAnswerCancel},
    {kYesNoCancel, "Right Space", tk::kAnswerNo},
    {kYesNoCancel, "y", tk::kAnswerYes},
    {kYesNoCancel, "N", tk::kAnswerNo},
    {kYesNoCancel, "c", tk::kAnswerCancel},
    {kYesNoCancel, "Right y", tk::kAnswerYes},
    {kYesNoCancel, "alt-n", tk::kAnswerNo},
    {kYesNoCancel, "esc-c", tk::kAnswerCancel},
    {kYesNoCancel, "Esc", tk::kAnswerCancel},
    {kYesNoCancel, "Left Esc", tk::kAnswerCancel},
    {kYesNoCancel, "alt-q Right Enter", tk::kAnswerNo, 1},
    {kYesNoCancel, "esc-q esc-o Enter", tk::kAnswerYes, 2},
    {kYesNo, "Enter", tk::kAnswerYes},
    {kYesNo, "Right Enter", tk::kAnswerNo},
    {kYesNo, "Right Right Enter", tk::kAnswerNo},
    {kYesNo, "Esc", tk::kAnswerNo},
    {kYesNo, "esc-y", tk::kAnswerYes},
    {kNoFirst, "Enter", tk::kAnswerNo},
    {kNoFirst, "Space", tk::kAnswerNo},
    {kNoFirst, "Right Enter", tk::kAnswerNo},
    {kNoFirst, "Left Enter", tk::kAnswerYes},
    {kNoFirst, "Esc", tk::kAnswerNo},
    {kNoFirst, "y", tk::kAnswerYes},
    {kOk, "Enter", tk::kAnswerOk},
    {kOk, "Right Left Enter", tk::kAnswerOk},
    {kOk, "Esc", tk::kAnswerOk},
    {kOk, "o", tk::kAnswerOk},
    {kOk, "alt-O", tk::kAnswerOk},
    {kOk, "alt-y Enter", tk::kAnswerOk, 1},
};

TEST(QuestionKeys, EachKeyOfEachBoxGivesItsAnswer) {
  for (const BoxCase& c : kBoxCases) {
    const std::string what = "buttons " + std::to_string(c.buttons) + ", keys " + c.keys;
    tk::ScriptedTerminal t;
    Press(t, c.keys);
    int16_t answer = 0;
    const auto outcome =
        RunScripted(t, [&] { answer = tk::Session::Current().MsgBox("Proceed?", c.buttons, "Question"); });
    EXPECT_FALSE(outcome.script_exhausted) << what << ": the box stayed up";
    EXPECT_EQ(answer, c.answer) << what;
    EXPECT_EQ(t.beeps(), c.beeps) << what;
    EXPECT_EQ(t.pending(), 0u) << what << ": the box closed before its last key";
  }
}

// The focused button is drawn with a double frame: the one Enter would
// choose is the one the user sees.
TEST(QuestionKeys, TheFocusedButtonShowsWhichAnswerEnterGives) {
  const struct {
    int16_t buttons;
    const char* keys;
    const char* framed;  // the caption inside the double frame
  } cases[] = {{kYesNoCancel, "", "Yes"},       {kYesNoCancel, "Right", "No"}, {kYesNoCancel, "Right Right", "Cancel"},
               {kNoFirst, "", "No"},            {kNoFirst, "Left", "Yes"},     {kOk, "", "OK"}};
  for (const auto& c : cases) {
    tk::ScriptedTerminal t;
    Press(t, c.keys);
    std::string framed;
    t.on_script_end(Bounded([&framed](tk::ScriptedTerminal& s) {
      const tk::Screen& screen = s.screen();
      for (int row = 0; row < tk::Screen::kRows && framed.empty(); ++row)
        for (int col = 0; col < tk::Screen::kCols; ++col)
          if (screen.at(col, row).ch == 0xC9) {  // the double frame's top-left corner
            const std::string caption = s.text(col + 1, row + 1, 8);
            framed = caption.substr(caption.find_first_not_of(' '));
            framed = framed.substr(0, framed.find(' '));
            break;
          }
      s.key(Key::Escape);
    }));
    RunScripted(t, [&] { tk::Session::Current().MsgBox("Proceed?", c.buttons, "Question"); });
    EXPECT_EQ(framed, c.framed) << c.keys;
  }
}

// A click on a button answers with it, whichever button has the focus.
TEST(QuestionKeys, AClickOnAButtonAnswersWithIt) {
  for (const int16_t index : {0, 1, 2}) {
    tk::ScriptedTerminal t;
    t.on_script_end(Bounded([index](tk::ScriptedTerminal& s) {
      const tk::Form& box = *tk::Session::Current().Find("MsgBox");
      const tk::Control& button = box.control("Command1", index);
      s.click(box.client_col() + button.bounds().left + 3, box.client_row() + button.bounds().top + 1);
    }));
    int16_t answer = 0;
    RunScripted(t, [&] { answer = tk::Session::Current().MsgBox("Proceed?", kYesNoCancel, "Question"); });
    EXPECT_EQ(answer, (std::array<int16_t, 3>{tk::kAnswerYes, tk::kAnswerNo, tk::kAnswerCancel}[static_cast<size_t>(index)]))
        << "button " << index;
  }
}

// F1 in a question lists its keys, named by its own buttons; closing the
// list leaves the question as it was, its focus where it was.
TEST(QuestionKeys, F1ListsTheBoxsKeysAndLeavesItAsItWas) {
  tk::ScriptedTerminal t;
  t.key(Key::Right).key(Key::F1);
  std::string listed;
  int step = 0;
  t.on_script_end(Bounded([&](tk::ScriptedTerminal& s) {
    if (step++ == 0) {
      for (int row = 0; row < tk::Screen::kRows; ++row) listed += s.row_text(row) + "\n";
      s.key(Key::Escape).key(Key::Enter);
    }
  }));
  int16_t answer = 0;
  RunScripted(t, [&] { answer = tk::Session::Current().MsgBox("Proceed?", kYesNoCancel, "Question"); });
  for (const char* part : {"Keys of the question", "Left, Right, Up, Down", "Tab, Shift+Tab", "Enter, Space",
                           "Y, N, C", "Yes, No, Cancel, at once", "Esc", "answer Cancel"})
    EXPECT_NE(listed.find(part), std::string::npos) << part << " in:\n" << listed;
  EXPECT_EQ(answer, tk::kAnswerNo) << "Esc closed the list, and Enter chose the button focused before F1";
}

// The editor's questions with the file bytes after: the unsaved-changes
// question, and the one about a record another program changed on disk.
class EditorQuestions : public ::testing::Test {
 protected:
  void Open() {
    here.reset();
    league = std::make_unique<LeagueOnDisk>(std::vector<testing_support::PlayerFields>{
        Linebacker("Al", "Abel"), Linebacker("Bo", "Baker")});
    here = std::make_unique<ScopedCurrentDir>(league->dir.path());
    term = tk::ScriptedTerminal{};
    OpenLeague(term, "LEAGUE.LGE");
  }
  std::string LastNameOnDisk() const {
    const auto bytes = league->PlayerBytes();
    std::string name(bytes.begin() + 38, bytes.begin() + 51);
    return name.substr(0, name.find('\0'));
  }
  std::unique_ptr<LeagueOnDisk> league;
  std::unique_ptr<ScopedCurrentDir> here;
  tk::ScriptedTerminal term;
};

TEST_F(EditorQuestions, TheChangedOnDiskQuestionOpensOnNo) {
  const struct {
    const char* keys;
    bool written;
  } cases[] = {{"Enter", false},      {"Space", false}, {"Right Enter", false}, {"Esc", false},
               {"n", false},          {"esc-q Enter", false}, {"Left Enter", true}, {"y", true}, {"alt-y", true}};
  for (const auto& c : cases) {
    Open();
    std::string asked;
    std::vector<uint8_t> changed;
    int step = 0;
    term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
      switch (step++) {
        case 0: {
          auto bytes = league->PlayerBytes();
          bytes[0] = 0x77;  // another program changes a byte the editor never shows
          testing_support::WriteFileBytes(league->players, bytes);
          changed = bytes;
          t.click(40, 2).key(Key::End).type("zzz").key(Key::F2);
          break;
        }
        case 1:
          asked = MessageBoxText();
          Press(t, c.keys);
          break;
        default: testing_support::LeaveDroppingChanges(t);
      }
    }));
    EXPECT_EQ(RunProgramScripted(term).status, 0) << c.keys;
    EXPECT_NE(asked.find("changed on disk by another program"), std::string::npos) << c.keys << ": " << asked;
    if (c.written) {
      EXPECT_EQ(LastNameOnDisk(), "Abelzzz") << c.keys;
    } else {
      EXPECT_EQ(league->PlayerBytes(), changed) << c.keys << ": nothing is written";
    }
  }
}

// Right, Enter in "Save changes to ...?" is No: the change is dropped and
// nothing is written; the next player is loaded.
TEST_F(EditorQuestions, RightThenEnterInTheUnsavedChangesQuestionWritesNothing) {
  Open();
  const auto before = league->PlayerBytes();
  std::string asked, shown;
  int step = 0;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    switch (step++) {
      case 0: t.click(40, 2).key(Key::End).type("zzz").click(kListTextCol, kFirstListRow + 1); break;
      case 1:
        asked = MessageBoxText();
        t.key(Key::Right).key(Key::Enter);
        break;
      case 2: shown = Players().control("Text1", 0).Text(); [[fallthrough]];
      default: testing_support::LeaveDroppingChanges(t);
    }
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  EXPECT_EQ(asked, "Save changes to Al Abel?");
  EXPECT_EQ(shown, "Baker");
  EXPECT_EQ(league->PlayerBytes(), before);
}

}  // namespace
