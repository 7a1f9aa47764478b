// SPDX-License-Identifier: MIT
// A changed player is never dropped unasked: every way of leaving him asks
// whether to save him (Yes saves and goes on, or stays when the save fails;
// No drops and goes on; Cancel and Esc stay with the changes), a reload
// asks whether to drop them, the title marks him while he is changed, and
// an unchanged player is left without a question. Checked by the player
// shown and the file's bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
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
using testing_support::MessageBoxText;
using testing_support::OpenLeague;
using testing_support::PlayerFields;
using testing_support::RunProgramScripted;
using testing_support::ScopedCurrentDir;
using tk::Key;


// Three rookies and, in the other pool, one free agent.
const std::vector<PlayerFields> kPlayers{Linebacker("Al", "Abel"), Linebacker("Bo", "Baker"), Linebacker("Cy", "Cole"),
                                         Linebacker("Dee", "Dunn", 3)};
constexpr size_t kLastNameOffset = 38;

// What the window shows once the way of leaving and the answer are done.
struct Shown {
  bool running = false;  // false: the program ended
  std::string last_name;
  int16_t list_index = -1;
  bool rookies = false;
  bool marked = false;  // the title's unsaved-changes mark
  std::string question;  // a message box still up
  std::string first_line;  // the list's first line, name part
};

Shown Look() {
  tk::Form& form = Players();
  return Shown{true,
               form.control("Text1", 0).Text(),
               form.get<tk::ListBox>("List1").ListIndex(),
               form.get<tk::OptionButton>("Option1", 0).Value(),
               form.Caption().ends_with(" *"),
               MessageBoxText(),
               form.get<tk::ListBox>("List1").List(0).substr(0, 12)};
}

class UnsavedChanges : public ::testing::Test {
 protected:
  // Opens the league, takes the steps and looks at the window after them
  // (unless the program has ended); the program is then left dropping any
  // changes. The steps' question, when one is asked, is kept in asked.
  // With reported given, a message shown after the answer is kept there
  // and closed with Enter before the window is looked at.
  Shown Run(const std::function<void(tk::ScriptedTerminal&)>& edit,
            const std::function<void(tk::ScriptedTerminal&)>& leave,
            const std::function<void(tk::ScriptedTerminal&)>& answer, tk::OsFiles& os = tk::SystemFiles(),
            std::string* reported = nullptr) {
    here.reset();
    league = std::make_unique<LeagueOnDisk>(kPlayers);
    here = std::make_unique<ScopedCurrentDir>(league->dir.path());
    term = tk::ScriptedTerminal{};
    OpenLeague(term, "LEAGUE.LGE");
    Shown shown;
    asked.clear();
    marked_after_edit = false;
    int step = 0;
    term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
      switch (step++) {
        case 0: edit(t); break;
        case 1:
          marked_after_edit = Players().Caption().ends_with(" *");
          leave(t);
          break;
        case 2:
          asked = MessageBoxText();
          if (!asked.empty()) {
            answer(t);
            break;
          }
          ++step;
          [[fallthrough]];
        case 3:
          if (reported != nullptr && !(*reported = MessageBoxText()).empty()) {
            t.key(Key::Enter);
            break;
          }
          ++step;
          [[fallthrough]];
        case 4:
          shown = Look();
          [[fallthrough]];
        default: testing_support::LeaveDroppingChanges(t);
      }
    }));
    status = RunProgramScripted(term, os).status;
    return shown;
  }
  std::string LastNameOnDisk(size_t record) const {
    const auto bytes = league->PlayerBytes();
    const auto start = bytes.begin() + static_cast<long>((record - 1) * 51 + kLastNameOffset);
    std::string name(start, start + 13);
    return name.substr(0, name.find('\0'));
  }
  std::unique_ptr<LeagueOnDisk> league;
  std::unique_ptr<ScopedCurrentDir> here;
  tk::ScriptedTerminal term;
  std::string asked;
  bool marked_after_edit = false;
  int status = -1;
};

using Step = std::function<void(tk::ScriptedTerminal&)>;

const Step kEditLastName = [](tk::ScriptedTerminal& t) { t.click(40, 2).key(Key::End).type("zzz"); };
const Step kNoEdit = [](tk::ScriptedTerminal& t) { t.click(40, 2); };

