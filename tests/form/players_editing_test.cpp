// SPDX-License-Identifier: MIT
// Editing in the editor window: the number boxes' digit filter and limit,
// focus colours, totals, the name and position boxes, saving, clearing an
// injury, leaving, and switching pools, with the file bytes checked after.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/players.h"
#include "players_fixture.h"
#include "support/faulty_files.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "toolkit/forms/session.h"

namespace {

using namespace players_test;
using testing_support::Bounded;
using testing_support::OpenLeague;
using testing_support::PlayerRecordBytes;
using testing_support::PlayerFields;
using testing_support::RunProgramScripted;
using testing_support::ScopedCurrentDir;
using tk::Key;


// Index 0 is the years box, 1 to 8 are the actual ratings and 9 to 16 the potential ones. The
// control is looked up anew at each call, so steps use it while the program runs.
tk::Control& Box(int16_t k) { return Players().control("Text3", k); }
// Index 0 is the total of the actual ratings, 1 that of the potential ones, as the text on the
// label.
std::string Total(int16_t i) { return Players().control("Label5", i).Caption(); }

// Moves the focus to number box k with the mouse.
void ClickBox(tk::ScriptedTerminal& t, int k) { t.click(RatingTextCol(k), RatingTextRow(k)); }

// A test calls Open to put its league on disk and script the opening, then Run with its steps, and
// reads the file bytes afterwards. The two table tests that need a fresh program for each case
// build their own terminal, league and folder in the loop and leave these members unused.
class Editor : public ::testing::Test {
 protected:
  // The league has to exist before its folder can become the current one, and the folder has to be
  // current because the league is opened by its bare name. The numbers in rostered count records
  // from 1: {1} puts the first player on a team, which keeps him out of the free agents.
  void Open(const std::vector<PlayerFields>& players, const std::vector<int16_t>& rostered = {}) {
    league = std::make_unique<LeagueOnDisk>(players, rostered);
    here = std::make_unique<ScopedCurrentDir>(league->dir.path());
    OpenLeague(term, "LEAGUE.LGE");
  }
  // Runs the program; steps are called in turn whenever the script runs out,
  // and the program is left with Alt+X after the last.
  int Run(std::vector<std::function<void(tk::ScriptedTerminal&)>> steps, tk::OsFiles& os = tk::SystemFiles()) {
    // The callback holds next and steps by reference, which works because the program runs to its
    // end inside this call.
    size_t next = 0;
    // A step that queues input ends the loop, so the next step sees the program after that input
    // was handled. A step that only looks at controls queues nothing, and the next one follows in
    // the same call.
    term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
      while (next < steps.size() && t.pending() == 0) steps[next++](t);
      // Asked again after the loop, since the last step may have queued input of its own: leaving
      // has to wait until that has been played, which brings another call with no steps left.
      if (t.pending() == 0) testing_support::LeaveDroppingChanges(t);
    }));
    const auto outcome = RunProgramScripted(term, os);
    // Many expectations rest on values set inside the steps or are made there. A program that
    // ended early would skip them, so the count is checked in every run.
    EXPECT_EQ(next, steps.size()) << "the program ended before every step ran";
    return outcome.status;
  }
  // Members are destroyed in reverse order, so here goes before league, whose folder it was made
  // from. Declaring them the other way round would remove the folder first.
  std::unique_ptr<LeagueOnDisk> league;
  std::unique_ptr<ScopedCurrentDir> here;
  tk::ScriptedTerminal term;
};

// ---- Field rules ----

struct KeyCase {
  // Put in with SetText and not through the keyboard, so it can hold what typing could not: the
  // blank in \" 100\" would be refused as a key.
  std::string start;  // the box's text before typing
  std::string typed;
  std::string expected;
  // One beep for each character refused. Typing 12345 into an empty box keeps four digits and
  // beeps once, and the five characters of \"a-. +\", the blank among them, beep five times.
  int beeps;
};

// The limit counts characters, not digits: \" 100\" is full with its leading blank, so a 7 typed
// after it is refused. A refused character does not stop the ones after it, as x9 typed after 12
// leaves 129. The euro sign is one character and so one beep, however many bytes it takes in the
// source.
TEST_F(Editor, DigitFilterTable) {
  const std::vector<KeyCase> cases{
      {"", "1234", "1234", 0},   {"", "12345", "1234", 1},  {"123", "4", "1234", 0},
      {"1234", "5", "1234", 1},  {" 100", "7", " 100", 1},  {"", "a-. +", "", 5},
      {"12", "x9", "129", 1},    {"", "€", "", 1},
  };
  for (const KeyCase& c : cases) {
    tk::ScriptedTerminal t;
    LeagueOnDisk l({Linebacker("Al", "Abel")});
    ScopedCurrentDir at(l.dir.path());
    OpenLeague(t, "LEAGUE.LGE");
    std::string text;
    int beeps_before = 0;
    int step = 0;
    t.on_script_end(Bounded([&](tk::ScriptedTerminal& s) {
      // The counter goes up in this test even when it fails, so it is 1 after the first call and
      // already 2 when the second call reaches the check below.
      if (step++ == 0) {
        Box(5).SetText(c.start);
        ClickBox(s, 5);
        s.key(Key::End);
        // The click and the keys are only queued here and played after the callback returns. The
        // beeps counted up to now belong to the opening, and taking them off leaves those of this
        // case.
        beeps_before = s.beeps();
        s.type(c.typed);
        return;
      }
      if (step == 2) {
        text = Box(5).Text();
        testing_support::LeaveDroppingChanges(s);
      }
    }));
    RunProgramScripted(t);
    EXPECT_EQ(text, c.expected) << "'" << c.start << "' + '" << c.typed << "'";
    EXPECT_EQ(t.beeps() - beeps_before, c.beeps) << "'" << c.start << "' + '" << c.typed << "'";
  }
}

