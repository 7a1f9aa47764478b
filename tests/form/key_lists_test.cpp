// SPDX-License-Identifier: MIT
// F1's list is the truth about the window in front, both ways. Every key
// that does something somewhere in the window (pressed alone, in each place
// the focus can be, from a fresh start) is named in the window's list; and
// every line of the list is driven, each by its own keys, and its effect
// checked (the tables below name a check for every line the editor's and
// the file dialog's F1 show, and fail on a line they do not know).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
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
using testing_support::OpenLeague;
using testing_support::PlayerFields;
using testing_support::RunProgramScripted;
using testing_support::ScopedCurrentDir;
using tk::Key;
using Step = std::function<void(tk::ScriptedTerminal&)>;

// Builds one player on top of Linebacker, so these players differ just in name, years and injury.
// The injury stays as Linebacker leaves it unless injured is true.
PlayerFields Player(const std::string& first, const std::string& last, uint8_t years, bool injured = false) {
  PlayerFields p = Linebacker(first, last, years);
  if (injured) p.injury = {2, 1};
  return p;
}

// Two rookies, the first injured, and a free agent.
std::vector<PlayerFields> Players3() {
  // The expected texts below depend on these three. The list that opens first holds Abel and then
  // Baker, so End or PgDn lands on Baker. Cole appears only after the switch to the other group,
  // which makes his name the proof that the switch worked. Changing a name, the order or the years
  // breaks those checks. The initials differ as well, so that typing "b" can find only Baker.
  return {Player("Al", "Abel", 0, true), Player("Bo", "Baker", 0), Player("Cy", "Cole", 3)};
}

// What a key may change: the screen (cells and caret), the windows shown,
// the files, and whether the program still runs.
struct State {
  // After sets this to false before a run and back to true only when it takes its snapshot, so a
  // key that ends the program leaves it false.
  bool running = true;
  tk::Screen screen;
  std::vector<std::string> windows;
  // The bytes of the player file on disk, not what the editor holds in memory. A key that saves
  // shows up here even if the screen looks the same.
  std::vector<uint8_t> players;
};

// Looks up a fixed set of names in a fixed order, so two results compare equal exactly when the
// same ones of these windows are found. A window whose name is missing here goes unnoticed by this
// comparison, though its cells may still change the screen. Add the name of any new window to the
// array.
std::vector<std::string> ShownWindows() {
  std::vector<std::string> names;
  for (const char* name : {"Beg", "FileOpen", "Plswait", "Players", "MsgBox", "KeyHelp"})
    if (tk::Session::Current().Find(name)) names.emplace_back(name);
  return names;
}

// The name must be spelled just as the keys column spells it, since it is looked up as a whole
// word in the set NamedKeys returns. "PageUp" would never match a list that says "PgUp".
struct Named {
  const char* name;  // as a list names it
  Step press;
};

// Every key the toolkit knows that a person presses alone (the typed
// characters apart).
const std::vector<Named> kEveryKey{
    {"Enter", [](tk::ScriptedTerminal& t) { t.key(Key::Enter); }},
    {"Esc", [](tk::ScriptedTerminal& t) { t.key(Key::Escape); }},
    {"Tab", [](tk::ScriptedTerminal& t) { t.key(Key::Tab); }},
    {"Shift+Tab", [](tk::ScriptedTerminal& t) { t.key(Key::BackTab); }},
    {"Backspace", [](tk::ScriptedTerminal& t) { t.key(Key::Backspace); }},
    {"Delete", [](tk::ScriptedTerminal& t) { t.key(Key::Delete); }},
    {"Insert", [](tk::ScriptedTerminal& t) { t.key(Key::Insert); }},
    {"Home", [](tk::ScriptedTerminal& t) { t.key(Key::Home); }},
    {"End", [](tk::ScriptedTerminal& t) { t.key(Key::End); }},
    {"PgUp", [](tk::ScriptedTerminal& t) { t.key(Key::PageUp); }},
    {"PgDn", [](tk::ScriptedTerminal& t) { t.key(Key::PageDown); }},
    {"Up", [](tk::ScriptedTerminal& t) { t.key(Key::Up); }},
    {"Down", [](tk::ScriptedTerminal& t) { t.key(Key::Down); }},
    {"Left", [](tk::ScriptedTerminal& t) { t.key(Key::Left); }},
    {"Right", [](tk::ScriptedTerminal& t) { t.key(Key::Right); }},
    {"Alt+Down", [](tk::ScriptedTerminal& t) { t.key(Key::Down, true); }},
    {"Alt+Up", [](tk::ScriptedTerminal& t) { t.key(Key::Up, true); }},
    {"F1", [](tk::ScriptedTerminal& t) { t.key(Key::F1); }},
    {"F2", [](tk::ScriptedTerminal& t) { t.key(Key::F2); }},
    {"F3", [](tk::ScriptedTerminal& t) { t.key(Key::F3); }},
    {"F4", [](tk::ScriptedTerminal& t) { t.key(Key::F4); }},
    {"F5", [](tk::ScriptedTerminal& t) { t.key(Key::F5); }},
    {"F6", [](tk::ScriptedTerminal& t) { t.key(Key::F6); }},
    {"F7", [](tk::ScriptedTerminal& t) { t.key(Key::F7); }},
    {"F8", [](tk::ScriptedTerminal& t) { t.key(Key::F8); }},
    {"F9", [](tk::ScriptedTerminal& t) { t.key(Key::F9); }},
    {"F10", [](tk::ScriptedTerminal& t) { t.key(Key::F10); }},
    {"F11", [](tk::ScriptedTerminal& t) { t.key(Key::F11); }},
    {"F12", [](tk::ScriptedTerminal& t) { t.key(Key::F12); }},
};