struct Way {
  const char* name;
  Step leave;
  bool leaves_program;
  std::string next_last_name;  // the player shown once he is left
  int16_t next_index;
  bool next_rookies;
};

const std::vector<Way> kWays{
    {"Down", [](tk::ScriptedTerminal& t) { t.click(kListTextCol, kFirstListRow).key(Key::Down); }, false, "Baker", 1,
     true},
    {"click", [](tk::ScriptedTerminal& t) { t.click(kListTextCol, kFirstListRow + 2); }, false, "Cole", 2, true},
    {"typed search", [](tk::ScriptedTerminal& t) { t.click(kListTextCol, kFirstListRow).type("c"); }, false, "Cole", 2,
     true},
    {"pool switch", [](tk::ScriptedTerminal& t) { t.click(kFreeAgentsCol, kFreeAgentsRow); }, false, "Dunn", 0, false},
    {"Alt+X", [](tk::ScriptedTerminal& t) { t.alt('x'); }, true, "", 0, true},
    {"F10", [](tk::ScriptedTerminal& t) { t.key(Key::F10); }, true, "", 0, true},
    {"eXit clicked", [](tk::ScriptedTerminal& t) { t.click(kExitCol, kExitRow); }, true, "", 0, true},
};

struct Answer {
  const char* name;
  Step press;
  bool goes_on;
  bool saves;
};

const std::vector<Answer> kAnswers{
    {"Yes", [](tk::ScriptedTerminal& t) { t.alt('y'); }, true, true},
    {"No", [](tk::ScriptedTerminal& t) { t.alt('n'); }, true, false},
    {"Cancel", [](tk::ScriptedTerminal& t) { t.alt('c'); }, false, false},
    {"Esc", [](tk::ScriptedTerminal& t) { t.key(Key::Escape); }, false, false},
    {"Enter on Yes", [](tk::ScriptedTerminal& t) { t.key(Key::Enter); }, true, true},
    {"Right, Enter", [](tk::ScriptedTerminal& t) { t.key(Key::Right).key(Key::Enter); }, true, false},
    {"Right, Right, Right, Enter",
     [](tk::ScriptedTerminal& t) { t.key(Key::Right).key(Key::Right).key(Key::Right).key(Key::Enter); }, false, false},
    {"Tab, Enter", [](tk::ScriptedTerminal& t) { t.key(Key::Tab).key(Key::Enter); }, true, false},
    {"n typed", [](tk::ScriptedTerminal& t) { t.type("n"); }, true, false},
    {"Alt+Q, then Esc", [](tk::ScriptedTerminal& t) { t.escape_with('q').key(Key::Escape); }, false, false},
};

TEST_F(UnsavedChanges, EachWayOfLeavingAChangedPlayerAsksAndEachAnswerDoesWhatItSays) {
  for (const Way& way : kWays)
    for (const Answer& answer : kAnswers) {
      const std::string what = std::string(way.name) + " answered " + answer.name;
      const Shown shown = Run(kEditLastName, way.leave, answer.press);
      EXPECT_TRUE(marked_after_edit) << what;
      EXPECT_EQ(asked, "Save changes to Al Abel?") << what;
      EXPECT_EQ(status, 0) << what;
      EXPECT_EQ(LastNameOnDisk(1), answer.saves ? "Abelzzz" : "Abel") << what;
      for (size_t record = 2; record <= kPlayers.size(); ++record)
        EXPECT_EQ(LastNameOnDisk(record), kPlayers[record - 1].last) << what;
      if (!answer.goes_on) {
        ASSERT_TRUE(shown.running) << what;
        EXPECT_EQ(shown.last_name, "Abelzzz") << what << ": the changes stay";
        EXPECT_EQ(shown.list_index, 0) << what << ": the list where it was";
        EXPECT_TRUE(shown.rookies) << what;
        EXPECT_TRUE(shown.marked) << what;
        EXPECT_EQ(shown.question, "") << what;
        continue;
      }
      EXPECT_EQ(shown.running, !way.leaves_program) << what;
      if (!shown.running) continue;
      EXPECT_EQ(shown.last_name, way.next_last_name) << what;
      EXPECT_EQ(shown.list_index, way.next_index) << what;
      EXPECT_EQ(shown.rookies, way.next_rookies) << what;
      EXPECT_FALSE(shown.marked) << what;
      if (way.next_rookies) {
        EXPECT_EQ(shown.first_line, answer.saves ? "Al Abelzzz  " : "Al Abel     ") << what << ": the list shows the file";
      }
    }
}