// Two Backspaces take the digits of the loaded rating 55 and leave the blank in front of it, so a
// 9 typed then gives a blank and a 9. Editing keys have to get past the digit filter for this to
// work.
TEST_F(Editor, BackspaceAndDeleteWorkInNumberBoxes) {
  Open({Linebacker("Al", "Abel")});
  std::string text;
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) {
                   ClickBox(t, 3);
                   t.key(Key::End).key(Key::Backspace).key(Key::Backspace).type("9");
                 },
                 [&](tk::ScriptedTerminal&) { text = Box(3).Text(); }}),
            0);
  EXPECT_EQ(text, " 9");
}

// The text is set while another control has the focus, then the box is clicked, typed in and left
// with Tab. The limit and the total are both checked after that last move.
struct LeaveCase {
  std::string set;    // the box's text, set before it gets the focus
  std::string typed;  // then typed at its end
  std::string after;
  std::string total;  // of the actual group once the box is left
};

// The typing filter allows any four digits, so the limit of 100 has to be applied on leaving. 1
// followed by 01 reads 101 and becomes 100, giving 455 + 100 = 555. A number within the limit
// keeps its text: 0099 stays as typed and counts 99, giving 554. An empty box stays empty and
// counts nothing, giving 455. \" 255\" is cut to 100 though nothing was typed.
TEST_F(Editor, LeavingABoxClampsAboveOneHundredAndUpdatesTheTotal) {
  // Box 1 (AC) is the one edited; the others hold 50+55+60+65+70+75+80 = 455.
  const std::vector<LeaveCase> cases{
      {"", "150", "100", "555"},   {"", "100", "100", "555"},  {" 45", "", " 45", "500"},
      {"", "", "", "455"},         {"", "0099", "0099", "554"}, {"", "9999", "100", "555"},
      {" 100", "", " 100", "555"}, {"1", "01", "100", "555"},  {" 255", "", "100", "555"},
  };
  for (const LeaveCase& c : cases) {
    tk::ScriptedTerminal t;
    LeagueOnDisk l({Linebacker("Al", "Abel")});
    ScopedCurrentDir at(l.dir.path());
    OpenLeague(t, "LEAGUE.LGE");
    std::string text, total, total_while_focused, expected_while_focused;
    int step = 0;
    t.on_script_end(Bounded([&](tk::ScriptedTerminal& s) {
      switch (step++) {
        case 0:
          // Set before the click, so that the box already holds the text when it gets the focus,
          // as a loaded rating would.
          Box(1).SetText(c.set);
          ClickBox(s, 1);
          break;
        case 1:
          // Read after the focus has arrived and before a digit is typed. Case 2 reads the total
          // again with the digits in the box, and the two must be equal: a total worked out at
          // each key would differ.
          expected_while_focused = Total(0);
          s.key(Key::End).type(c.typed);
          break;
        case 2:
          total_while_focused = Total(0);
          s.key(Key::Tab);
          break;
        case 3:
          text = Box(1).Text();
          total = Total(0);
          testing_support::LeaveDroppingChanges(s);
      }
    }));
    RunProgramScripted(t);
    EXPECT_EQ(text, c.after) << c.set << "+" << c.typed;
    EXPECT_EQ(total, c.total) << c.set << "+" << c.typed;
    EXPECT_EQ(total_while_focused, expected_while_focused) << "totals change only when the focus leaves";
  }
}

// 250 is cut to 100 on leaving, as in a rating box. The total stays at 45 + 455 = 500, the eight
// actual ratings as loaded, so the years box is limited like the others but adds nothing to it.
TEST_F(Editor, YearsBoxFollowsTheSameLimitAndCountsWithTheActualGroup) {
  Open({Linebacker("Al", "Abel")});
  std::string years, total;
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) {
                   ClickBox(t, 0);
                   t.key(Key::End).key(Key::Backspace).key(Key::Backspace).type("250").key(Key::Tab);
                 },
                 [&](tk::ScriptedTerminal&) {
                   years = Box(0).Text();
                   total = Total(0);
                 }}),
            0);
  EXPECT_EQ(years, "100");
  EXPECT_EQ(total, "500");  // the actual ratings alone
}

TEST_F(Editor, FocusedEditControlIsRedAndOnlyThatOne) {
  Open({Linebacker("Al", "Abel")});
  // One entry for each call of record, holding the controls that were red at that moment. A list
  // for each moment, and not a single name, also catches a control that kept the colour after
  // losing the focus.
  std::vector<std::vector<std::string>> red_controls;
  auto record = [&](tk::ScriptedTerminal&) {
    std::vector<std::string> red;
    // Colour 4 is red. The name is followed directly by the index, so Text10 is Text1 with index
    // 0, Text312 is Text3 with index 12, and Combo1-1 is Combo1 with index -1.
    for (const auto& c : Players().controls())
      if (c->BackColor() == 4) red.push_back(c->name() + std::to_string(c->index()));
    red_controls.push_back(red);
  };
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) { t.key(Key::Tab); },
                 [&](tk::ScriptedTerminal& t) {
                   record(t);
                   t.key(Key::Tab).key(Key::Tab);
                 },
                 [&](tk::ScriptedTerminal& t) {
                   record(t);
                   ClickBox(t, 12);
                 },
                 [&](tk::ScriptedTerminal& t) {
                   record(t);
                   t.click(kListTextCol, kFirstListRow);
                 },
                 record}),
            0);
  // The first Tab reaches the last name box and two more reach the position box, then the mouse
  // goes to number box 12. With the focus on the player list no control is red, hence the empty
  // last entry.
  const std::vector<std::vector<std::string>> expected{{"Text10"}, {"Combo1-1"}, {"Text312"}, {}};
  EXPECT_EQ(red_controls, expected);
  // The screen can still be read after the run. Box 12 had the focus and lost it, so its cell must
  // be back on colour 1.
  EXPECT_EQ(term.screen().at(RatingTextCol(12), RatingTextRow(12)).back, 1);
}