// The words of a list's keys column: "Alt+Down or F4" names Alt+Down and
// F4, "Shift+Tab, Up" names Shift+Tab and Up.
std::set<std::string> NamedKeys(const std::string& keys_column) {
  // Joining words such as "or" and "then" also land in the set. They do no harm, because the set
  // is only asked for names from kEveryKey and none of those is such a word.
  std::set<std::string> names;
  std::string word;
  // Stores the word gathered so far and starts a new one. The early return matters because
  // separators often come in pairs: in "Tab, Up" the comma stores "Tab", and the space after it
  // then finds nothing to store.
  const auto flush = [&] {
    if (word.empty()) return;
    names.insert(word);
    const size_t plus = word.find('+');
    // The part after the plus counts as named too. "Shift+Tab" stores both "Shift+Tab" and "Tab",
    // and "Ctrl+Z" also stores "Z".
    if (plus != std::string::npos) names.insert(word.substr(plus + 1));  // Alt+Down also moves as Down
    word.clear();
  };
  for (const char c : keys_column) {
    if (c == ',' || c == ' ' || c == '\n' || c == ';') flush();
    else word += c;
  }
  // The last word has no separator after it, so it would be lost without this call.
  flush();
  return names;
}

// A place in a window: how the program gets there from its start.
struct Place {
  // Serves both as the key under which a window's names are gathered and as the exact caption that
  // ListedKeys expects of the help window. Places in the same window must therefore share the same
  // text.
  const char* window;  // the window in front there, as F1 titles its keys
  const char* where;
  Step reach;
};

// Every run uses the same folder, so that the dialog shows the same
// directory each time, with the player file as it was at the start.
class KeyLists : public ::testing::Test {
 protected:
  // The initializer of here reads league.dir, so league has to be built first. Members are built
  // in the order they are declared below, not in the order written here.
  KeyLists() : league(Players3()), here(league.dir.path()) {}
  // The state after reach and then key (none: the state at the place).
  State After(const Place& place, const Step* key) {
    // An earlier run in the same folder may have saved a player, for instance through F2. Writing
    // the starting bytes again keeps each run independent of the ones before it.
    testing_support::WriteFileBytes(league.players, testing_support::PlayerFileBytes(Players3()));
    tk::ScriptedTerminal term;
    State state;
    // Holds if the callback never gets as far as the snapshot, which is how a key that closes the
    // program is recognised.
    state.running = false;
    int step = 0;
    // The callback runs each time the queued keys are used up, and step counts those calls. The
    // first call queues the way to the place, the second queues the key, and the third takes the
    // snapshot, by which time the program has dealt with the key. Snapshot and key must not share
    // a call, or the state would be the one before the key.
    term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
      switch (step++) {
        case 0: place.reach(t); break;
        case 1:
          if (key) {
            (*key)(t);
            break;
          }
          // With no key there is nothing to wait for, so this same call goes on to the snapshot.
          // The switch has already moved step from 1 to 2. Raising it to 3 sends any later call to
          // default, which only ends the program and cannot take a second snapshot.
          ++step;
          [[fallthrough]];
        // The snapshot has to come before End, while the form windows and the screen are still
        // those of the place. The fall through then ends the run.
        case 2: state = State{true, t.screen(), ShownWindows(), league.PlayerBytes()}; [[fallthrough]];
        default: tk::Session::Current().End(0);
      }
    }));
    RunProgramScripted(term);
    // When the key ended the program there was no snapshot, so the file is read now. The screen
    // and windows stay empty in that case, and running alone already marks the key as one that
    // acts.
    if (!state.running) state.players = league.PlayerBytes();
    return state;
  }
  // The keys column of F1's list at the place.
  std::string ListedKeys(const Place& place) {
    // Uses the same stepping as After, with F1 as the key, and copies the texts out while the help
    // window is still open. The returned text keeps its line breaks, which NamedKeys treats as
    // separators.
    tk::ScriptedTerminal term;
    std::string keys, title;
    int step = 0;
    term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
      switch (step++) {
        case 0: place.reach(t); break;
        case 1: t.key(Key::F1); break;
        case 2:
          // If F1 opened nothing, both strings stay empty and the title check after the run fails,
          // naming the place.
          if (const tk::Form* help = tk::Session::Current().Find("KeyHelp")) {
            keys = help->control("Keys").Caption();
            title = help->Caption();
          }
          [[fallthrough]];
        default: tk::Session::Current().End(0);
      }
    }));
    RunProgramScripted(term);
    // Shows that reach led to the window the place claims. A wrong turn would otherwise compare
    // the keys of one window with the list of another.
    EXPECT_EQ(title, place.window) << place.where;
    return keys;
  }
  // Must stay above here, both because here is built from its folder and because members are
  // destroyed in reverse order, so here goes before the folder's owner does.
  LeagueOnDisk league;
  ScopedCurrentDir here;
};

// Has to be defined above kPlaces, which copies it while being initialized. Within one source file
// such objects are initialized from top to bottom, and a later definition would be copied while
// still empty.
const Step kToEditor = [](tk::ScriptedTerminal& t) { OpenLeague(t, "LEAGUE.LGE"); };
// Puts the keys of then behind those that open the league, all in one step. The function is
// captured by value because the returned Step lives on in kPlaces long after the argument is gone.
Step InEditor(std::function<void(tk::ScriptedTerminal&)> then) {
  return [then](tk::ScriptedTerminal& t) {
    OpenLeague(t, "LEAGUE.LGE");
    then(t);
  };
}
// Where n Tabs lead depends on where the focus starts. From the editor's list, 1 reaches the last
// name, 3 the position box and 21 Save Player; from the dialog's name box, 1 to 4 reach Files,
// Directories, Drives and OK. Adding a control to the tab order shifts the counts used throughout
// these tests.
Step Tabs(int n) {
  return [n](tk::ScriptedTerminal& t) {
    for (int i = 0; i < n; ++i) t.key(Key::Tab);
  };
}