// Yes to the question, where the player file may not be written: the save
// is refused with its reason, and the user stays with the changed player,
// whichever way he was leaving him.
TEST_F(UnsavedChanges, ASaveThatFailsFromTheQuestionKeepsThePlayer) {
  for (const Way& way : kWays) {
    testing_support::FaultyFiles os;
    os.RefuseWriteOpens(EACCES);
    std::string reported;
    const Shown shown = Run(kEditLastName, way.leave, [](tk::ScriptedTerminal& t) { t.alt('y'); }, os, &reported);
    EXPECT_EQ(asked, "Save changes to Al Abel?") << way.name;
    EXPECT_NE(reported.find("read-only"), std::string::npos) << way.name << ": " << reported;
    EXPECT_EQ(status, 0) << way.name;
    EXPECT_EQ(league->PlayerBytes(), testing_support::PlayerFileBytes(kPlayers)) << way.name;
    ASSERT_TRUE(shown.running) << way.name;
    EXPECT_EQ(shown.last_name, "Abelzzz") << way.name << ": the changes stay";
    EXPECT_EQ(shown.list_index, 0) << way.name << ": the list where it was";
    EXPECT_TRUE(shown.rookies) << way.name;
    EXPECT_TRUE(shown.marked) << way.name;
    EXPECT_EQ(shown.question, "") << way.name;
  }
}

// Leaving an unchanged player asks nothing, by every way; nor does a wheel
// turn over the list, which only scrolls and leaves no one.
TEST_F(UnsavedChanges, AnUnchangedPlayerIsLeftWithoutAQuestion) {
  for (const Way& way : kWays) {
    const Shown shown = Run(kNoEdit, way.leave, [](tk::ScriptedTerminal& t) { t.alt('n'); });
    EXPECT_FALSE(marked_after_edit) << way.name;
    EXPECT_EQ(asked, "") << way.name;
    EXPECT_EQ(status, 0) << way.name;
    EXPECT_EQ(league->PlayerBytes(), testing_support::PlayerFileBytes(kPlayers)) << way.name;
    EXPECT_EQ(shown.running, !way.leaves_program) << way.name;
    if (shown.running) {
      EXPECT_EQ(shown.last_name, way.next_last_name) << way.name;
    }
  }
  const Shown wheeled = Run(kEditLastName, [](tk::ScriptedTerminal& t) { t.wheel(kListTextCol, kFirstListRow, false); },
                            [](tk::ScriptedTerminal& t) { t.alt('n'); });
  EXPECT_EQ(asked, "") << "a wheel turn leaves no one";
  EXPECT_EQ(wheeled.last_name, "Abelzzz");
  EXPECT_TRUE(wheeled.marked);
}

// A double click on the loaded player reads him again: asked first when he
// is changed (Yes drops the changes, No and Esc keep them), at once when not.
TEST_F(UnsavedChanges, ReloadingAChangedPlayerAsksWhetherToDropTheChanges) {
  const Step reload = [](tk::ScriptedTerminal& t) { t.double_click(kListTextCol, kFirstListRow); };
  const struct {
    const char* name;
    Step edit;
    Step press;
    std::string question;
    std::string shown;
  } cases[] = {
      {"changed, Yes", kEditLastName, [](tk::ScriptedTerminal& t) { t.alt('y'); },
       "Drop the changes to Al Abel and read him again from the file?", "Abel"},
      {"changed, No", kEditLastName, [](tk::ScriptedTerminal& t) { t.alt('n'); },
       "Drop the changes to Al Abel and read him again from the file?", "Abelzzz"},
      {"changed, Esc", kEditLastName, [](tk::ScriptedTerminal& t) { t.key(Key::Escape); },
       "Drop the changes to Al Abel and read him again from the file?", "Abelzzz"},
      {"unchanged", kNoEdit, [](tk::ScriptedTerminal& t) { t.alt('n'); }, "", "Abel"},
  };
  for (const auto& c : cases) {
    const Shown shown = Run(c.edit, reload, c.press);
    EXPECT_EQ(asked, c.question) << c.name;
    EXPECT_EQ(shown.last_name, c.shown) << c.name;
    EXPECT_EQ(shown.marked, c.shown != "Abel") << c.name;
    EXPECT_EQ(league->PlayerBytes(), testing_support::PlayerFileBytes(kPlayers)) << c.name;
  }
}