// Three Tabs from the opening focus reach the position box. Letters and Backspace leave LB as it
// is, while the arrow keys move through the table: Down from LB gives S, and in the opened list
// two steps up from S pass LB and stop at DE.
TEST_F(Editor, PositionBoxIgnoresTypingAndChangesByItsList) {
  Open({Linebacker("Al", "Abel")});
  std::vector<std::string> texts;
  auto record = [&](tk::ScriptedTerminal&) { texts.push_back(Players().control("Combo1").Text()); };
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) { t.key(Key::Tab).key(Key::Tab).key(Key::Tab).type("QBx").key(Key::Backspace); },
                 [&](tk::ScriptedTerminal& t) {
                   record(t);
                   t.key(Key::Down);  // LB -> S
                 },
                 [&](tk::ScriptedTerminal& t) {
                   record(t);
                   t.key(Key::Down, true).key(Key::Up).key(Key::Up).key(Key::Enter);  // S -> DE
                 },
                 [&](tk::ScriptedTerminal& t) {
                   record(t);
                   t.click(42, 7);  // the arrow opens the list
                 },
                 [&](tk::ScriptedTerminal& t) {
                   EXPECT_TRUE(t.shows("QB"));
                   t.click(38, 9);  // first item: QB
                 },
                 record}),
            0);
  EXPECT_EQ(texts, (std::vector<std::string>{"LB", "S", "DE", "QB"}));
}

// The order matters beyond looks, because the arrow keys move by it. It also matches the high byte
// of the position codes used in these tests: 0x0410 is WR, item 4, 0x0511 is C, item 5, and 0x0D0D
// is K, item 13.
TEST_F(Editor, PositionListShowsTheFifteenPositionsInTableOrder) {
  Open({Linebacker("Al", "Abel")});
  std::vector<std::string> items;
  EXPECT_EQ(Run({[&](tk::ScriptedTerminal&) {
    auto& combo = Players().get<tk::ComboBox>("Combo1");
    for (int16_t i = 0; i < combo.ListCount(); ++i) items.push_back(combo.List(i));
  }}),
            0);
  EXPECT_EQ(items, (std::vector<std::string>{"QB", "HB", "FB", "TE", "WR", "C", "G", "T", "DT", "DE", "LB", "S", "CB",
                                             "K", "P"}));
}

// ---- List lines ----

struct LineCase {
  std::string first, last;
  int16_t position;
  std::string line;
};

// First and last name are joined by a blank, the position in brackets is laid over the text from
// column 19, and the line is filled to 30. It covers rather than cuts: the 27 characters of
// Christopherxx Abercrombiexx lose \"rom\" to \"(C)\" and \"biexx\" shows again after it. In
// Maximilian Featherstone the four characters of \"(QB)\" cover the whole rest. A code the table
// does not hold, such as 1, gives empty brackets.
TEST(PoolListLine, Table) {
  const std::vector<LineCase> cases{
      {"Al", "Abel", 0x0410, "Al Abel            (WR)       "},
      {"Maximilian", "Featherstone", 0x0000, "Maximilian Feathers(QB)       "},
      {"Bo", "Baker", 0x0511, "Bo Baker           (C)        "},
      {"Bo", "Baker", 1, "Bo Baker           ()         "},
      {"Christopherxx", "Abercrombiexx", 0x0511, "Christopherxx Aberc(C)biexx   "},
  };
  for (const LineCase& c : cases) {
    PlayerRec rec;
    PlayerFields fields;
    fields.first = c.first;
    fields.last = c.last;
    fields.position = c.position;
    rec.bytes = PlayerRecordBytes(fields);
    EXPECT_EQ(PoolListLine(rec), c.line) << c.first << " " << c.last;
    // The width is checked apart from the text, so a wrong expected line in the table cannot hide
    // a change of length.
    EXPECT_EQ(PoolListLine(rec).size(), 30u);
  }
}

TEST(PoolListLine, NameWithoutZeroByteShowsItsTrailingBlanks) {
  PlayerRec rec;
  PlayerFields fields;
  fields.position = 0x0D0D;  // K
  rec.bytes = PlayerRecordBytes(fields);
  // Two letters and eleven blanks fill the field, so there is no zero byte to end the name and the
  // blanks count as part of it. The line has 13 characters, the joining blank and Kay, 17 in all,
  // then two blanks up to the bracket at column 19.
  const std::string first = "Jo           ";  // 13 bytes, no zero byte
  std::copy(first.begin(), first.end(), rec.FirstName().begin());
  const std::string last = "Kay\0zzzzzzzzz";
  std::copy(last.begin(), last.end(), rec.LastName().begin());
  EXPECT_EQ(PoolListLine(rec), "Jo            Kay  (K)        ");
}

// ---- Save ----

std::vector<size_t> ChangedBytes(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  // Gives the offsets that differ, counted from the start of the file. A difference in length is
  // recorded as a failure, and the comparison stops at the shorter of the two so that it stays
  // inside both.
  std::vector<size_t> changed;
  EXPECT_EQ(before.size(), after.size());
  for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
    if (before[i] != after[i]) changed.push_back(i);
  return changed;
}