// The same control may appear several times because its keys depend on its state. In the last
// name, Left can move the caret from the end, while Right needs the caret inside to have any
// effect. The question is reached by changing Abel's name and then clicking the second row, which
// tries to leave a changed player.
const std::vector<Place> kPlaces{
    {"Keys of the editor", "the list", kToEditor},
    {"Keys of the editor", "the last name, its text marked", InEditor(Tabs(1))},
    {"Keys of the editor", "the last name, the caret at its end",
     InEditor([](tk::ScriptedTerminal& t) { t.click(40, 2).key(Key::End); })},
    {"Keys of the editor", "the last name, the caret inside",
     InEditor([](tk::ScriptedTerminal& t) { t.click(40, 2).key(Key::End).key(Key::Left); })},
    {"Keys of the editor", "the position box", InEditor(Tabs(3))},
    {"Keys of the editor", "the open position list", InEditor([](tk::ScriptedTerminal& t) { Tabs(3)(t); t.key(Key::F4); })},
    {"Keys of the editor", "a rating box", InEditor(Tabs(5))},
    {"Keys of the editor", "Save Player", InEditor(Tabs(21))},
    {"Keys of the editor", "the Rookies button", InEditor([](tk::ScriptedTerminal& t) { t.key(Key::BackTab); })},
    {"Keys of the editor", "the list, searching",
     InEditor([](tk::ScriptedTerminal& t) { t.type("b"); })},
    {"Keys of the file dialog", "the name box", testing_support::DismissOpeningWindow},
    {"Keys of the file dialog", "the name box, the caret inside",
     [](tk::ScriptedTerminal& t) { testing_support::DismissOpeningWindow(t); t.key(Key::End).key(Key::Left); }},
    {"Keys of the file dialog", "the Files list", [](tk::ScriptedTerminal& t) { testing_support::DismissOpeningWindow(t); Tabs(1)(t); }},
    {"Keys of the file dialog", "the Directories list", [](tk::ScriptedTerminal& t) { testing_support::DismissOpeningWindow(t); Tabs(2)(t); }},
    {"Keys of the file dialog", "the Drives list", [](tk::ScriptedTerminal& t) { testing_support::DismissOpeningWindow(t); Tabs(3)(t); }},
    {"Keys of the file dialog", "OK", [](tk::ScriptedTerminal& t) { testing_support::DismissOpeningWindow(t); Tabs(4)(t); }},
    {"Keys of the question", "Save changes to ...?",
     InEditor([](tk::ScriptedTerminal& t) { t.click(40, 2).type("z").click(kListTextCol, kFirstListRow + 1); })},
};

// Starts the program afresh for each pair of place and key: 17 places times 29 keys make 493 runs,
// besides 17 runs without a key and 3 that read a list. A new place therefore adds 30 runs, and a
// new key adds 17.
TEST_F(KeyLists, EveryKeyThatDoesSomethingIsListed) {
  std::map<std::string, std::set<std::string>> listed;
  // Reads the list once for each window, at its first place in kPlaces. The other places of that
  // window are held to the same list.
  for (const Place& place : kPlaces)
    if (!listed.count(place.window)) listed[place.window] = NamedKeys(ListedKeys(place));
  for (const Place& place : kPlaces) {
    // The baseline is a run that stops at the place without a further key. Comparing with it,
    // rather than with the program's start, leaves out whatever reaching the place has changed.
    const State still = After(place, nullptr);
    // If the program is already gone at the place, each comparison below is meaningless, so the
    // whole test stops here.
    ASSERT_TRUE(still.running) << place.where;
    for (const Named& key : kEveryKey) {
      const State after = After(place, &key.press);
      // One difference is enough. Moving the caret counts through the screen, opening a help
      // window counts through the windows as well, and a save counts through the player bytes even
      // when nothing visible moves.
      const bool acted = !(after.running == still.running && after.screen == still.screen &&
                           after.windows == still.windows && after.players == still.players);
      if (acted) {
        // Looks in one direction only: a listed key that does nothing at this place is no failure,
        // since it may work elsewhere in the window. Whether listed lines work is left to the line
        // checks further down.
        EXPECT_TRUE(listed[place.window].count(key.name))
            << key.name << " does something in " << place.where << " but " << place.window << " does not name it";
      }
    }
  }
}

// ---- Every line of the editor's list works ----

// What one editor run saw: the program's status, the file after it, and
// what the checks along the way found.
struct EditorRun {
  // Stays -1 until the run has returned, a value none of the checks accept.
  int status = -1;
  std::vector<uint8_t> players;
  // Filled by the steps in the order they run. If the program ends early, the remaining steps
  // never run and this stays shorter, which the checks for leaving keys rely on.
  std::vector<std::string> seen;
  int beeps = 0;
  int stops = 0;
};

// Runs the editor on the three players; each step presses keys and may
// note what it sees; the program is ended after the last (dropping any
// change).
EditorRun RunEditor(std::vector<std::function<void(tk::ScriptedTerminal&, std::vector<std::string>&)>> steps) {
  // Each call makes its own league folder, so a save in one run cannot reach another. As in the
  // fixture, the folder must be made before the change of directory that uses it.
  LeagueOnDisk league(Players3());
  ScopedCurrentDir here(league.dir.path());
  tk::ScriptedTerminal term;
  OpenLeague(term, "LEAGUE.LGE");
  EditorRun run;
  size_t next = 0;
  // The steps are called from inside the running program, so they can read its live forms. The
  // lambda refers to locals by reference, which holds because RunProgramScripted returns before
  // this function does.
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    while (next < steps.size() && t.pending() == 0) steps[next++](t, run.seen);
    // Reached with nothing pending only once each step has run and its keys are used up. If the
    // last step has just queued keys, this is skipped and the next call does the leaving, so those
    // keys still take effect.
    if (t.pending() == 0) testing_support::LeaveDroppingChanges(t);
  }));
  run.status = RunProgramScripted(term).status;
  // Read after the program has ended, so it holds what was really saved. As the run leaves by
  // dropping changes, an edit found here must have been written by the keys under test.
  run.players = league.PlayerBytes();
  run.beeps = term.beeps();
  run.stops = term.stops();
  return run;
}

