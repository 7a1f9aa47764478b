// SPDX-License-Identifier: MIT
// The editor window as built: every control's kind, place, size, colours and
// caption, its initial states, its tab order, and a screen of a loaded player.
#include <gtest/gtest.h>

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
using testing_support::OpenLeague;
using testing_support::PlayerFields;
using testing_support::RunProgramScripted;
using testing_support::ScopedCurrentDir;
using tk::ControlKind;
using tk::Key;

// One expected control, matched to the program's layout by name and index together. Index is -1
// for a control outside any control array. Left and top count from the form's client area, so the
// cell on the screen is one further right and down: Text1(0) at 36, 0 has its corner at screen
// cell 37, 1.
struct Expected {
  ControlKind kind;
  const char* name;
  int16_t index;
  int left, top, width, height;
  int fore, back;  // -1: not checked
  const char* caption;
};

// Row order carries no meaning here, because the test looks each control up. What matters is that
// no name and index pair appears twice, since the size check relies on that to detect surplus
// controls.
const std::vector<Expected> kLayout{
    {ControlKind::TextBox, "Text1", 0, 36, 0, 21, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 0, 66, 0, 6, 3, 15, 1, ""},
    {ControlKind::Label, "Label1", -1, 8, 1, 8, 1, 15, 2, "Players"},
    {ControlKind::Label, "Label2", 0, 27, 1, 9, 1, 15, 2, "LastName"},
    {ControlKind::Label, "Label9", -1, 59, 1, 6, 1, 15, 1, "Yrs:"},
    {ControlKind::TextBox, "Text1", 1, 36, 2, 21, 3, 15, 1, ""},
    {ControlKind::Label, "Label2", 1, 27, 3, 9, 1, 15, 2, "FirstName"},
    {ControlKind::OptionButton, "Option1", 0, 4, 3, 12, 1, 0, 2, "Rookies"},
    {ControlKind::OptionButton, "Option1", 1, 4, 4, 15, 1, 0, 2, "Free Agents"},
    {ControlKind::ListBox, "List1", -1, 0, 5, 27, 18, 15, 1, ""},
    {ControlKind::MhCommand, "Custom1", -1, 48, 5, 21, 2, 15, 12, "Clear Injury"},
    {ControlKind::Label, "Label6", -1, 27, 6, 8, 1, 15, 2, "Position"},
    {ControlKind::ComboBox, "Combo1", -1, 36, 6, 6, 1, 15, 1, "Combo1"},
    {ControlKind::Label, "Label7", -1, 30, 7, 18, 1, 15, 9, "Actual Ratings"},
    {ControlKind::Label, "Label8", -1, 52, 7, 17, 1, 15, 9, "Potential Ratings"},
    {ControlKind::Label, "Label4", 1, 70, 10, 7, 2, 15, 9, "Total Actual"},
    {ControlKind::Label, "Label5", 0, 71, 12, 4, 1, 15, 1, "Label5"},
    {ControlKind::Label, "Label4", 0, 70, 14, 7, 2, 15, 9, "Total Potent"},
    {ControlKind::Label, "Label5", 1, 71, 16, 4, 1, 15, 1, "Label5"},
    {ControlKind::CommandButton, "Command1", -1, 51, 20, 13, 3, -1, 2, "&Save Player"},
    {ControlKind::CommandButton, "Command3", -1, 65, 20, 13, 3, -1, 2, "e&Xit"},
    {ControlKind::Label, "Label10", 0, 27, 9, 3, 1, 15, 2, "AC"},
    {ControlKind::Label, "Label10", 7, 27, 12, 3, 1, 15, 2, "AG"},
    {ControlKind::Label, "Label10", 6, 27, 15, 3, 1, 15, 2, "DI"},
    {ControlKind::Label, "Label10", 5, 27, 18, 3, 1, 15, 2, "EN"},
    {ControlKind::Label, "Label10", 4, 38, 9, 3, 1, 15, 2, "HA"},
    {ControlKind::Label, "Label10", 3, 38, 12, 3, 1, 15, 2, "IN"},
    {ControlKind::Label, "Label10", 2, 38, 15, 3, 1, 15, 2, "SP"},
    {ControlKind::Label, "Label10", 1, 38, 18, 3, 1, 15, 2, "ST"},
    {ControlKind::Label, "Label10", 8, 49, 9, 3, 1, 15, 2, "AC"},
    {ControlKind::Label, "Label10", 9, 49, 12, 3, 1, 15, 2, "AG"},
    {ControlKind::Label, "Label10", 10, 49, 15, 3, 1, 15, 2, "DI"},
    {ControlKind::Label, "Label10", 11, 49, 18, 3, 1, 15, 2, "EN"},
    {ControlKind::Label, "Label10", 12, 59, 9, 3, 1, 15, 2, "HA"},
    {ControlKind::Label, "Label10", 13, 59, 12, 3, 1, 15, 2, "IN"},
    {ControlKind::Label, "Label10", 14, 59, 15, 3, 1, 15, 2, "SP"},
    {ControlKind::Label, "Label10", 15, 59, 18, 3, 1, 15, 2, "ST"},
    {ControlKind::TextBox, "Text3", 1, 30, 8, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 2, 30, 11, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 3, 30, 14, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 4, 30, 17, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 5, 42, 8, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 6, 42, 11, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 7, 42, 14, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 8, 42, 17, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 9, 52, 8, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 10, 52, 11, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 11, 52, 14, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 12, 52, 17, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 13, 63, 8, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 14, 63, 11, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 15, 63, 14, 6, 3, 15, 1, ""},
    {ControlKind::TextBox, "Text3", 16, 63, 17, 6, 3, 15, 1, ""},
};