TEST_F(Editor, SaveWritesOnlyTheEditedFieldsOfThatRecord) {
  // Record 2 is the rookie shown second; records 1 and 3 are free agents.
  Open({Linebacker("Vet", "Eran", 4), Linebacker("Al", "Abel"), Linebacker("Old", "Timer", 9)});
  const auto before = league->PlayerBytes();
  const auto league_before = league->LeagueBytesOnDisk();
  std::string list_line;
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) {
                   // The list starts with the rookies, so its first line is record 2 of the file.
                   // Saving has to go by the record number and not by the place in the list, or it
                   // would write over record 1.
                   ClickBox(t, 2);  // AG 50 -> 99
                   t.key(Key::End).key(Key::Backspace).key(Key::Backspace).type("99");
                   t.click(40, 2).key(Key::End).key(Key::Backspace).type("ott");  // Abel -> Abeott
                   t.alt('s');
                 },
                 [&](tk::ScriptedTerminal&) { list_line = Players().get<tk::ListBox>("List1").List(0); }}),
            0);
  const auto after = league->PlayerBytes();
  // Records are 51 bytes long, so record 2 starts at offset 51 and its AG is byte 66 of the file.
  const size_t record2 = 51;
  // AG is actual rating 2 at offset 15; the last name at 38..50.
  std::vector<size_t> expected{record2 + 15, record2 + 41, record2 + 42, record2 + 43, record2 + 44};
  // The name bytes follow from Abel becoming Abeott. A, b and e at 38 to 40 stay, l at 41 becomes
  // o, the old zero at 42 becomes t, and two filler bytes at 43 and 44 become the second t and the
  // new zero. The filler after that must stay as it was.
  EXPECT_EQ(ChangedBytes(before, after), expected);
  EXPECT_EQ(after[record2 + 15], 99);
  EXPECT_EQ(std::string(after.begin() + record2 + 38, after.begin() + record2 + 45), std::string("Abeott\0", 7));
  EXPECT_EQ(list_line.substr(0, 9), "Al Abeott");
  EXPECT_EQ(league->LeagueBytesOnDisk(), league_before);
}

// The 18 letters are cut to the 13 the field holds, which leaves no room for a zero byte at the
// end. Al and the blanks typed with it are saved as Al, a zero and ten blanks. The boxes show the
// saved form at once, so what the user sees is what the file holds.
TEST_F(Editor, SavedNamesLoseTrailingBlanksAndAreCutAtThirteen) {
  Open({Linebacker("Al", "Abel")});
  std::string first, last;
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) {
                   t.click(40, 2).key(Key::End);
                   for (int i = 0; i < 4; ++i) t.key(Key::Backspace);
                   t.type("Wolfeschlegelstein");
                   t.click(40, 4).type("   ");
                   t.alt('s');
                 },
                 [&](tk::ScriptedTerminal&) {
                   first = Players().control("Text1", 1).Text();
                   last = Players().control("Text1", 0).Text();
                 }}),
            0);
  EXPECT_EQ(last, "Wolfeschlegel");
  EXPECT_EQ(first, "Al");
  const auto bytes = league->PlayerBytes();
  // The length is given because the text has a zero byte inside: without it the string would end
  // after Al and the comparison would fail.
  EXPECT_EQ(std::string(bytes.begin() + 25, bytes.begin() + 38), std::string("Al\0          ", 13));
  EXPECT_EQ(std::string(bytes.begin() + 38, bytes.begin() + 51), "Wolfeschlegel");
}

TEST_F(Editor, EmptyBoxSavesZeroAndAnUnknownPositionKeepsItsCode) {
  PlayerFields odd = Linebacker("Al", "Abel");
  // The table has no position for this code, so the box stays empty. Saving must not take the
  // empty box for a choice: the code goes back as loaded, low byte first, 0x02 at offset 23 and
  // 0x0F at 24.
  odd.position = 0x0F02;
  Open({odd});
  std::string combo;
  EXPECT_EQ(Run({[&](tk::ScriptedTerminal& t) {
    combo = Players().control("Combo1").Text();
    ClickBox(t, 16);
    // Three Backspaces remove the blank and both digits of 85, which leaves the box really empty.
    // It is saved as 0.
    t.key(Key::End).key(Key::Backspace).key(Key::Backspace).key(Key::Backspace);
    t.alt('s');
  }}),
            0);
  EXPECT_EQ(combo, "");
  const auto bytes = league->PlayerBytes();
  EXPECT_EQ(bytes[13], 0);  // potential ST
  EXPECT_EQ(bytes[23], 0x02);
  EXPECT_EQ(bytes[24], 0x0F);
}

TEST_F(Editor, ClearInjuryThenSaveZeroesTheInjuryBytesOnly) {
  PlayerFields hurt = Linebacker("Al", "Abel");
  // Both values are non-zero, so clearing them changes both bytes. A zero here would drop out of
  // the list of changed offsets and leave half of the clearing untested.
  hurt.injury = {2, 5};
  Open({hurt});
  const auto before = league->PlayerBytes();
  bool asked = false, hidden = false;
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) { t.click(kClearInjuryCol, kClearInjuryRow); },
                 [&](tk::ScriptedTerminal& t) {
                   asked = t.shows("Are You Sure You Want To Heal Player?") && t.shows("System Message");
                   t.alt('y');
                 },
                 [&](tk::ScriptedTerminal& t) {
                   // The injury display goes as soon as the question is answered with yes, before
                   // anything is saved. The file is written by the Alt+S that follows.
                   hidden = !Players().control("Custom1").Visible();
                   t.alt('s');
                 }}),
            0);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(ChangedBytes(before, league->PlayerBytes()), (std::vector<size_t>{2, 3}));
}