using Seen = std::vector<std::string>;
// Reads the box on the live form, so it works only inside a step while the editor is open. It
// shows unsaved typing too; LastNameOnDisk is the one that tells what was saved.
std::string LastName() { return Players().control("Text1", 0).Text(); }
// A control with an index is written as "Text1(0)", one with a negative index by its bare name, as
// "List1", and no focus at all gives an empty text.
std::string FocusedName() {
  const tk::Control* c = Players().focused();
  return c ? c->name() + (c->index() >= 0 ? "(" + std::to_string(c->index()) + ")" : "") : "";
}
// True if any byte differs from the starting file, whichever player or field it belongs to.
bool Saved(const EditorRun& run) { return run.players != testing_support::PlayerFileBytes(Players3()); }
// Counted from the start of the file, so it finds the last name of the first player only, who is
// Abel here.
constexpr size_t kLastNameAt = 38;
std::string LastNameOnDisk(const EditorRun& run) {
  // Takes 13 bytes and cuts them at the first zero byte. With no zero byte among them, find gives
  // npos and all 13 are kept. The file must be at least 38 + 13 = 51 bytes long.
  std::string name(run.players.begin() + kLastNameAt, run.players.begin() + kLastNameAt + 13);
  return name.substr(0, name.find('\0'));
}

// Opens F1's list through run, takes its lines as shown, and drives each
// line's check: every listed line has a check that passes, and every check
// is of a listed line.
void ExpectEveryListedLineChecked(
    EditorRun (*run)(std::vector<std::function<void(tk::ScriptedTerminal&, std::vector<std::string>&)>>),
    const std::map<std::string, std::function<std::string()>>& checks) {
  // The lines come from the running program rather than from a copy kept here, so a line added to
  // the help text is noticed at once.
  std::vector<std::string> lines;
  run({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::F1); },
             [&lines](tk::ScriptedTerminal& t, Seen&) {
               // Splits the column at its line breaks and skips blank lines, which are only
               // spacing. This needs the help window to be open, so F1 sits in the step before.
               std::istringstream keys(tk::Session::Current().Find("KeyHelp")->control("Keys").Caption());
               for (std::string line; std::getline(keys, line);)
                 if (!line.empty()) lines.push_back(line);
               // Closes the help window, so that the runner ends the program from the window it
               // normally ends it from.
               t.key(Key::Escape);
             }});
  // Without any lines the loop below would run no check at all.
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    // The whole line has to match a key of the map, letter for letter and comma for comma.
    // Rewording a line in the help text therefore means changing the map key with it.
    const auto check = checks.find(line);
    if (check == checks.end()) {
      ADD_FAILURE() << "no check drives the listed keys " << line;
      // Goes on to the next line, so one run reports all the lines that lack a check.
      continue;
    }
    // A check returns an empty text when it passes and otherwise says what it saw, so the failure
    // message carries the reason.
    EXPECT_EQ(check->second(), "") << line;
  }
  // The other direction catches a check left behind after its line was removed or reworded. A map
  // keeps a single entry for equal keys, so two checks written under the same text would quietly
  // become one.
  for (const auto& [keys, check] : checks)
    EXPECT_NE(std::find(lines.begin(), lines.end(), keys), lines.end()) << keys << " is checked but not listed";
}