// A cleared injury is a change too; saving clears the mark.
TEST_F(UnsavedChanges, AClearedInjuryAsksAndASaveClearsTheMark) {
  PlayerFields hurt = kPlayers[0];
  hurt.injury = {1, 0};
  league = std::make_unique<LeagueOnDisk>(std::vector<PlayerFields>{hurt, kPlayers[1]});
  here = std::make_unique<ScopedCurrentDir>(league->dir.path());
  OpenLeague(term, "LEAGUE.LGE");
  std::vector<std::string> seen;
  bool marked = false;
  bool marked_after_save = true;
  int step = 0;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    switch (step++) {
      case 0: t.click(kClearInjuryCol, kClearInjuryRow).alt('y'); break;
      case 1:
        marked = Players().Caption().ends_with(" *");
        t.click(kListTextCol, kFirstListRow + 1);
        break;
      case 2:
        seen.push_back(MessageBoxText());
        t.alt('c').key(Key::F2);
        break;
      case 3:
        marked_after_save = Players().Caption().ends_with(" *");
        seen.push_back(MessageBoxText());
        [[fallthrough]];
      default: t.alt('x');
    }
  }));
  EXPECT_EQ(RunProgramScripted(term).status, 0);
  EXPECT_TRUE(marked);
  EXPECT_FALSE(marked_after_save);
  EXPECT_EQ(seen, (std::vector<std::string>{"Save changes to Al Abel?", ""}));
  EXPECT_EQ(league->PlayerBytes()[2], 0) << "F2 saved the healed player";
}

}  // namespace

namespace {

// The mark follows every edit as it is made: on when a box differs from
// what loading showed, off again when it is put back, whichever box and
// however it changed (typed, deleted, chosen from the position list, set
// to 100 on leaving a rating box).
TEST_F(UnsavedChanges, TheMarkFollowsEachEditAndGoesWhenTheBoxIsPutBack) {
  league = std::make_unique<LeagueOnDisk>(kPlayers);
  here = std::make_unique<ScopedCurrentDir>(league->dir.path());
  OpenLeague(term, "LEAGUE.LGE");
  const std::vector<std::pair<const char*, Step>> steps{
      {"last name typed", [](tk::ScriptedTerminal& t) { t.click(40, 2).key(Key::End).type("z"); }},
      {"and taken back", [](tk::ScriptedTerminal& t) { t.key(Key::Backspace); }},
      {"rating digit", [](tk::ScriptedTerminal& t) { t.click(RatingTextCol(2), RatingTextRow(2)).key(Key::End).type("7"); }},
      {"and taken back", [](tk::ScriptedTerminal& t) { t.key(Key::Backspace); }},
      {"first name deleted", [](tk::ScriptedTerminal& t) { t.click(40, 4).key(Key::Home).key(Key::Delete); }},
      {"and typed back", [](tk::ScriptedTerminal& t) { t.type("A"); }},
      {"position chosen", [](tk::ScriptedTerminal& t) { t.click(39, 7).key(Key::Down); }},
      {"and chosen back", [](tk::ScriptedTerminal& t) { t.key(Key::Up); }},
      {"rating over 100 left",
       [](tk::ScriptedTerminal& t) { t.click(RatingTextCol(2), RatingTextRow(2)).key(Key::End).type("99").key(Key::Tab); }},
  };
  std::vector<bool> marks;
  size_t step = 0;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    if (step > 0) marks.push_back(Players().Caption().ends_with(" *"));
    if (step < steps.size()) steps[step++].second(t);
    else testing_support::LeaveDroppingChanges(t);
  }));
  RunProgramScripted(term);
  EXPECT_EQ(marks, (std::vector<bool>{true, false, true, false, true, false, true, false, true}));
}

}  // namespace