// First the question is answered with no and the injury stays on show. Then it is cleared, but Bo
// is chosen and saving declined, so the clearing is lost. Choosing Al again reads his record from
// the file, where the injury still stands, and the display comes back.
TEST_F(Editor, ClearInjuryThenAnotherPlayerOrNoChangesNothing) {
  PlayerFields hurt = Linebacker("Al", "Abel");
  hurt.injury = {1, 0};
  Open({hurt, Linebacker("Bo", "Baker"), Linebacker("Cy", "Cole")});
  const auto before = league->PlayerBytes();
  bool still_visible = false;
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) { t.click(kClearInjuryCol, kClearInjuryRow); },
                 [](tk::ScriptedTerminal& t) { t.alt('n'); },
                 [&](tk::ScriptedTerminal& t) {
                   still_visible = Players().control("Custom1").Visible();
                   t.click(kClearInjuryCol, kClearInjuryRow).alt('y');
                   t.click(kListTextCol, kFirstListRow + 1).alt('n');  // Bo: the cleared injury is dropped
                   t.click(kListTextCol, kFirstListRow);      // Al again: read from the file
                 },
                 [&](tk::ScriptedTerminal&) { EXPECT_TRUE(Players().control("Custom1").Visible()); }}),
            0);
  EXPECT_TRUE(still_visible);
  EXPECT_EQ(league->PlayerBytes(), before);
}

// The step leaves the program itself through the exit button, so the editor's question about
// unsaved edits is answered here and Run has nothing left to do.
TEST_F(Editor, ExitAfterEditsWritesNothing) {
  Open({Linebacker("Al", "Abel")});
  const auto before = league->PlayerBytes();
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) {
    ClickBox(t, 1);
    t.type("1");
    t.click(40, 2).type("zzz");
    t.click(kExitCol, kExitRow).alt('n');  // no, do not save them
  }}),
            0);
  EXPECT_EQ(league->PlayerBytes(), before);
}

TEST_F(Editor, DoubleClickReadsThePlayerAgainDiscardingEdits) {
  Open({Linebacker("Al", "Abel")});
  std::string last;
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) {
                   t.click(40, 2).type("zzz");
                   // Here yes drops the edits, while on leaving or choosing another player it is
                   // no that drops them. The wrong letter would keep zzz in the box.
                   t.double_click(kListTextCol, kFirstListRow).alt('y');  // yes, drop the edits
                 },
                 [&](tk::ScriptedTerminal&) { last = Players().control("Text1", 0).Text(); }}),
            0);
  EXPECT_EQ(last, "Abel");
}

TEST_F(Editor, ReadOnlyPlayerFileIsReportedAndNothingChanges) {
  testing_support::FaultyFiles os;
  // Opening for writing is refused by os and not by the file's own permissions, so the player
  // still loads and the refusal first shows when he is saved.
  os.RefuseWriteOpens(EACCES);
  Open({Linebacker("Al", "Abel")});
  const auto before = league->PlayerBytes();
  bool told = false;
  std::string kept;
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) {
                   t.click(40, 2).key(Key::End).type("zzz");
                   t.alt('s');
                 },
                 [&](tk::ScriptedTerminal& t) {
                   told = t.shows("read-only") || t.shows("read only");
                   t.key(Key::Enter);
                 },
                 [&](tk::ScriptedTerminal&) { kept = Players().control("Text1", 0).Text(); }},
                os),
            0);
  EXPECT_TRUE(told);
  // A refused save must not load the player again, or the user's typing would be lost with the
  // message. The edit stays in the box, to be saved once the cause is gone.
  EXPECT_EQ(kept, "Abelzzz");
  EXPECT_EQ(league->PlayerBytes(), before);
}

TEST_F(Editor, PlayerFileReplacedOnDiskIsNotWrittenAndTheEditsStay) {
  Open({Linebacker("Al", "Abel")});
  std::vector<uint8_t> replacement;
  bool told = false;
  std::string kept;
  EXPECT_EQ(Run({[&](tk::ScriptedTerminal& t) {
                   // Another program saves the player file as a new copy.
                   replacement = league->PlayerBytes();
                   replacement[40] = 'Q';
                   testing_support::WriteFileBytes(league->dir / "COPY.PYR", replacement);
                   // The rename puts a different file under the same name. A program that still
                   // had the old one open would write to a file no longer in the folder, so the
                   // save has to notice the exchange.
                   std::filesystem::rename(league->dir / "COPY.PYR", league->players);
                   t.click(40, 2).key(Key::End).type("zzz").alt('s');
                 },
                 [&](tk::ScriptedTerminal& t) {
                   told = t.shows("replaced");
                   t.key(Key::Enter);
                 },
                 [&](tk::ScriptedTerminal&) { kept = Players().control("Text1", 0).Text(); }}),
            0);
  EXPECT_TRUE(told);
  EXPECT_EQ(kept, "Abelzzz");
  // The third letter of the name, at offset 40, is Q in the new copy. Comparing with the copy
  // shows both that it was not written to and that the old content was not put back over it.
  EXPECT_EQ(league->PlayerBytes(), replacement);
}

TEST_F(Editor, AWriteFailingHalfWayPutsTheOldBytesBackAndKeepsTheEdits) {
  testing_support::FaultyFiles os;
  Open({Linebacker("Al", "Abel")});
  const auto before = league->PlayerBytes();
  std::string message, kept;
  EXPECT_EQ(Run({[&](tk::ScriptedTerminal& t) {
                   // The disk takes the first 16 bytes, then is full.
                   os.WriteOnly(16);
                   // The first write takes 16 of the record's 51 bytes and the second, for the
                   // other 35, fails. The file then holds a mix of new and old bytes until the old
                   // ones are put back, which is what the last check looks for. The fault is set
                   // up just before the save, when the league is already open.
                   os.FailNth(testing_support::OsCall::Pwrite, 2, ENOSPC);
                   t.click(40, 2).key(Key::End).type("zzz").alt('s');
                 },
                 [&](tk::ScriptedTerminal& t) {
                   message = testing_support::MessageBoxText();
                   t.key(Key::Enter);
                 },
                 [&](tk::ScriptedTerminal&) { kept = Players().control("Text1", 0).Text(); }},
                os),
            0);
  // The user has to learn which file it was, what the system said and that the file is as before,
  // so each part is looked for by itself and the wording between them may change.
  for (const char* part : {"LEAGUE.PYR", "No space left on device", "unchanged"})
    EXPECT_NE(message.find(part), std::string::npos) << part << " in:\n" << message;
  EXPECT_EQ(kept, "Abelzzz");
  EXPECT_EQ(league->PlayerBytes(), before);
}