// For each line of the editor's list (by its keys), a check that drives
// those keys and looks at their effect; it reports what is wrong, or
// nothing.
const std::map<std::string, std::function<std::string()>> kEditorLineChecks{
    {"Tab, Shift+Tab",
     []() -> std::string {
       // The focus starts in the list. Each step first notes the effect of the key before it and
       // then presses the next one, the pattern the other checks follow as well.
       const auto run = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::Tab); },
                                   [](tk::ScriptedTerminal& t, Seen& s) {
                                     s.push_back(FocusedName());
                                     t.key(Key::BackTab);
                                   },
                                   [](tk::ScriptedTerminal&, Seen& s) { s.push_back(FocusedName()); }});
       return run.seen == Seen{"Text1(0)", "List1"} ? "" : "focus went " + run.seen[0] + ", " + run.seen[1];
     }},
    {"Up, Down, PgUp, PgDn",
     []() -> std::string {
       // The list has two rows, so a page down from Abel stops at Baker, the last one, and a page
       // up returns to Abel.
       Seen expected{"Baker", "Abel", "Baker", "Abel"};
       const auto run = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::Down); },
                                   [](tk::ScriptedTerminal& t, Seen& s) { s.push_back(LastName()); t.key(Key::Up); },
                                   [](tk::ScriptedTerminal& t, Seen& s) { s.push_back(LastName()); t.key(Key::PageDown); },
                                   [](tk::ScriptedTerminal& t, Seen& s) { s.push_back(LastName()); t.key(Key::PageUp); },
                                   [](tk::ScriptedTerminal&, Seen& s) { s.push_back(LastName()); }});
       return run.seen == expected ? "" : "loaded " + run.seen[0] + ", " + run.seen[1] + ", ...";
     }},
    {"Home, End",
     []() -> std::string {
       const auto run = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::End); },
                                   [](tk::ScriptedTerminal& t, Seen& s) { s.push_back(LastName()); t.key(Key::Home); },
                                   [](tk::ScriptedTerminal& t, Seen& s) {
                                     s.push_back(LastName());
                                     // The same two keys are tried in a text box too. X goes in at
                                     // the start and Y at the end, so "Abel" must read "XAbelY"; a
                                     // key that failed to move the caret would put its letter
                                     // elsewhere.
                                     t.click(40, 2).key(Key::Home).type("X").key(Key::End).type("Y");
                                   },
                                   [](tk::ScriptedTerminal&, Seen& s) { s.push_back(LastName()); }});
       return run.seen == Seen{"Baker", "Abel", "XAbelY"} ? "" : "saw " + run.seen.back();
     }},
    {"Left, Right, Delete, Backspace",
     []() -> std::string {
       const auto edited = RunEditor(
           {[](tk::ScriptedTerminal& t, Seen&) {
              // Starting after the l of "Abel", two Lefts put the caret between b and e. Delete
              // takes the e and leaves "Abl", Right steps over the l, and Backspace removes it,
              // leaving "Ab". Each of the four keys is needed for that result.
              t.click(40, 2).key(Key::End).key(Key::Left).key(Key::Left).key(Key::Delete).key(Key::Right)
                  .key(Key::Backspace);
            },
            [](tk::ScriptedTerminal&, Seen& s) { s.push_back(LastName()); }});
       // In the list's search, Backspace takes the letter back: "b",
       // Backspace, "a" finds Abel where "ba" would find Baker.
       const auto searched = RunEditor(
           {[](tk::ScriptedTerminal& t, Seen&) { t.type("b").after(100).key(Key::Backspace).after(100).type("a"); },
            [](tk::ScriptedTerminal&, Seen& s) { s.push_back(LastName()); }});
       // The line covers two uses of Backspace, so both runs must succeed, and the text box is
       // reported first.
       if (edited.seen != Seen{"Ab"}) return "the box read " + edited.seen[0];
       return searched.seen == Seen{"Abel"} ? "" : "the search found " + searched.seen[0];
     }},
    {"letters, in the list",
     []() -> std::string {
       // Abel is loaded at the start, so Baker can only come from the typed letter.
       const auto run = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.type("b"); },
                                   [](tk::ScriptedTerminal&, Seen& s) { s.push_back(LastName()); }});
       return run.seen == Seen{"Baker"} ? "" : "loaded " + run.seen[0];
     }},
    {"Shift+Tab, Up, Down",
     []() -> std::string {
       // Shift+Tab goes back from the list to the Rookies button. Down then chooses the next
       // button of the group, whose list loads Cole, and Up returns to the rookies and Abel.
       const auto run = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::BackTab).key(Key::Down); },
                                   [](tk::ScriptedTerminal& t, Seen& s) { s.push_back(LastName()); t.key(Key::Up); },
                                   [](tk::ScriptedTerminal&, Seen& s) { s.push_back(LastName()); }});
       return run.seen == Seen{"Cole", "Abel"} ? "" : "loaded " + run.seen[0] + ", " + run.seen[1];
     }},
    {"Alt+Down, Alt+Up, F4",
     []() -> std::string {
       const auto open = [] { return Players().get<tk::ComboBox>("Combo1").dropped_down() ? "open" : "closed"; };
       // F4 is pressed twice because it has to both open and close. The readings must alternate,
       // beginning with open after Alt+Down and closed after Alt+Up.
       const auto run = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { Tabs(3)(t); t.key(Key::Down, true); },
                                   [&](tk::ScriptedTerminal& t, Seen& s) { s.push_back(open()); t.key(Key::Up, true); },
                                   [&](tk::ScriptedTerminal& t, Seen& s) { s.push_back(open()); t.key(Key::F4); },
                                   [&](tk::ScriptedTerminal& t, Seen& s) { s.push_back(open()); t.key(Key::F4); },
                                   [&](tk::ScriptedTerminal&, Seen& s) { s.push_back(open()); }});
       return run.seen == Seen{"open", "closed", "open", "closed"} ? "" : "the list was " + run.seen[0] + ", ...";
     }},
    {"Enter, Esc, in it",
     []() -> std::string {
       const auto position = [] { return Players().control("Combo1").Text(); };
       // Enter must take the choice one row down, which reads "S". The second round moves down
       // again but leaves with Esc, so the box has to go back to "S"; if Esc took the choice, the
       // two readings would differ.
       const auto run = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { Tabs(3)(t); t.key(Key::F4).key(Key::Down).key(Key::Enter); },
                                   [&](tk::ScriptedTerminal& t, Seen& s) {
                                     s.push_back(position());
                                     t.key(Key::F4).key(Key::Down).key(Key::Escape);
                                   },
                                   [&](tk::ScriptedTerminal&, Seen& s) { s.push_back(position()); }});
       return run.seen == Seen{"S", "S"} ? "" : "showed " + run.seen[0] + ", then " + run.seen[1];
     }},
    {"Enter, Space",
     []() -> std::string {
       // Adding q makes the save visible on disk. The click has already put the focus in the last
       // name, one Tab past the list, so 20 Tabs reach the button that takes 21 from the list.
       const auto by_enter = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.click(40, 2).key(Key::End).type("q"); Tabs(20)(t); },
                                        [](tk::ScriptedTerminal& t, Seen& s) { s.push_back(FocusedName()); t.key(Key::Enter); }});
       // A run of its own, because after a save by Enter the file would already read "Abelq" and
       // prove nothing about Space.
       const auto by_space = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.click(40, 2).key(Key::End).type("q"); Tabs(20)(t); },
                                        [](tk::ScriptedTerminal& t, Seen&) { t.type(" "); }});
       // Tests the focus first, so that a change in the tab order is reported as such and not as a
       // failed save.
       if (by_enter.seen != Seen{"Command1"}) return "Tab reached " + by_enter.seen[0] + ", not Save Player";
       return LastNameOnDisk(by_enter) == "Abelq" && LastNameOnDisk(by_space) == "Abelq" ? "" : "not saved";
     }},
    {"Alt+S or F2",
     []() -> std::string {
       // Again one run for each key, both starting from an unsaved "Abelq".
       const auto by_alt = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.click(40, 2).key(Key::End).type("q").alt('s'); }});
       const auto by_f2 = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.click(40, 2).key(Key::End).type("q").key(Key::F2); }});
       return LastNameOnDisk(by_alt) == "Abelq" && LastNameOnDisk(by_f2) == "Abelq" ? "" : "not saved";
     }},
    {"Alt+X or F10",
     []() -> std::string {
       // Both keys go through both cases: leaving at once when nothing has changed, and asking
       // first when something has.
       for (const Step& leave : {Step([](tk::ScriptedTerminal& t) { t.alt('x'); }), Step([](tk::ScriptedTerminal& t) { t.key(Key::F10); })}) {
         // The second step runs only if the program is still there once the key has been handled,
         // so an empty seen means it has left. Status 0 adds that it ended in the normal way.
         const auto run = RunEditor({[&](tk::ScriptedTerminal& t, Seen&) { leave(t); },
                                     [](tk::ScriptedTerminal&, Seen& s) { s.push_back("still running"); }});
         if (!run.seen.empty() || run.status != 0) return std::string("did not leave");
         // The question names the player as he was before the typing: "Al Abel", without the q.
         // Alt+C then answers it, so the runner can finish the run itself.
         const auto asked = RunEditor({[&](tk::ScriptedTerminal& t, Seen&) { t.click(40, 2).type("q"); leave(t); },
                                       [](tk::ScriptedTerminal& t, Seen& s) { s.push_back(testing_support::MessageBoxText()); t.alt('c'); }});
         if (asked.seen != Seen{"Save changes to Al Abel?"}) return "a changed player was not asked about";
       }
       return std::string();
     }},
    {"Esc, then S or X",
     []() -> std::string {
       // Terminals send Alt with a letter as an Esc followed closely by the letter. The wait
       // between the two keeps this a press of Esc by itself and then an s, which is what the line
       // promises.
       const auto saved = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.click(40, 2).key(Key::End).type("q").key(Key::Escape).after(300).type("s"); }});
       const auto left = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::Escape).after(300).type("x"); },
                                    [](tk::ScriptedTerminal&, Seen& s) { s.push_back("still running"); }});
       // The save is judged by the file and the leaving by the second step never having run.
       if (LastNameOnDisk(saved) != "Abelq") return std::string("Esc, then S did not save");
       return left.seen.empty() ? std::string() : std::string("Esc, then X did not leave");
     }},
    {"Ctrl+Z, Ctrl+C",
     []() -> std::string {
       // Needs exactly one stop, and then the typed q still in the box, which shows that the
       // program went on with its state intact.
       const auto stopped = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.click(40, 2).key(Key::End).type("q").ctrl('z'); },
                                       [](tk::ScriptedTerminal&, Seen& s) { s.push_back(LastName()); }});
       if (stopped.stops != 1 || stopped.seen != Seen{"Abelq"}) return std::string("Ctrl+Z did not stop and go on");
       const auto ended = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.click(40, 2).type("q").interrupt(); }});
       // 130 is the usual exit status for an interrupt, 128 plus signal number 2. The unchanged
       // file shows that the typed q was not saved on the way out.
       return ended.status == 130 && !Saved(ended) ? std::string() : std::string("Ctrl+C did not leave at once");
     }},
    {"mouse",
     []() -> std::string {
       // The second row of the list is Baker. The later double click goes to the same row, so it
       // asks to read again the player who is being edited.
       const auto run = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.click(kListTextCol, kFirstListRow + 1); },
                                   [](tk::ScriptedTerminal& t, Seen& s) {
                                     s.push_back(LastName());
                                     t.click(40, 2).type("q").wheel(kListTextCol, kFirstListRow, false);
                                   },
                                   [](tk::ScriptedTerminal& t, Seen& s) {
                                     s.push_back(testing_support::MessageBoxText());
                                     t.double_click(kListTextCol, kFirstListRow + 1);
                                   },
                                   [](tk::ScriptedTerminal& t, Seen& s) {
                                     s.push_back(testing_support::MessageBoxText());
                                     // Alt+Y agrees to drop the changes, so the last reading must
                                     // be "Baker" with the typed q gone.
                                     t.alt('y');
                                   },
                                   [](tk::ScriptedTerminal&, Seen& s) { s.push_back(LastName()); }});
       const Seen expected{"Baker", "", "Drop the changes to Bo Baker and read him again from the file?", "Baker"};
       return run.seen == expected ? "" : "saw " + run.seen[0] + " / " + run.seen[2] + " / " + run.seen.back();
     }},
    {"F1, Esc or Enter",
     []() -> std::string {
       const auto help = [] { return tk::Session::Current().Find("KeyHelp") ? "open" : "closed"; };
       Seen seen;
       // F1 is tried as a closing key too, since the line names it together with Esc and Enter.
       // Each closing key gets its own run, which begins with the help window shut.
       for (const Key closing : {Key::Escape, Key::Enter, Key::F1}) {
         const auto run = RunEditor({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::F1); },
                                     [&](tk::ScriptedTerminal& t, Seen& s) { s.push_back(help()); t.key(closing); },
                                     [&](tk::ScriptedTerminal&, Seen& s) { s.push_back(help()); }});
         if (run.seen != Seen{"open", "closed"}) return std::string("F1 did not open, or the key did not close it");
       }
       return std::string();
     }},
};

