// SPDX-License-Identifier: MIT
// The states that colours show are also flags on the screen's cells, which a
// terminal without colours shows as reverse video, underline, bold and dim:
// the focused control, the selected list line with and without the focus,
// marked text, a disabled control and a button held down by the mouse.
#include <gtest/gtest.h>

#include <array>

#include "support/scripted_run.h"
#include "toolkit/forms/session.h"

namespace {

using testing_support::RunScripted;
using tk::ControlKind;
using tk::Key;

constexpr std::array kControls{
    tk::ControlRow{ControlKind::ListBox, "List1", -1, 1, 1, 20, 6, 15, 1, "", 0, 0},
    tk::ControlRow{ControlKind::TextBox, "Text1", -1, 30, 1, 12, 3, 15, 1, "Kaz", 1, 0},
    tk::ControlRow{ControlKind::OptionButton, "Option1", 0, 30, 6, 12, 1, 0, 2, "Rookies", 2, tk::kSelected},
    tk::ControlRow{ControlKind::OptionButton, "Option1", 1, 30, 7, 15, 1, 0, 2, "Free Agents", 3, tk::kDisabled},
    tk::ControlRow{ControlKind::CommandButton, "Command1", -1, 30, 10, 12, 3, 0, 2, "&Save", 4, 0},
    tk::ControlRow{ControlKind::CommandButton, "Command2", -1, 45, 10, 12, 3, 0, 2, "&Quit", 5, tk::kDisabled},
    tk::ControlRow{ControlKind::MhCommand, "Custom1", -1, 30, 15, 15, 2, 15, 12, "&Heal", 6, 0},
};

const tk::FormLayout kProbe{"Probe", 0, 0, 80, 25, 0, 2, "Probe", tk::FrameStyle::Single, false, false, false,
                            kControls, {}, nullptr};

// The probe's client area starts at screen cell (1, 1).
constexpr int kListCol = 3, kFirstLine = 3, kListWidth = 18;
constexpr int kTextCol = 32, kTextRow = 3;
constexpr int kSaveCol = 36, kSaveRow = 12;
constexpr int kHealCol = 36, kHealRow = 16;

void ShowProbe() {
  tk::Form& form = tk::Session::Current().Load(kProbe);
  auto& list = form.get<tk::ListBox>("List1");
  for (const char* name : {"Alpha", "Bravo", "Charlie"}) list.AddItem(name);
  list.SetListIndex(1);
  auto& text = form.get<tk::TextBox>("Text1");
  text.on_got_focus = [&text] { text.SelectAll(); };
  tk::Session::Current().Show(form, true);
}

uint8_t Flags(const tk::ScriptedTerminal& t, int col, int row) { return t.screen().at(col, row).attr; }

// Every cell from col to col + width - 1 of the row has the flag (or none has it).
::testing::AssertionResult RowFlagged(const tk::ScriptedTerminal& t, int col, int row, int width, uint8_t flag,
                                      bool expected = true) {
  for (int i = 0; i < width; ++i)
    if (((Flags(t, col + i, row) & flag) != 0) != expected)
      return ::testing::AssertionFailure() << "cell " << col + i << ", " << row << " has flags "
                                           << int{Flags(t, col + i, row)};
  return ::testing::AssertionSuccess();
}

TEST(StateFlags, SelectedLineIsFocusedWithTheListAndSelectedWithoutIt) {
  tk::ScriptedTerminal term;
  int step = 0;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    if (step++ == 0) {
      // The list has the focus: its selected line shows it.
      EXPECT_TRUE(RowFlagged(t, kListCol, kFirstLine + 1, kListWidth, tk::kAttrFocus));
      EXPECT_TRUE(RowFlagged(t, kListCol, kFirstLine + 1, kListWidth, tk::kAttrSelected, false));
      EXPECT_TRUE(RowFlagged(t, kListCol, kFirstLine, kListWidth, tk::kAttrFocus | tk::kAttrSelected, false));
      EXPECT_TRUE(RowFlagged(t, kTextCol, kTextRow, 10, tk::kAttrFocus, false));
      t.key(Key::Tab);
      return;
    }
    // The text box has it now; the list's line is still told apart.
    EXPECT_TRUE(RowFlagged(t, kListCol, kFirstLine + 1, kListWidth, tk::kAttrSelected));
    EXPECT_TRUE(RowFlagged(t, kListCol, kFirstLine + 1, kListWidth, tk::kAttrFocus, false));
    EXPECT_TRUE(RowFlagged(t, kListCol, kFirstLine + 2, kListWidth, tk::kAttrFocus | tk::kAttrSelected, false));
    EXPECT_TRUE(RowFlagged(t, kTextCol - 1, kTextRow - 1, 12, tk::kAttrFocus));
    // Its text, marked on entry, is flagged as marked; the blanks after it are not.
    EXPECT_TRUE(RowFlagged(t, kTextCol, kTextRow, 3, tk::kAttrMarked));
    EXPECT_TRUE(RowFlagged(t, kTextCol + 3, kTextRow, 7, tk::kAttrMarked, false));
  });
  EXPECT_TRUE(RunScripted(term, ShowProbe).script_exhausted);
  EXPECT_EQ(step, 2);
}

TEST(StateFlags, DisabledControlsAreFlaggedDisabled) {
  tk::ScriptedTerminal term;
  EXPECT_TRUE(RunScripted(term, ShowProbe).script_exhausted);
  EXPECT_TRUE(RowFlagged(term, 31, 8, 15, tk::kAttrDisabled)) << "Option1(1)";
  EXPECT_TRUE(RowFlagged(term, 46, 12, 12, tk::kAttrDisabled)) << "Command2";
  EXPECT_TRUE(RowFlagged(term, 31, 7, 12, tk::kAttrDisabled, false)) << "Option1(0)";
  EXPECT_TRUE(RowFlagged(term, 31, 12, 12, tk::kAttrDisabled, false)) << "Command1";
}

// A button is flagged pressed while the mouse holds it down, and only then.
TEST(StateFlags, ButtonHeldDownIsFlaggedPressed) {
  struct Case {
    const char* name;
    int col;
    int row;
    int face_col;  // where the flagged face begins while pressed
    int face_row;
    int width;
  };
  for (const Case& c : {Case{"Command1", kSaveCol, kSaveRow, 31, 12, 12},
                        Case{"Custom1", kHealCol, kHealRow, 32, 17, 14}}) {
    tk::ScriptedTerminal term;
    int step = 0;
    term.press(c.col, c.row);
    term.on_script_end([&](tk::ScriptedTerminal& t) {
      if (step++ == 0) {
        EXPECT_TRUE(RowFlagged(t, c.face_col, c.face_row, c.width, tk::kAttrPressed)) << c.name;
        t.release(c.col, c.row);
        return;
      }
      for (int row = 0; row < tk::Screen::kRows; ++row)
        EXPECT_TRUE(RowFlagged(t, 0, row, tk::Screen::kCols, tk::kAttrPressed, false)) << c.name;
    });
    EXPECT_TRUE(RunScripted(term, ShowProbe).script_exhausted);
    EXPECT_EQ(step, 2) << c.name;
  }
}

}  // namespace