// Another program changes record 1 on disk while the player is loaded.
void ChangeOnDisk(const LeagueOnDisk& league, size_t byte, uint8_t value) {
  // The file is written again under its own name with one byte changed, so the save meets a
  // changed record and not a replaced file, which gets a different message.
  auto bytes = league.PlayerBytes();
  bytes[byte] = value;
  testing_support::WriteFileBytes(league.players, bytes);
}

TEST_F(Editor, ARecordChangedOnDiskIsOverwrittenOnlyWhenTheUserSaysYes) {
  Open({Linebacker("Al", "Abel")});
  std::vector<uint8_t> changed;
  bool asked = false, asked_again = false;
  std::vector<uint8_t> after_no;
  std::string kept;
  EXPECT_EQ(Run({[&](tk::ScriptedTerminal& t) {
                   // The comparison has to cover the whole record: this byte has no box in the
                   // editor, yet saving the record as loaded would undo the other program's change
                   // to it.
                   ChangeOnDisk(*league, 0, 0x77);  // a misc byte the editor never shows
                   changed = league->PlayerBytes();
                   t.click(40, 2).key(Key::End).type("zzz").alt('s');
                 },
                 [&](tk::ScriptedTerminal& t) {
                   asked = testing_support::MessageBoxText().find("changed on disk by another program") != std::string::npos &&
                           t.shows("System Message");
                   t.key(Key::Escape);  // No
                 },
                 [&](tk::ScriptedTerminal& t) {
                   after_no = league->PlayerBytes();
                   kept = Players().control("Text1", 0).Text();
                   // After No the record on disk still differs from the one loaded, so a second
                   // save has to ask again. Taking No as having seen the change would let this
                   // save overwrite it without a word.
                   t.alt('s');
                 },
                 [&](tk::ScriptedTerminal& t) {
                   asked_again = testing_support::MessageBoxText().find("changed on disk by another program") != std::string::npos;
                   t.alt('y');
                 }}),
            0);
  EXPECT_TRUE(asked);
  EXPECT_EQ(after_no, changed) << "No writes nothing";
  EXPECT_EQ(kept, "Abelzzz");
  EXPECT_TRUE(asked_again);
  const auto bytes = league->PlayerBytes();
  EXPECT_EQ(std::string(bytes.begin() + 38, bytes.begin() + 46), std::string("Abelzzz\0", 8));
  // Yes writes the whole record and not just the edited name, so byte 0 goes from 0x77 back to the
  // 0x11 it had when the player was loaded.
  EXPECT_EQ(bytes[0], 0x11) << "Yes saves the record as loaded and edited";
}

TEST_F(Editor, AnUnchangedRecordIsSavedWithOneWriteAndOneFlushAndNoQuestion) {
  testing_support::FaultyFiles os;
  Open({Linebacker("Al", "Abel")});
  int writes = -1, flushes = -1;
  bool message_shown = true;
  EXPECT_EQ(Run({[&](tk::ScriptedTerminal& t) {
                   t.click(40, 2).key(Key::End).type("zzz");
                   // Counted before Alt+S is queued, and taken off in the next step, so the calls
                   // made while opening the league are left out and the differences are those of
                   // the save alone.
                   writes = os.Count(testing_support::OsCall::Pwrite);
                   flushes = os.Count(testing_support::OsCall::Fdatasync);
                   t.alt('s');
                 },
                 [&](tk::ScriptedTerminal&) {
                   message_shown = tk::Session::Current().Find("MsgBox") != nullptr;
                   writes = os.Count(testing_support::OsCall::Pwrite) - writes;
                   flushes = os.Count(testing_support::OsCall::Fdatasync) - flushes;
                 }},
                os),
            0);
  EXPECT_FALSE(message_shown);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(flushes, 1);
  // The bytes returned by PlayerBytes live until the end of the whole expression, so the span into
  // them holds while the name is decoded. Kept in a variable of its own, the span would outlive
  // them.
  EXPECT_EQ(DecodeName(std::span<const uint8_t, 13>(league->PlayerBytes().data() + 38, 13)), "Abelzzz");
}

TEST_F(Editor, ARecordNoLongerInTheFileIsNotWritten) {
  Open({Linebacker("Al", "Abel"), Linebacker("Bo", "Baker")});
  std::string message, kept;
  EXPECT_EQ(Run({[&](tk::ScriptedTerminal& t) {
                   t.click(kListTextCol, kFirstListRow + 1);  // Bo, record 2
                 },
                 [&](tk::ScriptedTerminal& t) {
                   // Another program cuts the file to record 1.
                   auto bytes = league->PlayerBytes();
                   // 51 bytes are record 1 alone, so record 2 would start exactly at the end of
                   // the file.
                   bytes.resize(51);
                   testing_support::WriteFileBytes(league->players, bytes);
                   t.click(40, 2).key(Key::End).type("zzz").alt('s');
                 },
                 [&](tk::ScriptedTerminal& t) {
                   message = testing_support::MessageBoxText();
                   t.key(Key::Enter);
                 },
                 [&](tk::ScriptedTerminal&) { kept = Players().control("Text1", 0).Text(); }}),
            0);
  EXPECT_NE(message.find("no longer in"), std::string::npos) << message;
  // Writing record 2 at its old place would have made the file 102 bytes long again, so the size
  // alone shows that nothing was written.
  EXPECT_EQ(league->PlayerBytes().size(), 51u);
  EXPECT_EQ(kept, "Bakerzzz");
}