// Passes RunEditor as the way to open the list, because the lines must come from the same window
// the checks drive.
TEST(EditorKeyLines, EveryLineOfTheEditorsListDoesWhatItSays) {
  ExpectEveryListedLineChecked(RunEditor, kEditorLineChecks);
}

// ---- Every line of the file dialog's list works ----

// The dialog over a folder with two leagues and a subfolder; each step
// presses keys and may note what it sees; the dialog is cancelled after the
// last, unless it was left.
EditorRun RunDialog(std::vector<std::function<void(tk::ScriptedTerminal&, std::vector<std::string>&)>> steps) {
  LeagueOnDisk alpha(Players3());
  // League and player file are renamed to the same base name, so that opening ALPHA.LGE still
  // finds its players.
  std::filesystem::rename(alpha.league, alpha.dir / "ALPHA.LGE");
  std::filesystem::rename(alpha.players, alpha.dir / "ALPHA.PYR");
  // An empty file is enough here, as the checks select BRAVO.LGE but never open it. Its name sorts
  // after ALPHA.LGE, which gives the list a known first and second row.
  testing_support::WriteFileBytes(alpha.dir / "BRAVO.LGE", {});
  // Gives the checks a folder to enter, by name and from the Directories list.
  std::filesystem::create_directory(alpha.dir / "SUB");
  ScopedCurrentDir here(alpha.dir.path());
  tk::ScriptedTerminal term;
  testing_support::DismissOpeningWindow(term);
  EditorRun run;
  size_t next = 0;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    while (next < steps.size() && t.pending() == 0) steps[next++](t, run.seen);
    // Ends the session directly, whether the dialog or an opened editor is in front. No player is
    // edited in these runs, so there are no changes to drop.
    if (t.pending() == 0) tk::Session::Current().End(0);
  }));
  // The fields players and beeps are left at their defaults, so Saved and LastNameOnDisk are of no
  // use on a result from here.
  run.status = RunProgramScripted(term).status;
  run.stops = term.stops();
  return run;
}