// Equal sizes plus a match for each distinct pair in kLayout leave no room for an extra or
// duplicated control, so adding one to the form needs a row in kLayout too.
TEST(PlayersLayout, TableHoldsEveryControlWithItsPlaceSizeColoursAndCaption) {
  const auto rows = PlayersLayout();
  ASSERT_EQ(rows.size(), kLayout.size());
  for (const Expected& e : kLayout) {
    // Points into rows, which stays alive for the whole test.
    const tk::ControlRow* found = nullptr;
    for (const auto& row : rows)
      if (std::string(row.name) == e.name && row.index == e.index) found = &row;
    // A fatal assertion, because the checks below dereference found. It builds its own label since
    // what is not set yet.
    ASSERT_NE(found, nullptr) << e.name << "(" << e.index << ")";
    const std::string what = std::string(e.name) + "(" + std::to_string(e.index) + ")";
    EXPECT_EQ(found->kind, e.kind) << what;
    EXPECT_EQ(found->left, e.left) << what;
    EXPECT_EQ(found->top, e.top) << what;
    EXPECT_EQ(found->width, e.width) << what;
    EXPECT_EQ(found->height, e.height) << what;
    // The two command buttons give -1 here, so their text colour is left open. The background
    // below is compared for every row and needs a real value.
    if (e.fore >= 0) {
      EXPECT_EQ(found->fore, e.fore) << what;
    }
    EXPECT_EQ(found->back, e.back) << what;
    // Compares the characters, not the pointers, so the ampersand that marks the access key has to
    // match as well.
    EXPECT_STREQ(found->caption, e.caption) << what;
  }
  EXPECT_STREQ(kPlayersForm.caption, "  Quillmoor v1.0");
  EXPECT_EQ(kPlayersForm.width, 80);
  EXPECT_EQ(kPlayersForm.height, 25);
  EXPECT_FALSE(kPlayersForm.control_box);
  EXPECT_FALSE(kPlayersForm.min_button);
  EXPECT_FALSE(kPlayersForm.max_button);
}