// ---- Pools ----

TEST_F(Editor, SwitchingPoolsReloadsFromTheFileSoASavedNameShows) {
  // Record 1 rostered veteran, 2 rookie, 3 and 4 free agents.
  Open({Linebacker("Ros", "Tered", 5), Linebacker("Al", "Abel"), Linebacker("Fay", "Free", 2), Linebacker("Gus", "Gone", 3)}, {1});
  std::vector<std::string> first_lines;
  auto first_line = [&](tk::ScriptedTerminal&) {
    // Cut to 12 characters, enough for the names with the blanks after them, so the entries stay
    // clear of the position.
    first_lines.push_back(Players().get<tk::ListBox>("List1").List(0).substr(0, 12));
  };
  EXPECT_EQ(Run({first_line,
                 [](tk::ScriptedTerminal& t) { t.click(kFreeAgentsCol, kFreeAgentsRow); },
                 [&](tk::ScriptedTerminal& t) {
                   first_line(t);
                   EXPECT_EQ(Players().get<tk::ListBox>("List1").ListCount(), 2);
                   // The save comes before the switch, so no question about edits gets in the way
                   // of the clicks. Going to the rookies and back fills the list again, and Freex
                   // can then come from the file.
                   t.click(40, 2).key(Key::End).type("x").alt('s');
                   t.click(kRookiesCol, kRookiesRow);
                   t.click(kFreeAgentsCol, kFreeAgentsRow);
                 },
                 first_line}),
            0);
  EXPECT_EQ(first_lines, (std::vector<std::string>{"Al Abel     ", "Fay Free    ", "Fay Freex   "}));
}

// The lines a rebuild keeps are those whose names and position are as they
// were; another program's change to those bytes shows after a switch and
// after a save, and a change elsewhere in a record leaves its line alone.
TEST_F(Editor, PoolLinesFollowTheFileAfterSwitchesAndSaves) {
  Open({Linebacker("Al", "Abel"), Linebacker("Bo", "Baker"), Linebacker("Fay", "Free", 2)});
  const auto set_on_disk = [this](int record, size_t offset, std::string_view bytes) {
    auto file = league->PlayerBytes();
    // Records count from 1, so record 2 and offset 38 give byte 51 + 38 = 89. The bytes are laid
    // over what is there and the file keeps its length.
    std::copy(bytes.begin(), bytes.end(), file.begin() + (record - 1) * 51 + static_cast<std::ptrdiff_t>(offset));
    testing_support::WriteFileBytes(league->players, file);
  };
  std::vector<std::vector<std::string>> seen;
  const auto lines = [&](tk::ScriptedTerminal&) {
    const tk::ListBox& list = Players().get<tk::ListBox>("List1");
    std::vector<std::string> now;
    for (int16_t i = 0; i < list.ListCount(); ++i) now.push_back(list.List(i));
    seen.push_back(now);
  };
  EXPECT_EQ(Run({lines,
                 [&](tk::ScriptedTerminal& t) {
                   // Lengths are given where a zero byte is part of the text. Bond and its zero
                   // cover the five letters of Baker, while Gil needs none because it is as long
                   // as Fay and the old zero stays behind it.
                   set_on_disk(2, 38, std::string("Bond\0", 5));      // last name
                   set_on_disk(1, 23, std::string("\0\0", 2));        // QB
                   set_on_disk(1, 7, "\x09");                          // a rating, not on the line
                   set_on_disk(3, 25, "Gil");                          // first name, other pool
                   t.click(kFreeAgentsCol, kFreeAgentsRow);
                 },
                 lines, [](tk::ScriptedTerminal& t) { t.click(kRookiesCol, kRookiesRow); }, lines,
                 [&](tk::ScriptedTerminal& t) {
                   // Record 2 changes on disk just before record 1 is saved, and the list must
                   // show both afterwards. The earlier changes to record 1 were read when the
                   // switch back loaded it, so this save finds it as loaded and asks nothing.
                   set_on_disk(2, 25, std::string("Ed\0", 3));
                   t.click(40, 2).key(Key::End).type("x").alt('s');
                 },
                 lines}),
            0);
  const std::vector<std::vector<std::string>> expected{
      {"Al Abel            (LB)       ", "Bo Baker           (LB)       "},
      {"Gil Free           (LB)       "},
      {"Al Abel            (QB)       ", "Bo Bond            (LB)       "},
      {"Al Abelx           (QB)       ", "Ed Bond            (LB)       "},
  };
  EXPECT_EQ(seen, expected);
}

// A line below the list's last row is made only when it is first looked
// at, but from the bytes the fill read: another program's change to its
// record before then shows only after the next fill, as for a line on show.
TEST_F(Editor, ALineNotYetShownShowsTheFileAsTheListWasFilled) {
  std::vector<PlayerFields> players;
  for (int i = 0; i < 20; ++i) players.push_back(Linebacker("R" + std::to_string(i), "Abel"));
  // One free agent is needed so that the other pool can be chosen at all: switching there and back
  // is what fills the rookie list again.
  players.push_back(Linebacker("Fay", "Free", 2));
  Open(players);
  const auto rename_last_rookie = [this] {
    auto file = league->PlayerBytes();
    const std::string name("Bond\0", 5);
    // The last rookie is record 20, which starts at 19 * 51 = 969, and his last name lies 38 bytes
    // further. Bond and its zero cover Abel and its zero exactly.
    std::copy(name.begin(), name.end(), file.begin() + 19 * 51 + 38);
    testing_support::WriteFileBytes(league->players, file);
  };
  std::vector<std::string> seen;
  const auto last_line = [&](tk::ScriptedTerminal&) {
    seen.push_back(Players().get<tk::ListBox>("List1").List(19).substr(0, 10));
  };
  EXPECT_EQ(Run({[&](tk::ScriptedTerminal& t) {
                   rename_last_rookie();
                   last_line(t);
                   t.click(kListTextCol, kFirstListRow).key(Key::End);
                 },
                 [&](tk::ScriptedTerminal& t) {
                   // End brings the last line into the bottom row, 15 below the first. This reads
                   // the screen rather than the list, so both ways of reaching the line have to
                   // agree on Abel.
                   seen.push_back(t.text(kListTextCol, kFirstListRow + 15, 10));  // the last row
                   t.click(kFreeAgentsCol, kFreeAgentsRow);
                   t.click(kRookiesCol, kRookiesRow);
                 },
                 last_line}),
            0);
  EXPECT_EQ(seen, (std::vector<std::string>{"R19 Abel  ", "R19 Abel  ", "R19 Bond  "}));
}