// Needs the dialog to be open, since the result of Find is dereferenced. Steps that run after a
// league has opened look for the "Players" window instead.
tk::Form& Dialog() { return *tk::Session::Current().Find("FileOpen"); }
std::string DialogFocus() { return Dialog().focused() ? Dialog().focused()->name() : ""; }
std::string NameBox() { return Dialog().control("Name").Text(); }
std::string DirectoryShown() {
  const std::string line = Dialog().control("DirLabel").Caption();
  // Keeps what follows the last slash, so a path ending in "/SUB" gives "SUB". Without a slash,
  // rfind gives npos, adding 1 wraps to 0, and the whole text is returned.
  return line.substr(line.rfind('/') + 1);
}

const std::map<std::string, std::function<std::string()>> kDialogLineChecks{
    {"Tab, Shift+Tab",
     []() -> std::string {
       // The dialog starts in its name box, and the Files list is the next stop.
       const auto run = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::Tab); },
                                   [](tk::ScriptedTerminal& t, Seen& s) { s.push_back(DialogFocus()); t.key(Key::BackTab); },
                                   [](tk::ScriptedTerminal&, Seen& s) { s.push_back(DialogFocus()); }});
       return run.seen == Seen{"Files", "Name"} ? "" : "focus went " + run.seen[0] + ", " + run.seen[1];
     }},
    {"a name, then Enter",
     []() -> std::string {
       // Typed in lower case on purpose of the comparison that follows: "sub" must lead into the
       // folder SUB, and "alpha.lge" below must open ALPHA.LGE.
       const auto folder = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.type("sub").key(Key::Enter); },
                                      [](tk::ScriptedTerminal&, Seen& s) { s.push_back(DirectoryShown()); }});
       const auto opened = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.type("alpha.lge").key(Key::Enter); },
                                      [](tk::ScriptedTerminal&, Seen& s) {
                                        s.push_back(tk::Session::Current().Find("Players") ? "editor" : "");
                                      }});
       if (folder.seen != Seen{"SUB"}) return "entered " + folder.seen[0];
       return opened.seen == Seen{"editor"} ? "" : "the league did not open";
     }},
    {"Left, Right, Delete",
     []() -> std::string {
       const auto run = RunDialog({[](tk::ScriptedTerminal& t, Seen&) {
                                     // Two Lefts from the end of "abc" put the caret after the a.
                                     // Delete takes the b, Right steps over the c, and the x goes
                                     // in at the end, giving "acx".
                                     t.type("abc").key(Key::Left).key(Key::Left).key(Key::Delete).key(Key::Right).type("x");
                                   },
                                   [](tk::ScriptedTerminal&, Seen& s) { s.push_back(NameBox()); }});
       return run.seen == Seen{"acx"} ? "" : "the name read " + run.seen[0];
     }},
    {"Backspace",
     []() -> std::string {
       const auto run = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.type("abc").key(Key::Backspace); },
                                   [](tk::ScriptedTerminal&, Seen& s) { s.push_back(NameBox()); }});
       return run.seen == Seen{"ab"} ? "" : "the name read " + run.seen[0];
     }},
    {"Up, Down, PgUp, PgDn",
     []() -> std::string {
       // Selecting a file copies its name into the name box, so that box tells where the list
       // stands. With two files, a page moves to the other end just as a single row does.
       const auto run = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::Tab).key(Key::Down); },
                                   [](tk::ScriptedTerminal& t, Seen& s) { s.push_back(NameBox()); t.key(Key::Up); },
                                   [](tk::ScriptedTerminal& t, Seen& s) { s.push_back(NameBox()); t.key(Key::PageDown); },
                                   [](tk::ScriptedTerminal& t, Seen& s) { s.push_back(NameBox()); t.key(Key::PageUp); },
                                   [](tk::ScriptedTerminal&, Seen& s) { s.push_back(NameBox()); }});
       const Seen expected{"BRAVO.LGE", "ALPHA.LGE", "BRAVO.LGE", "ALPHA.LGE"};
       return run.seen == expected ? "" : "the name box read " + run.seen[0] + ", " + run.seen[1] + ", ...";
     }},
    {"Home, End",
     []() -> std::string {
       const auto list = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::Tab).key(Key::End); },
                                    [](tk::ScriptedTerminal& t, Seen& s) { s.push_back(NameBox()); t.key(Key::Home); },
                                    [](tk::ScriptedTerminal&, Seen& s) { s.push_back(NameBox()); }});
       // Typing b, then a at the start and c at the end gives "abc" only if both keys moved the
       // caret.
       const auto name = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.type("b").key(Key::Home).type("a").key(Key::End).type("c"); },
                                    [](tk::ScriptedTerminal&, Seen& s) { s.push_back(NameBox()); }});
       if (list.seen != Seen{"BRAVO.LGE", "ALPHA.LGE"}) return "the list went to " + list.seen[0];
       return name.seen == Seen{"abc"} ? "" : "the name read " + name.seen[0];
     }},
    {"letters, in a list",
     []() -> std::string {
       const auto run = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::Tab).type("b"); },
                                   [](tk::ScriptedTerminal&, Seen& s) { s.push_back(NameBox()); }});
       return run.seen == Seen{"BRAVO.LGE"} ? "" : "went to " + run.seen[0];
     }},
    {"Enter, in a list",
     []() -> std::string {
       // Tab moves into Files, where Enter takes the first file, ALPHA.LGE, the one with a real
       // league behind it.
       const auto file = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::Tab).key(Key::Enter); },
                                    [](tk::ScriptedTerminal&, Seen& s) {
                                      s.push_back(tk::Session::Current().Find("Players") ? "editor" : "");
                                    }});
       // End selects the last directory, which is SUB, so the test does not depend on how many
       // entries stand above it.
       const auto folder = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { Tabs(2)(t); t.key(Key::End).key(Key::Enter); },
                                      [](tk::ScriptedTerminal&, Seen& s) { s.push_back(DirectoryShown()); }});
       if (file.seen != Seen{"editor"}) return std::string("Enter in the Files list did not open the league");
       return folder.seen == Seen{"SUB"} ? "" : "Enter in the Directories list entered " + folder.seen[0];
     }},
    {"Enter, Space",
     []() -> std::string {
       for (const Step& press : {Step([](tk::ScriptedTerminal& t) { t.key(Key::Enter); }),
                                 Step([](tk::ScriptedTerminal& t) { t.type(" "); })}) {
         // The name is typed first and four Tabs then lead to OK. Passing through the lists on the
         // way must not change the name, or another league or none would open.
         const auto run = RunDialog({[&](tk::ScriptedTerminal& t, Seen&) { t.type("alpha.lge"); Tabs(4)(t); press(t); },
                                     [](tk::ScriptedTerminal&, Seen& s) {
                                       s.push_back(tk::Session::Current().Find("Players") ? "editor" : "");
                                     }});
         if (run.seen != Seen{"editor"}) return std::string("OK did not open the league named");
       }
       return std::string();
     }},
    {"Esc",
     []() -> std::string {
       // As in the editor, the second step can run only if the key failed to end the program.
       const auto run = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::Escape); },
                                   [](tk::ScriptedTerminal&, Seen& s) { s.push_back("still up"); }});
       return run.seen.empty() && run.status == 0 ? "" : "Esc did not cancel";
     }},
    {"Ctrl+Z, Ctrl+C",
     []() -> std::string {
       const auto stopped = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.type("ab").ctrl('z'); },
                                       [](tk::ScriptedTerminal&, Seen& s) { s.push_back(NameBox()); }});
       if (stopped.stops != 1 || stopped.seen != Seen{"ab"}) return std::string("Ctrl+Z did not stop and go on");
       const auto ended = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.interrupt(); }});
       // The interrupt has to end the program with 130. The End call in RunDialog would give 0
       // instead.
       return ended.status == 130 ? std::string() : std::string("Ctrl+C did not leave at once");
     }},
    {"mouse",
     []() -> std::string {
       // Declared outside the steps because the position is known only once the dialog is up, and
       // the second step needs what the first one worked out.
       int file_col = 0, file_row = 0;
       const auto run = RunDialog({[&](tk::ScriptedTerminal& t, Seen&) {
                                     const tk::Control& files = Dialog().control("Files");
                                     // The bounds of a control are relative to the dialog's inner
                                     // area, while clicks take screen positions, so the origin of
                                     // that area is added.
                                     file_col = Dialog().client_col() + files.bounds().left + 2;
                                     file_row = Dialog().client_row() + files.bounds().top + 2;  // the second file
                                     t.click(file_col, file_row);
                                   },
                                   [&](tk::ScriptedTerminal& t, Seen& s) {
                                     s.push_back(NameBox());
                                     // One row above the second file is ALPHA.LGE, so the double
                                     // click must open it and bring up the editor, although the
                                     // first click had selected BRAVO.LGE.
                                     t.wheel(file_col, file_row, false).double_click(file_col, file_row - 1);
                                   },
                                   [](tk::ScriptedTerminal&, Seen& s) {
                                     s.push_back(tk::Session::Current().Find("Players") ? "editor" : "");
                                   }});
       return run.seen == Seen{"BRAVO.LGE", "editor"} ? "" : "saw " + run.seen[0] + ", then " + run.seen.back();
     }},
    {"F1, Esc or Enter",
     []() -> std::string {
       for (const Key closing : {Key::Escape, Key::Enter, Key::F1}) {
         const auto run = RunDialog({[](tk::ScriptedTerminal& t, Seen&) { t.key(Key::F1); },
                                     [&](tk::ScriptedTerminal& t, Seen& s) {
                                       s.push_back(tk::Session::Current().Find("KeyHelp") ? "open" : "closed");
                                       t.key(closing);
                                     },
                                     [](tk::ScriptedTerminal&, Seen& s) {
                                       s.push_back(tk::Session::Current().Find("KeyHelp") ? "open" : "closed");
                                     }});
         // The same two readings are wanted for each closing key; the first that fails ends the
         // check.
         if (run.seen != Seen{"open", "closed"}) return std::string("F1 did not open, or the key did not close it");
       }
       return std::string();
     }},
};

// Shares its logic with the editor's test and differs only in the runner and the table, so a new
// line in the dialog's help needs just an entry in kDialogLineChecks.
TEST(DialogKeyLines, EveryLineOfTheFileDialogsListDoesWhatItSays) {
  ExpectEveryListedLineChecked(RunDialog, kDialogLineChecks);
}

}  // namespace
