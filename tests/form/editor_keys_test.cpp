// SPDX-License-Identifier: MIT
// Keys in the editor as a user types them: a number box entered by Tab has
// its loaded value marked, the digit filter beeps at Enter, Esc and
// Ctrl+letters, a long name shows from its start once left, Esc and a
// letter at a person's pace act as Alt+letter, and a large paste keeps what
// the boxes' rules allow.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/players.h"
#include "players_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"

namespace {

using namespace players_test;
using testing_support::OpenLeague;
using testing_support::PlayerFields;
using testing_support::RunProgramScripted;
using testing_support::ScopedCurrentDir;
using tk::Key;

constexpr int kTabsToActualAc = 5;  // from the list: names, position, years, AC
constexpr size_t kLastNameOffset = 38;

PlayerFields Rookie(uint8_t actual_ac) {
  PlayerFields p;
  p.years = 0;
  p.first = "Al";
  p.last = "Abel";
  p.position = 0x0A0A;
  p.actual = {actual_ac, 50, 55, 60, 65, 70, 75, 80};
  p.potential = {50, 55, 60, 65, 70, 75, 80, 85};
  return p;
}

class EditorKeys : public ::testing::Test {
 protected:
  void Open(const PlayerFields& player) {
    here.reset();
    league = std::make_unique<LeagueOnDisk>(std::vector<PlayerFields>{player});
    here = std::make_unique<ScopedCurrentDir>(league->dir.path());
    OpenLeague(term, "LEAGUE.LGE");
  }
  // Runs the program with the steps called in turn whenever the script runs
  // out; Alt+X leaves after the last.
  int Run(std::vector<std::function<void(tk::ScriptedTerminal&)>> steps) {
    size_t next = 0;
    term.on_script_end([&](tk::ScriptedTerminal& t) {
      while (next < steps.size() && t.pending() == 0) steps[next++](t);
      if (t.pending() == 0) testing_support::LeaveDroppingChanges(t);
    });
    const int status = RunProgramScripted(term).status;
    EXPECT_EQ(next, steps.size()) << "the program ended before every step ran";
    return status;
  }
  static void TabTo(tk::ScriptedTerminal& t, int tabs) {
    for (int i = 0; i < tabs; ++i) t.key(Key::Tab);
  }
  std::unique_ptr<LeagueOnDisk> league;
  std::unique_ptr<ScopedCurrentDir> here;
  tk::ScriptedTerminal term;
};

std::string BoxText(int16_t k) { return Players().control("Text3", k).Text(); }

void ClickBoxAtEnd(tk::ScriptedTerminal& t) { t.click(RatingTextCol(1), RatingTextRow(1)).key(Key::End); }

// The last name box's text starts at screen cell (38, 2).
constexpr int kLastNameCol = 38;
constexpr int kLastNameRow = 2;

struct TabCase {
  uint8_t loaded;
  std::string typed_first;   // right after the Tab
  std::string after_first;
  int beeps_first;
  std::string after_backspace_and_85;
};

// The digit filter counts the whole text, marked or not: a loaded " 45"
// (three characters) takes a digit, which replaces it; a loaded " 100"
// (four) refuses it. One Backspace clears the marked text either way.
TEST_F(EditorKeys, TabIntoALoadedRatingBoxThenDigitsThenBackspaceAndDigits) {
  const std::vector<TabCase> cases{{45, "7", "7", 0, "785"}, {100, "7", " 100", 1, "85"}, {45, "", " 45", 0, "85"}};
  for (const TabCase& c : cases) {
    term = tk::ScriptedTerminal{};
    Open(Rookie(c.loaded));
    std::string first, second;
    int beeps_before = 0, beeps_first = 0;
    Run({[&](tk::ScriptedTerminal& t) {
           TabTo(t, kTabsToActualAc);
           beeps_before = t.beeps();
           t.type(c.typed_first);
         },
         [&](tk::ScriptedTerminal& t) {
           first = BoxText(1);
           beeps_first = t.beeps() - beeps_before;
           if (c.typed_first.empty() || c.beeps_first > 0) t.key(Key::Backspace);
           t.type("85");
         },
         [&](tk::ScriptedTerminal&) { second = BoxText(1); }});
    EXPECT_EQ(first, c.after_first) << "loaded " << int{c.loaded};
    EXPECT_EQ(beeps_first, c.beeps_first) << "loaded " << int{c.loaded};
    EXPECT_EQ(second, c.after_backspace_and_85) << "loaded " << int{c.loaded};
  }
}

// Enter, Esc and Ctrl+letters reach the digit filter, which refuses them
// with a beep and leaves the box's text alone.
TEST_F(EditorKeys, EnterEscAndCtrlLettersInANumberBoxBeep) {
  Open(Rookie(45));
  std::vector<int> beeps;
  std::vector<std::string> texts;
  int before = 0;
  Run({[&](tk::ScriptedTerminal& t) {
         ClickBoxAtEnd(t);
         before = t.beeps();
         t.key(Key::Enter);
       },
       [&](tk::ScriptedTerminal& t) {
         beeps.push_back(t.beeps() - before);
         texts.push_back(BoxText(1));
         before = t.beeps();
         t.key(Key::Escape).after(1200).key(Key::End);  // no letter within the second
       },
       [&](tk::ScriptedTerminal& t) {
         beeps.push_back(t.beeps() - before);
         texts.push_back(BoxText(1));
         before = t.beeps();
         t.ctrl('a');
       },
       [&](tk::ScriptedTerminal& t) {
         beeps.push_back(t.beeps() - before);
         texts.push_back(BoxText(1));
       }});
  EXPECT_EQ(beeps, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(texts, (std::vector<std::string>{" 45", " 45", " 45"}));
}

// A name longer than its box scrolls with the caret while typed, and shows
// from its first letter once the focus has gone.
TEST_F(EditorKeys, AnEditLineWithoutTheFocusShowsItsTextFromTheStart) {
  Open(Rookie(45));
  std::string while_typing, after_tab;
  Run({[](tk::ScriptedTerminal& t) {
         t.key(Key::Tab).type("Abcdefghijklmnopqrstuv");
       },
       [&](tk::ScriptedTerminal& t) {
         while_typing = t.text(kLastNameCol, kLastNameRow, 19);
         t.key(Key::Tab);
       },
       [&](tk::ScriptedTerminal& t) { after_tab = t.text(kLastNameCol, kLastNameRow, 19); }});
  EXPECT_NE(while_typing.find("uv"), std::string::npos) << while_typing;
  EXPECT_EQ(after_tab, "Abcdefghijklmnopqrs");
}

// Esc and then S, the letter coming 300 ms later, save as Alt+S does.
TEST_F(EditorKeys, EscThenSAtAPersonsPaceSaves) {
  Open(Rookie(45));
  Run({[](tk::ScriptedTerminal& t) {
         t.key(Key::Tab).type("Zed");
       },
       [](tk::ScriptedTerminal& t) { t.key(Key::Escape).after(300).type("s"); }});
  const auto bytes = league->PlayerBytes();
  EXPECT_EQ(std::string(bytes.begin() + kLastNameOffset, bytes.begin() + kLastNameOffset + 4), std::string("Zed\0", 4));
}

// Esc and then, at a person's pace, a letter that is no access key of the
// editor are the two keys they were typed as, so a number box beeps at
// both and keeps its text; the two at once, as a terminal sends
// Alt+letter, are one key that is no key: one beep, nothing typed. An
// access key's letter (S) saves either way, in capitals and small letters
// alike.
TEST_F(EditorKeys, EscThenALetterIsAltOnlyWhereItIsAnAccessKey) {
  const struct {
    const char* what;
    void (*send)(tk::ScriptedTerminal&, char);
    char letter;
    int beeps;
    bool saved;
  } cases[] = {
      {"paced q", [](tk::ScriptedTerminal& t, char c) { t.key(Key::Escape).after(300).type(std::string(1, c)); }, 'q', 2, false},
      {"paced Q", [](tk::ScriptedTerminal& t, char c) { t.key(Key::Escape).after(300).type(std::string(1, c)); }, 'Q', 2, false},
      {"together q", [](tk::ScriptedTerminal& t, char c) { t.escape_with(c); }, 'q', 1, false},
      {"together Q", [](tk::ScriptedTerminal& t, char c) { t.escape_with(c); }, 'Q', 1, false},
      {"together s", [](tk::ScriptedTerminal& t, char c) { t.escape_with(c); }, 's', 0, true},
      {"together S", [](tk::ScriptedTerminal& t, char c) { t.escape_with(c); }, 'S', 0, true},
      {"paced S", [](tk::ScriptedTerminal& t, char c) { t.key(Key::Escape).after(300).type(std::string(1, c)); }, 'S', 0, true},
  };
  for (const auto& c : cases) {
    term = tk::ScriptedTerminal{};
    Open(Rookie(45));
    int beeps = -1;
    std::string box;
    Run({[](tk::ScriptedTerminal& t) {
           TabTo(t, kTabsToActualAc);
           t.type("7");
         },
         [&](tk::ScriptedTerminal& t) {
           beeps = t.beeps();
           c.send(t, c.letter);
         },
         [&](tk::ScriptedTerminal& t) {
           beeps = t.beeps() - beeps;
           box = BoxText(1);
         }});
    EXPECT_EQ(beeps, c.beeps) << c.what;
    EXPECT_EQ(box, c.saved ? " 7" : "7") << c.what << ": the box as typed, or as saved and read again";
    EXPECT_EQ(league->PlayerBytes()[14], c.saved ? 7 : 45) << c.what;
  }
}

// 100 KB pasted into a rating box leaves the four digits the filter lets
// through; into a name box, as much as a text holds.
TEST_F(EditorKeys, ALargePasteKeepsWhatTheRulesAllow) {
  Open(Rookie(45));
  std::string digits(100 * 1000, '7');
  digits.replace(2, 1, "x");
  std::string rating, name;
  Run({[&](tk::ScriptedTerminal& t) {
         TabTo(t, kTabsToActualAc);
         t.paste(digits);
       },
       [&](tk::ScriptedTerminal& t) {
         rating = BoxText(1);
         t.click(kLastNameCol + 2, kLastNameRow).key(Key::End).paste(std::string(100 * 1000, 'n'));
       },
       [&](tk::ScriptedTerminal&) { name = Players().control("Text1", 0).Text(); }});
  EXPECT_EQ(rating, "7777");
  EXPECT_EQ(name.size(), 32767u);
  EXPECT_EQ(name.substr(0, 4), "Abel");
}

}  // namespace