// A record of zero bytes has zero years: a rookie, whose line is made as
// any other's (no names, and position code 0), on the list and on screen.
TEST_F(Editor, ARecordOfZeroBytesIsARookieWithALineLikeAnyOther) {
  Open({Linebacker("Al", "Abel"), Linebacker("Zed", "Zero"), Linebacker("Bo", "Baker")});
  auto bytes = league->PlayerBytes();
  // Record 2 is blanked after Open and before Run, which is early enough because Open only scripts
  // the opening. It lies between two ordinary rookies, so a fill that stopped at it or skipped it
  // would lose a line.
  std::fill_n(bytes.begin() + kPlayerRecordLength, kPlayerRecordLength, uint8_t{0});
  testing_support::WriteFileBytes(league->players, bytes);
  std::vector<std::string> lines, rows;
  EXPECT_EQ(Run({[&](tk::ScriptedTerminal& t) {
              const tk::ListBox& list = Players().get<tk::ListBox>("List1");
              for (int16_t i = 0; i < list.ListCount(); ++i) lines.push_back(list.List(i));
              for (int row = kFirstListRow; row < kFirstListRow + 3; ++row) {
                std::string text;
                // The rows are compared over 25 columns, which cover the names, the bracket at
                // column 19 and two blanks, while the lines of the list are compared over all 30.
                for (int col = kListTextCol; col < kListTextCol + 25; ++col)
                  text += static_cast<char>(t.screen().at(col, row).ch);
                rows.push_back(text);
              }
            }}),
            0);
  EXPECT_EQ(lines, (std::vector<std::string>{"Al Abel            (LB)       ", "                   (QB)       ",
                                             "Bo Baker           (LB)       "}));
  EXPECT_EQ(rows, (std::vector<std::string>{"Al Abel            (LB)  ", "                   (QB)  ",
                                            "Bo Baker           (LB)  "}));
  EXPECT_EQ(league->PlayerBytes(), bytes);
}

TEST_F(Editor, FreeAgentsOptionIsDisabledWithoutFreeAgents) {
  Open({Linebacker("Al", "Abel"), Linebacker("Ros", "Tered", 5)}, {2});
  // Starts as the opposite of what is expected, so the check fails if the step that reads it does
  // not run.
  bool enabled = true;
  int lines = 0;
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) { t.click(kFreeAgentsCol, kFreeAgentsRow); },
                 [&](tk::ScriptedTerminal&) {
                   enabled = Players().control("Option1", 1).Enabled();
                   lines = Players().get<tk::ListBox>("List1").ListCount();
                 }}),
            0);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(lines, 1);
  // The cell lies in the option's text, four columns in, where colour 8 marks it as disabled. The
  // click on it must also have left the rookie list with its one line.
  EXPECT_EQ(term.screen().at(kFreeAgentsCol + 4, kFreeAgentsRow).fore, 8);
}

TEST_F(Editor, EmptyRookiePoolLeavesTheBoxesEmptyAndNothingToSave) {
  // Neither player has zero years, and with Tom on a team Fay is a free agent, so the pool the
  // editor opens with has no one to load.
  Open({Linebacker("Fay", "Free", 2), Linebacker("Tom", "Team", 4)}, {2});
  const auto before = league->PlayerBytes();
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) {
    EXPECT_EQ(Players().get<tk::ListBox>("List1").ListCount(), 0);
    EXPECT_EQ(Players().control("Text1", 0).Text(), "");
    EXPECT_EQ(Box(1).Text(), "");
    EXPECT_EQ(Total(0), "0");
    EXPECT_EQ(Total(1), "0");
    EXPECT_EQ(Players().control("Combo1").Text(), "Combo1");
    EXPECT_EQ(t.text(37, 7, 6), "Combo1") << "the placeholder shown whole";
    EXPECT_FALSE(Players().control("Command1").Visible());
    // With no player loaded the button is hidden, and its access key must do nothing either: there
    // is no record to write the empty boxes to.
    t.alt('s');
  }}),
            0);
  EXPECT_EQ(league->PlayerBytes(), before);
}

TEST_F(Editor, SaveShowsAgainOncePlayerIsLoadedFromTheOtherPool) {
  // The editor opens on the empty rookie pool with the button hidden. Choosing the free agents
  // loads Fay, and with a player to save the button has to come back.
  Open({Linebacker("Fay", "Free", 2), Linebacker("Tom", "Team", 4)}, {2});
  bool visible = false;
  EXPECT_EQ(Run({[](tk::ScriptedTerminal& t) { t.click(kFreeAgentsCol, kFreeAgentsRow); },
                 [&](tk::ScriptedTerminal&) { visible = Players().control("Command1").Visible(); }}),
            0);
  EXPECT_TRUE(visible);
}

}  // namespace