// GoogleTest builds a new fixture object for each test, so no keys or screens carry over in term
// from one test to the next.
class PlayersWindow : public ::testing::Test {
 protected:
  // The first potential rating, 150, is deliberately above the 100 that its box will show. The
  // actual ratings add up to 542. The potential ones add up to 673 as stored, but to 623 once the
  // 150 counts as 100.
  static PlayerFields Rookie(const std::string& first, const std::string& last) {
    PlayerFields p;
    p.years = 0;
    p.first = first;
    p.last = last;
    p.position = 0x0410;  // WR
    p.actual = {85, 70, 60, 55, 40, 77, 90, 65};
    p.potential = {150, 80, 70, 65, 50, 88, 95, 75};
    return p;
  }
  tk::ScriptedTerminal term;
};

// Each time the script runs out, the callback notes the focused control and presses Tab, so the
// list starts with the control focused at start-up and grows by one per key.
TEST_F(PlayersWindow, TabVisitsTheControlsInTabOrder) {
  LeagueOnDisk league({Rookie("Al", "Abel"), Rookie("Bo", "Baker")});
  // The league is opened by its bare file name, so the current folder has to be the league's.
  // Declared after league, this object is also destroyed before it.
  ScopedCurrentDir here(league.dir.path());
  OpenLeague(term, "LEAGUE.LGE");
  std::vector<std::string> visited;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    const tk::Control* c = Players().focused();
    // The index is appended only for members of a control array, giving "Text1(0)" but plain
    // "List1", the same spelling as in the expected list.
    visited.push_back(c->name() + (c->index() >= 0 ? "(" + std::to_string(c->index()) + ")" : ""));
    // The limit must equal the length of the expected list: 4 + 17 + 5 = 26 visits, hence 25 Tabs
    // and then Alt+X to leave. The last two visits show the order wrapping round to List1 and
    // Text1(0).
    if (visited.size() < 26) t.key(Key::Tab);
    else t.alt('x');
  }));
  // Has to run before the comparison, since visited is filled by the callback during the run.
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  std::vector<std::string> expected{"List1", "Text1(0)", "Text1(1)", "Combo1"};
  for (int i = 0; i <= 16; ++i) expected.push_back("Text3(" + std::to_string(i) + ")");
  // "Clear Injury" is hidden (no injured player), "Free Agents" is no tab stop.
  for (const char* name : {"Command1", "Command3", "Option1(0)", "List1", "Text1(0)"}) expected.emplace_back(name);
  EXPECT_EQ(visited, expected);
}

TEST_F(PlayersWindow, ShowsTheFirstRookieLoaded) {
  PlayerFields injured = Rookie("Bo", "Baker");
  // The injured player is the second one, not the selected one, so the button must stay hidden
  // even though the league contains an injury.
  injured.injury = {0, 3};
  LeagueOnDisk league({Rookie("Al", "Abel"), injured, Rookie("Cy", "Cole")});
  ScopedCurrentDir here(league.dir.path());
  OpenLeague(term, "LEAGUE.LGE");
  tk::Screen screen;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    // Keeps a copy of the screen from before Alt+X, so that the checks can run after the program
    // has ended.
    screen = t.screen();
    t.alt('x');
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  term.screens();
  // Reads width cells of one row as text. Trailing blanks are kept, so an expected string must be
  // padded to the full width, and the bytes are converted from code page 437.
  auto text = [&](int col, int row, int width) {
    std::string bytes;
    for (int i = 0; i < width; ++i) bytes += static_cast<char>(screen.at(col + i, row).ch);
    return tk::Cp437ToUtf8(bytes);
  };
  EXPECT_NE(text(0, 0, 80).find("  Quillmoor v1.0"), std::string::npos);
  // The list shows all three rookies, the first selected.
  EXPECT_EQ(text(kListTextCol, kFirstListRow, 25), "Al Abel            (WR)  ");
  // The list is 27 wide with its frame, which leaves 25 cells: 19 for the name, 4 for the position
  // and 2 blanks.
  EXPECT_EQ(text(kListTextCol, kFirstListRow + 1, 25), "Bo Baker           (WR)  ");
  EXPECT_EQ(text(kListTextCol, kFirstListRow + 2, 25), "Cy Cole            (WR)  ");
  EXPECT_EQ(screen.at(kListTextCol, kFirstListRow).back, 15) << "selected line inverted while the list has the focus";
  // The boxes: names, years with their leading blank, ratings, the clamped
  // potential AC, the totals and the position.
  EXPECT_EQ(text(38, 2, 19), "Abel               ");
  EXPECT_EQ(text(38, 4, 19), "Al                 ");
  // Text inside a framed box starts one cell in from its frame: 1 + 66 + 1 = column 68, row 2.
  EXPECT_EQ(text(RatingTextCol(0), RatingTextRow(0), 4), " 0  ");
  EXPECT_EQ(text(RatingTextCol(1), RatingTextRow(1), 4), " 85 ");
  EXPECT_EQ(text(RatingTextCol(8), RatingTextRow(8), 4), " 65 ");
  EXPECT_EQ(text(RatingTextCol(9), RatingTextRow(9), 4), "100 ");
  EXPECT_EQ(text(72, 13, 4), "542 ");
  // 623 shows that the total uses the clamped 100. The stored 150 would give 673. Label5 has no
  // frame, so its text is at its own place plus one: 71, 16 becomes 72, 17.
  EXPECT_EQ(text(72, 17, 4), "623 ");
  EXPECT_EQ(text(37, 7, 5), "WR   ");
  // Colours: boxes white on blue, labels on green, headings on light blue.
  EXPECT_EQ(screen.at(38, 2).fore, 15);
  EXPECT_EQ(screen.at(38, 2).back, 1);
  EXPECT_EQ(screen.at(28, 2).back, 2);   // "LastName"
  EXPECT_EQ(screen.at(31, 8).back, 9);   // "Actual Ratings"
  EXPECT_EQ(screen.at(60, 2).back, 1);   // "Yrs:" strip
  // The "Yrs:" label covers screen columns 60 to 65 and the years box starts at 67, so a label one
  // cell too wide would show here.
  EXPECT_EQ(screen.at(66, 2).back, 2);   // column 65 of the client area stays green
  EXPECT_EQ(text(60, 2, 4), "Yrs:");
  // No injury: no "Clear Injury" button.
  EXPECT_EQ(text(49, 6, 21).find("Clear Injury"), std::string::npos);
  // No edit control is red: the list has the focus.
  for (int row = 0; row < tk::Screen::kRows; ++row)
    for (int col = 0; col < tk::Screen::kCols; ++col) EXPECT_NE(screen.at(col, row).back, 4) << col << "," << row;
}

// Both boxes are 3 rows high, with tops at client rows 0 and 2, so they share client row 2, which
// is screen row 3. The corner expected there is the upper-left one (0xDA), not the lower-left one
// (0xC0), so the second box must be drawn over the first.
TEST_F(PlayersWindow, FrameRowsOfTheTwoNameBoxesMeetOnRowTwo) {
  LeagueOnDisk league({Rookie("Al", "Abel")});
  ScopedCurrentDir here(league.dir.path());
  OpenLeague(term, "LEAGUE.LGE");
  term.on_script_end(Bounded([](tk::ScriptedTerminal& t) {
    const tk::Screen& s = t.screen();
    EXPECT_EQ(s.at(37, 1).ch, 0xDA);  // Text1(0) top
    EXPECT_EQ(s.at(37, 3).ch, 0xDA);  // Text1(1) top over Text1(0) bottom
    EXPECT_EQ(s.at(37, 5).ch, 0xC0);  // Text1(1) bottom
    t.alt('x');
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
}

}  // namespace
