// SPDX-License-Identifier: MIT
// The toolkit rules later windows depend on, driven through a probe form on
// the scripted terminal: focus order and events, list selection and double
// clicks, option groups, access keys, the gauge's refusals, message boxes and
// the error report.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "support/program_script.h"
#include "support/scripted_run.h"
#include "toolkit/forms/session.h"

namespace {

using testing_support::Bounded;
using testing_support::RunScripted;
using tk::ControlKind;
using tk::Key;

// Entries stand in the order the events arrive, so comparing the whole vector checks order as well
// as occurrence. The vector is global because the event procedures are plain functions; a test
// that runs the probe twice has to clear it between runs.
std::vector<std::string> g_log;
void Log(const std::string& line) { g_log.push_back(line); }

void Text1_GotFocus(int16_t i) { Log("Text1(" + std::to_string(i) + ") GotFocus"); }
void Text1_LostFocus(int16_t i) { Log("Text1(" + std::to_string(i) + ") LostFocus"); }
// The key comes by reference, and what the procedure leaves in it is what the text box acts on. It
// is logged before being altered, so the log holds the key as it arrived: typing "axb" logs 97,
// 120 and 98 but leaves "Ab" in the box.
void Text1_KeyPress(int16_t i, int16_t& key) {
  Log("Text1(" + std::to_string(i) + ") KeyPress " + std::to_string(key));
  if (key == 'x') key = 0;  // dropped
  if (key == 'a') key = 'A';
}
// Kept apart from g_log so that tests comparing that log entry by entry need not list every text
// change. The fixture does not clear this one; the test that reads it does so for each case.
std::vector<std::string> g_changes;
void Text1_Change(int16_t i) {
  // The text is read back from the control while the event runs, so each entry shows what the box
  // held at that moment, after the edit.
  g_changes.push_back("Text1(" + std::to_string(i) + ") Change " + tk::Session::Current().Find("Probe")->control("Text1", i).Text());
}
void List1_Click() { Log("List1 Click"); }
void List1_DblClick() { Log("List1 DblClick"); }
void List1_GotFocus() { Log("List1 GotFocus"); }
void Option1_Click(int16_t i) { Log("Option1(" + std::to_string(i) + ") Click"); }
void Command1_GotFocus() { Log("Command1 GotFocus"); }
void Command1_Click() { Log("Command1 Click"); }
void Command2_Click() { Log("Command2 Click"); }
void Custom1_Click() { Log("Custom1 Click"); }
// The second argument comes out as a line of its own in the error report, which the report test
// expects as "record 7".
void Command3_Click() { throw tk::RuntimeError(tk::kSubscriptOutOfRange, "record 7"); }

// An index of -1 marks a control that is not part of an array. The number before the flags is the
// tab order, 0 to 10. The hidden, disabled and no-tab-stop rows are there for Tab to pass over, so
// changing flags, positions or order here changes the expected lists and click cells in the tests
// below.
constexpr std::array kControls{
    tk::ControlRow{ControlKind::TextBox, "Text1", 0, 1, 1, 10, 3, 15, 1, "", 0, 0},
    tk::ControlRow{ControlKind::TextBox, "Text1", 1, 1, 4, 10, 3, 15, 1, "", 1, 0},
    tk::ControlRow{ControlKind::TextBox, "Text2", -1, 1, 7, 10, 3, 15, 1, "", 2, tk::kHidden},
    tk::ControlRow{ControlKind::ListBox, "List1", -1, 20, 1, 20, 6, 15, 1, "", 3, 0},
    tk::ControlRow{ControlKind::OptionButton, "Option1", 0, 45, 1, 12, 1, 0, 2, "Rookies", 4, tk::kSelected},
    tk::ControlRow{ControlKind::OptionButton, "Option1", 1, 45, 2, 15, 1, 0, 2, "Free Agents", 5, tk::kNoTabStop},
    tk::ControlRow{ControlKind::CommandButton, "Command1", -1, 45, 5, 12, 3, 0, 2, "&Save", 6, 0},
    tk::ControlRow{ControlKind::CommandButton, "Command2", -1, 45, 9, 12, 3, 0, 2, "&Quit", 7, tk::kDisabled},
    tk::ControlRow{ControlKind::MhCommand, "Custom1", -1, 60, 5, 15, 2, 15, 12, "&Heal", 8, 0},
    tk::ControlRow{ControlKind::CommandButton, "Command3", -1, 60, 9, 12, 3, 0, 2, "&Fail", 9, 0},
    tk::ControlRow{ControlKind::MhGauge, "Gage", -1, 1, 15, 30, 3, 0, 7, "", 10, tk::kFrameSingle},
};

// One row serves a whole control array, whose procedures receive the index. Focus events are wired
// just for Text1, List1 and Command1, which is why the expected logs show no focus entry when
// Custom1 or an option button is reached. Wiring another event to g_log would add entries to the
// exact comparisons.
const std::array kWiring{
    tk::Wiring{"Text1", tk::Event::GotFocus, &Text1_GotFocus},
    tk::Wiring{"Text1", tk::Event::LostFocus, &Text1_LostFocus},
    tk::Wiring{"Text1", tk::Event::KeyPress, &Text1_KeyPress},
    tk::Wiring{"Text1", tk::Event::Change, &Text1_Change},
    tk::Wiring{"List1", tk::Event::Click, &List1_Click},
    tk::Wiring{"List1", tk::Event::DblClick, &List1_DblClick},
    tk::Wiring{"List1", tk::Event::GotFocus, &List1_GotFocus},
    tk::Wiring{"Option1", tk::Event::Click, &Option1_Click},
    tk::Wiring{"Command1", tk::Event::GotFocus, &Command1_GotFocus},
    tk::Wiring{"Command1", tk::Event::Click, &Command1_Click},
    tk::Wiring{"Command2", tk::Event::Click, &Command2_Click},
    tk::Wiring{"Custom1", tk::Event::Click, &Custom1_Click},
    tk::Wiring{"Command3", tk::Event::Click, &Command3_Click},
};

// The form fills an 80 by 25 screen and has a single frame, which puts its client area one cell in
// from the corner. Its name is also what Find looks up in Text1_Change and what the error report
// prints as PROBE.
const tk::FormLayout kProbe{"Probe", 0, 0, 80, 25, 0, 2, "Probe", tk::FrameStyle::Single, false, false, false,
                          kControls, kWiring, nullptr};

// Tests call this again from their callbacks and rely on getting the form already loaded, with its
// current texts and selection, not a fresh one.
tk::Form& Probe() { return tk::Session::Current().Load(kProbe); }

// The probe's client area starts at screen cell (1, 1).
constexpr int kClient = 1;

// The list is filled before the form is shown, so the first screen already has its lines. Seven
// names in a list with four visible rows force scrolling, and Bravo (1) and Baker (3) share a
// first letter for the letter search. No line is selected at the start.
void ShowProbe() {
  tk::Form& form = Probe();
  auto& list = form.get<tk::ListBox>("List1");
  for (const char* name : {"Alpha", "Bravo", "Charlie", "Baker", "Delta", "Echo", "Foxtrot"}) list.AddItem(name);
  tk::Session::Current().Show(form, true);
}

// For tests that show the probe and read g_log. The log outlives each test, so it is emptied
// before each one; the terminal is a member and therefore new for each.
class ToolkitForms : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  tk::ScriptedTerminal term;
};

TEST_F(ToolkitForms, FirstControlInTabOrderGetsTheFocusAndTabSkipsDisabledAndHidden) {
  std::vector<std::string> visited;
  // The callback runs whenever the queued input is used up. Queuing more keeps the program going
  // and brings the callback back; queuing nothing ends the run.
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    auto* focused = Probe().focused();
    visited.push_back(focused->name() + "(" + std::to_string(focused->index()) + ")");
    // Seven controls accept Tab, so nine visits cover one full round plus two more, which shows
    // the wrap back to Text1(0) and Text1(1). The gauge is last in tab order but is not visited.
    if (visited.size() < 9) t.key(Key::Tab);
  });
  // True when the run ended because the callback queued nothing more, and not because the program
  // ended itself.
  EXPECT_TRUE(RunScripted(term, ShowProbe).script_exhausted);
  // Text2 is hidden, Option1(1) no tab stop, Command2 disabled.
  const std::vector<std::string> expected{"Text1(0)", "Text1(1)", "List1(-1)", "Option1(0)", "Command1(-1)",
                                          "Custom1(-1)", "Command3(-1)", "Text1(0)", "Text1(1)"};
  EXPECT_EQ(visited, expected);
}

TEST_F(ToolkitForms, LostFocusComesBeforeGotFocusAndShiftTabGoesBack) {
  term.key(Key::Tab).key(Key::BackTab);
  RunScripted(term, ShowProbe);
  const std::vector<std::string> expected{"Text1(0) GotFocus", "Text1(0) LostFocus", "Text1(1) GotFocus",
                                          "Text1(1) LostFocus", "Text1(0) GotFocus"};
  EXPECT_EQ(g_log, expected);
}

TEST_F(ToolkitForms, ClickedButtonTakesTheFocusBeforeItsClick) {
  // Command1 lies at (45, 5) in the client area and is three rows high, so this is screen cell
  // (51, 7), on the middle row of its face.
  term.click(kClient + 45 + 5, kClient + 6);
  RunScripted(term, ShowProbe);
  const std::vector<std::string> expected{"Text1(0) GotFocus", "Text1(0) LostFocus", "Command1 GotFocus",
                                          "Command1 Click"};
  EXPECT_EQ(g_log, expected);
}

TEST_F(ToolkitForms, AccessKeyMovesFocusThenClicks) {
  // The three keys arrive one after another, so Alt+H is pressed while Command1 has the focus.
  // Custom1 logs its Click alone because its GotFocus is not wired.
  term.alt('s').alt('h').alt('q');
  RunScripted(term, ShowProbe);
  // Command2 is disabled: its access key does nothing.
  const std::vector<std::string> expected{"Text1(0) GotFocus", "Text1(0) LostFocus", "Command1 GotFocus",
                                          "Command1 Click", "Custom1 Click"};
  EXPECT_EQ(g_log, expected);
}

TEST_F(ToolkitForms, ButtonReachedByTabActsOnEnterAndSpace) {
  // The mouse click gives the button the focus and is itself the first of the three clicks
  // counted; Enter and the space bar add the other two.
  term.click(kClient + 45 + 5, kClient + 6).key(Key::Enter).type(" ");
  RunScripted(term, ShowProbe);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Command1 Click"), 3);
}

TEST_F(ToolkitForms, KeyPressSeesEveryTypedKeyAndCanDropOrChangeIt) {
  std::string text;
  // Traced through Text1_KeyPress: a becomes A, x is dropped, b gives "Ab", Backspace leaves "A",
  // and c gives "Ac".
  term.type("axb").key(Key::Backspace).type("c");
  term.on_script_end([&](tk::ScriptedTerminal&) { text = Probe().control("Text1", 0).Text(); });
  RunScripted(term, ShowProbe);
  EXPECT_EQ(text, "Ac");
  // Entry 0 is the GotFocus from showing the form, so entries 1 to 3 are a, x and b, and entry 4
  // is the Backspace, which reaches KeyPress as 8.
  EXPECT_EQ(g_log[1], "Text1(0) KeyPress 97");
  EXPECT_EQ(g_log[4], "Text1(0) KeyPress 8");
}

TEST_F(ToolkitForms, TextBoxEditingKeys) {
  std::string text;
  // KeyPress stores the a as A, giving "Abcd". Home and Delete remove that A, End and Left put the
  // caret before the d, and Z goes in there, giving "bcZd".
  term.type("abcd").key(Key::Home).key(Key::Delete).key(Key::End).key(Key::Left).type("Z");
  term.on_script_end([&](tk::ScriptedTerminal&) { text = Probe().control("Text1", 0).Text(); });
  RunScripted(term, ShowProbe);
  EXPECT_EQ(text, "bcZd");
}

// Change comes once for every edit that changes the text, typed or set by
// the program, and never for one that leaves it as it was.
TEST_F(ToolkitForms, TextBoxRaisesChangeForEveryEditThatChangesItsText) {
  struct Case {
    const char* what;
    std::function<void(tk::ScriptedTerminal&)> keys;
    std::vector<std::string> texts;  // the box's text at each Change
  };
  // The keys avoid the letter a, which KeyPress would turn into A. In the marked case the second q
  // replaces the first, and a second Change is expected even though the text reads the same
  // afterwards. A paste counts one Change for each character.
  const std::vector<Case> cases{
      {"typed, then taken back", [](tk::ScriptedTerminal& t) { t.type("bc").key(Key::Backspace); }, {"b", "bc", "b"}},
      {"Backspace and Delete with nothing to remove",
       [](tk::ScriptedTerminal& t) { t.key(Key::Backspace).key(Key::Delete).key(Key::Left); }, {}},
      {"a key its KeyPress drops", [](tk::ScriptedTerminal& t) { t.type("x"); }, {}},
      {"Delete inside the text",
       [](tk::ScriptedTerminal& t) { t.type("bc").key(Key::Home).key(Key::Delete).key(Key::Right); },
       {"b", "bc", "c"}},
      {"marked by Tab and typed over, by the same letter too",
       [](tk::ScriptedTerminal& t) { t.type("q").key(Key::Tab).key(Key::BackTab).type("q"); }, {"q", "q"}},
      {"a paste", [](tk::ScriptedTerminal& t) { t.paste("bc"); }, {"b", "bc"}},
  };
  for (const Case& c : cases) {
    g_changes.clear();
    tk::ScriptedTerminal t;
    c.keys(t);
    // Setting the same text twice must give a single Change. The other box of the array is used so
    // that its entry cannot be mistaken for one made by the case's keys, and it comes last because
    // this runs after them.
    t.on_script_end([](tk::ScriptedTerminal&) {
      Probe().control("Text1", 1).SetText("set");
      Probe().control("Text1", 1).SetText("set");
    });
    RunScripted(t, ShowProbe);
    std::vector<std::string> expected;
    for (const std::string& text : c.texts) expected.push_back("Text1(0) Change " + text);
    expected.push_back("Text1(1) Change set");
    EXPECT_EQ(g_changes, expected) << c.what;
  }
}

TEST_F(ToolkitForms, SettingListIndexRaisesClickOnlyWhenItChanges) {
  std::vector<std::string> log_after;
  bool refused = false;
  term.on_script_end([&](tk::ScriptedTerminal&) {
    auto& list = Probe().get<tk::ListBox>("List1");
    // Removes the focus entry made when the form was shown, leaving just what the calls below
    // raise.
    g_log.clear();
    // Going to 2 raises Click, setting 2 again does not, -1 takes the selection away without a
    // Click, and 0 raises the second one. Valid lines are 0 to 6, so 7 must throw.
    list.SetListIndex(2);
    list.SetListIndex(2);
    list.SetListIndex(-1);
    list.SetListIndex(0);
    try {
      list.SetListIndex(7);
    } catch (const tk::RuntimeError& e) {
      refused = std::string(e.what()) == "Invalid property array index";
    }
    // Copied after the refused call, so the comparison also shows that the refusal raises no
    // Click.
    log_after = g_log;
  });
  RunScripted(term, ShowProbe);
  EXPECT_EQ(log_after, (std::vector<std::string>{"List1 Click", "List1 Click"}));
  EXPECT_TRUE(refused);
}

// Clearing a list at once leaves what removing entry 0 until none is left
// does: no event, no selection, and new lines shown from the top.
TEST_F(ToolkitForms, ClearingAListIsRemovingEveryEntryFromTheTop) {
  // The numbers start at -2 because -1 is a real ListIndex, the one for no selection; a field left
  // unset can then not pass for a result.
  struct Outcome {
    std::vector<std::string> log;
    int16_t index_after_clear = -2;
    int16_t count_after_clear = -2;
    std::string first_shown;
    int16_t index_after_refill = -2;
  };
  const auto run = [](bool at_once) {
    Outcome outcome;
    tk::ScriptedTerminal t;
    int step = 0;
    t.on_script_end([&](tk::ScriptedTerminal& term) {
      auto& list = Probe().get<tk::ListBox>("List1");
      if (step++ == 0) {
        list.SetListIndex(6);  // the last line, which scrolls the list
        // Drops the Click that the selection just raised, so that an event from the clearing
        // itself would stand out.
        g_log.clear();
        if (at_once) list.Clear();
        else
          while (list.ListCount() != 0) list.RemoveItem(0);
        outcome.index_after_clear = list.ListIndex();
        outcome.count_after_clear = list.ListCount();
        for (const char* name : {"Zulu", "Yankee"}) list.AddItem(name);
        term.key(Key::Tab).key(Key::Tab).key(Key::Down);  // into the list, then its first line
        return;
      }
      outcome.first_shown = term.text(kClient + 21, kClient + 2, 6);
      outcome.index_after_refill = list.ListIndex();
      outcome.log = g_log;
    });
    RunScripted(t, ShowProbe);
    return outcome;
  };
  // Removing line by line is the reference: its results are checked against fixed values, and the
  // run with Clear is then compared with it, including the full log of events.
  const Outcome removed = run(false);
  const Outcome cleared = run(true);
  EXPECT_EQ(removed.index_after_clear, -1);
  EXPECT_EQ(removed.count_after_clear, 0);
  EXPECT_EQ(removed.first_shown, "Zulu  ");
  EXPECT_EQ(removed.index_after_refill, 0);
  EXPECT_EQ(cleared.log, removed.log);
  EXPECT_EQ(cleared.index_after_clear, removed.index_after_clear);
  EXPECT_EQ(cleared.count_after_clear, removed.count_after_clear);
  EXPECT_EQ(cleared.first_shown, removed.first_shown);
  EXPECT_EQ(cleared.index_after_refill, removed.index_after_refill);
}

TEST_F(ToolkitForms, DoubleClickReplacesTheSecondClick) {
  const int line_row = kClient + 1 + 2;  // second line of the list (below its frame)
  // The list's first line is on screen row 3, below the frame, so row 4 is Bravo, index 1. The
  // first press selects it and raises Click; the second raises DblClick in place of another Click.
  term.double_click(kClient + 25, line_row);
  int16_t index = -1;
  term.on_script_end([&](tk::ScriptedTerminal&) { index = Probe().get<tk::ListBox>("List1").ListIndex(); });
  RunScripted(term, ShowProbe);
  EXPECT_EQ(index, 1);
  const std::vector<std::string> expected{"Text1(0) GotFocus", "Text1(0) LostFocus", "List1 GotFocus",
                                          "List1 Click", "List1 DblClick"};
  EXPECT_EQ(g_log, expected);
}

TEST_F(ToolkitForms, TwoSlowClicksAreTwoClicksNotADoubleClick) {
  const int row = kClient + 2;
  term.click(kClient + 25, row).click(kClient + 25, kClient + 3).click(kClient + 25, row);
  RunScripted(term, ShowProbe);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "List1 Click"), 3);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "List1 DblClick"), 0);
}

TEST_F(ToolkitForms, ListKeysMoveTheSelection) {
  struct Case {
    std::vector<Key> keys;
    std::string letters;
    int16_t expected;
  };
  const std::vector<Case> cases{
      {{Key::Down}, "", 0},          {{Key::Down, Key::Down, Key::Up}, "", 0},
      {{Key::End}, "", 6},           {{Key::End, Key::Home}, "", 0},
      {{Key::PageDown}, "", 3},      {{Key::End, Key::PageUp}, "", 3},
      {{}, "b", 1},                  {{}, "bb", 3},
      {{}, "bbb", 1},                {{}, "z", -1},
  };
  for (const Case& c : cases) {
    tk::ScriptedTerminal t;
    // The list is the third tab stop, so two Tabs are needed before its keys; sent earlier, the
    // letters would go into Text1.
    t.key(Key::Tab).key(Key::Tab);  // to the list
    for (Key k : c.keys) t.key(k);
    t.type(c.letters);
    int16_t index = -2;
    t.on_script_end([&](tk::ScriptedTerminal&) { index = Probe().get<tk::ListBox>("List1").ListIndex(); });
    RunScripted(t, ShowProbe);
    EXPECT_EQ(index, c.expected) << "letters '" << c.letters << "', " << c.keys.size() << " keys";
  }
}

TEST_F(ToolkitForms, WheelAndScrollBarScrollTheListWithoutChangingTheSelection) {
  // Seven lines in four rows: the scroll bar is in the frame's right column.
  const int bar_col = kClient + 20 + 19;
  const int first_line_row = kClient + 2;
  std::vector<std::string> first_shown;
  int step = 0;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    first_shown.push_back(t.text(kClient + 21, first_line_row, 7));
    switch (step++) {
      case 0: t.wheel(kClient + 25, first_line_row, false); break;
      case 1: t.wheel(kClient + 25, first_line_row, true); break;
      case 2: t.click(bar_col, first_line_row + 3); break;  // the down arrow
      default: break;
    }
  });
  RunScripted(term, ShowProbe);
  EXPECT_EQ(first_shown, (std::vector<std::string>{"Alpha  ", "Baker  ", "Alpha  ", "Bravo  "}));
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "List1 Click"), 0);
}

TEST_F(ToolkitForms, ResizeRepaintsTheSameScreen) {
  size_t before = 0;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    // Zero means the first call has not happened yet. By then the form has been painted, so the
    // count stored is at least 1 and the second call queues nothing.
    if (before == 0) {
      before = t.screens().size();
      t.resize();
    }
  });
  RunScripted(term, ShowProbe);
  // Checked before indexing: exactly one screen was added, so index before is the repaint and
  // before - 1 the last screen ahead of it.
  ASSERT_EQ(term.screens().size(), before + 1);
  EXPECT_EQ(term.screens()[before], term.screens()[before - 1]);
}

TEST_F(ToolkitForms, OptionGroupIsExclusiveAndArrowsMoveWithinIt) {
  std::vector<bool> values;
  auto record = [&] {
    values.push_back(Probe().get<tk::OptionButton>("Option1", 0).Value());
    values.push_back(Probe().get<tk::OptionButton>("Option1", 1).Value());
  };
  term.click(kClient + 46, kClient + 2);  // Free Agents
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    record();
    // Two values mean one recording was made. Up then moves to Option1(0), which selects it and
    // raises its Click; the second recording makes four values and ends the run.
    if (values.size() == 2) t.key(Key::Up);
  });
  RunScripted(term, ShowProbe);
  EXPECT_EQ(values, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Option1(1) Click"), 1);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Option1(0) Click"), 1);
}

TEST_F(ToolkitForms, ControlsAreFoundByNameWithoutRegardToCase) {
  bool same = false;
  term.on_script_end([&](tk::ScriptedTerminal&) { same = &Probe().control("GAGE") == &Probe().control("Gage"); });
  RunScripted(term, ShowProbe);
  EXPECT_TRUE(same);
}

TEST_F(ToolkitForms, GaugeRefusesValuesOutsideItsRangeAndWarnsOfAnInvertedRange) {
  std::vector<std::string> errors;
  std::vector<int16_t> values;
  bool box_shown = false;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    // A message box runs its own input loop inside the gauge call that opened it, so this callback
    // can be entered again before that call returns. The box test has to come first: by the last
    // SetMax, errors already holds an entry, and the check below would return without pressing
    // Enter.
    if (t.shows("Min can't be greater than Max")) {
      box_shown = t.shows("MhGauge Error!");
      t.key(Key::Enter);
      return;
    }
    if (!errors.empty()) return;
    auto& gauge = Probe().get<tk::MhGauge>("GAGE");
    gauge.SetMax(50);
    gauge.SetMin(1);
    gauge.SetValue(40);
    values.push_back(gauge.Value());
    gauge.SetMax(30);  // lowering Max below Value lowers Value
    values.push_back(gauge.Value());
    try {
      gauge.SetValue(31);
    } catch (const tk::RuntimeError& e) {
      errors.emplace_back(e.what());
    }
    values.push_back(gauge.Value());
    try {
      // Min is 1 by now, so a Max of 0 would invert the range. It is refused, and Max is still 30
      // afterwards.
      gauge.SetMax(0);
    } catch (const tk::RuntimeError& e) {
      errors.emplace_back(e.what());
    }
    values.push_back(gauge.Max());
  }));
  RunScripted(term, ShowProbe);
  EXPECT_EQ(values, (std::vector<int16_t>{40, 30, 30, 30}));
  EXPECT_EQ(errors, (std::vector<std::string>{"Invalid property value", "Invalid property value"}));
  EXPECT_TRUE(box_shown);
}

// A busy program on a real terminal skips the frames the terminal would not
// show yet, and the last state is on the screen once the program has
// handled the next event.
TEST_F(ToolkitForms, GaugeMovesUnseenWhileFramesWaitAndItsLastStateShowsAfterwards) {
  size_t screens_while_busy = 0;
  std::string bar;
  term.on_script_end(Bounded([&](tk::ScriptedTerminal& t) {
    if (!bar.empty()) return;
    if (screens_while_busy != 0) {
      bar = t.text(kClient + 2, kClient + 16, 28);  // the row inside its frame
      return;
    }
    auto& gauge = Probe().get<tk::MhGauge>("GAGE");
    // From here the terminal reports that no frame is due, so the hundred changes below must not
    // add a screen.
    t.set_frames_due(false);
    const size_t before = t.screens().size();
    gauge.SetMax(100);
    gauge.SetMin(1);
    for (int16_t v = 1; v <= 100; ++v) gauge.SetValue(v);
    // The stored count doubles as the marker that this part has run, so an expected value of 1
    // means no screens were added.
    screens_while_busy = t.screens().size() - before + 1;  // +1: never zero
    // Gives the program one more event to handle; after it the gauge must be painted, and the next
    // call reads the bar.
    t.key(Key::Tab);
  }));
  RunScripted(term, ShowProbe);
  EXPECT_EQ(screens_while_busy, 1u);
  EXPECT_NE(bar.find("100%"), std::string::npos) << bar;
}

// The answer is "enter", "escape", "tab enter", or a letter that is pressed with Alt. It also
// becomes part of the test's name, so it must stay unique for each kind of box.
struct MessageBoxCase {
  int16_t buttons;
  std::string answer_by;
  int16_t expected;
};

// GoogleTest finds this overload by the argument's type and uses it to describe the parameter when
// a case fails.
void PrintTo(const MessageBoxCase& c, std::ostream* os) {
  *os << (c.buttons == tk::kMsgBoxOk ? "OK" : "Yes/No") << " box answered by " << c.answer_by;
}

class MessageBoxAnswers : public ::testing::TestWithParam<MessageBoxCase> {};

TEST_P(MessageBoxAnswers, ReturnTheCodeOfTheChosenButton) {
  const MessageBoxCase& c = GetParam();
  tk::ScriptedTerminal t;
  if (c.answer_by == "enter") t.key(Key::Enter);
  else if (c.answer_by == "escape") t.key(Key::Escape);
  else if (c.answer_by == "tab enter") t.key(Key::Tab).key(Key::Enter);
  else t.alt(c.answer_by[0]);
  // Zero is none of the expected codes, so a box that never returned an answer cannot pass.
  int16_t answer = 0;
  RunScripted(t, [&] { answer = tk::Session::Current().MsgBox("Proceed?", c.buttons, "Question"); });
  EXPECT_EQ(answer, c.expected);
}

// OK answers 1, Yes 6 and No 7. Enter takes Yes as the first button, and Tab moves on to No.
// Escape counts as No, but as OK in a box that has no other button.
INSTANTIATE_TEST_SUITE_P(Toolkit, MessageBoxAnswers,
                         ::testing::Values(MessageBoxCase{tk::kMsgBoxOk, "enter", 1},
                                           MessageBoxCase{tk::kMsgBoxOk, "escape", 1},
                                           MessageBoxCase{tk::kMsgBoxYesNo, "enter", 6},
                                           MessageBoxCase{tk::kMsgBoxYesNo, "tab enter", 7},
                                           MessageBoxCase{tk::kMsgBoxYesNo, "y", 6},
                                           MessageBoxCase{tk::kMsgBoxYesNo, "n", 7},
                                           MessageBoxCase{tk::kMsgBoxYesNo, "escape", 7}),
                         [](const auto& info) {
                           std::string name = std::string(info.param.buttons == tk::kMsgBoxOk ? "Ok" : "YesNo") +
                                              "_by_" + info.param.answer_by;
                           // Test names may hold only letters, digits and underscores, so "tab
                           // enter" turns into YesNo_by_tab_enter.
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

TEST(MessageBox, IsCentredWithItsTitleOrAnEmptyTitleBarAndItsButtons) {
  tk::ScriptedTerminal t;
  t.on_script_end(Bounded([](tk::ScriptedTerminal& s) {
    EXPECT_TRUE(s.shows("Invalid League File"));
    EXPECT_TRUE(s.shows("OK"));
    // No title: the top frame row is an unbroken line.
    int top = -1;
    for (int row = 0; row < tk::Screen::kRows && top < 0; ++row)
      if (s.row_text(row).find("┌") != std::string::npos) top = row;
    // A failed assertion here returns from the callback alone, before Enter is queued.
    ASSERT_GE(top, 0);
    const std::string frame_row = s.row_text(top);
    // The frame characters take several bytes each, so these are byte offsets and not screen
    // columns; they serve only to cut the stretch between the corners out of the same string.
    const auto left = frame_row.find("┌");
    const auto right = frame_row.find("┐");
    ASSERT_NE(right, std::string::npos);
    EXPECT_EQ(frame_row.substr(left, right - left).find(' '), std::string::npos) << frame_row;
    s.key(Key::Enter);
  }));
  const auto outcome = RunScripted(t, [] { tk::Session::Current().MsgBox("Invalid League File"); });
  EXPECT_EQ(outcome.status, 0);
  // Centred: as many blank columns left of the box as right of it.
  const tk::Screen& before = t.screens().front();
  // Counts the columns of background 0 from each edge on row 12, the middle of 25 rows. The two
  // may differ by one, since an odd number of spare columns cannot be split evenly.
  int left = 0, right = 0;
  for (int col = 0; col < tk::Screen::kCols && before.at(col, 12).back == 0; ++col) ++left;
  for (int col = tk::Screen::kCols - 1; col >= 0 && before.at(col, 12).back == 0; --col) ++right;
  EXPECT_LE(std::abs(left - right), 1);
}

TEST(MessageBox, TooLongATextIsCutSoTheBoxAndItsButtonFitTheScreen) {
  tk::ScriptedTerminal t;
  // Over 3,000 characters, while a screen of 80 by 25 has 2,000 cells, so the text cannot fit
  // whatever the width of the box.
  const std::string path = "Not a regular file: /" + std::string(3000, 'd') + "/LEAGUE.PYR";
  bool button_shown = false, frame_closed = false, cut = false;
  t.on_script_end(Bounded([&](tk::ScriptedTerminal& s) {
    button_shown = s.shows("OK");
    cut = s.shows("ddd...");
    for (int row = 0; row < tk::Screen::kRows; ++row)
      frame_closed = frame_closed || s.row_text(row).find("└") != std::string::npos;
    s.key(Key::Enter);
  }));
  EXPECT_EQ(RunScripted(t, [&] { tk::Session::Current().MsgBox(path); }).status, 0);
  EXPECT_TRUE(button_shown);
  EXPECT_TRUE(frame_closed);
  EXPECT_TRUE(cut);
}

TEST_F(ToolkitForms, RuntimeErrorInAnEventProcedureEndsThroughTheErrorReport) {
  // Alt+F clicks Command3, whose procedure throws. With an interactive terminal the report also
  // waits for a key, unlike in the next test.
  term.alt('f');
  term.set_interactive(true);
  const auto outcome = RunScripted(term, ShowProbe);
  EXPECT_EQ(outcome.status, 255);
  const std::vector<std::string> expected{"Subscript out of range in module PROBE", "record 7",
                                          "Press any key to return to system"};
  EXPECT_EQ(term.report_lines(), expected);
  EXPECT_TRUE(term.report_waited());
}

TEST(ErrorReport, DoesNotWaitForAKeyWithoutATerminalAndNamesTheMainModule) {
  tk::ScriptedTerminal t;
  // Thrown with no form's event procedure running, so the report names the main module, TEST,
  // instead of a form.
  const auto outcome = RunScripted(t, [] { throw tk::RuntimeError(tk::kBadRecordNumber); });
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(t.report_lines().front(), "Bad record number in module TEST");
  EXPECT_FALSE(t.report_waited());
}

TEST(ProgramEnd, EndUnwindsNestedModalLoopsWithItsStatus) {
  tk::ScriptedTerminal t;
  // End is called while the box waits for input, so it has to leave that loop without MsgBox
  // returning; the failure below would record a return.
  t.on_script_end([](tk::ScriptedTerminal&) { tk::Session::Current().End(0); });
  const auto outcome = RunScripted(t, [] {
    tk::Session::Current().MsgBox("outer");
    ADD_FAILURE() << "the message box returned";
  });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(outcome.script_exhausted);
}

TEST(ProgramEnd, InterruptEndsWithStatus130) {
  tk::ScriptedTerminal t;
  t.interrupt();
  // 130 is the shell convention of 128 plus the signal number, 2 for an interrupt.
  EXPECT_EQ(RunScripted(t, [] { tk::Session::Current().MsgBox("waiting"); }).status, 130);
}

TEST(RefusedInput, CharacterWithoutACodePageByteBeeps) {
  tk::ScriptedTerminal t;
  t.type("€");
  t.on_script_end(Bounded([](tk::ScriptedTerminal& s) { s.key(Key::Enter); }));
  RunScripted(t, [] { tk::Session::Current().MsgBox("x"); });
  EXPECT_EQ(t.beeps(), 1);
}

}  // namespace

namespace {

// ---- Keys as the focused control receives them ----

TEST_F(ToolkitForms, KeyPressReceivesEnterEscAndCtrlLetters) {
  // Enter and Esc arrive as 13 and 27, and Ctrl with a letter as its place in the alphabet: 1 for
  // A, 19 for S. Ctrl+S is just a key here and does not click Save as Alt+S does.
  term.key(Key::Enter).key(Key::Escape).ctrl('a').ctrl('s');
  RunScripted(term, ShowProbe);
  const std::vector<std::string> expected{"Text1(0) GotFocus", "Text1(0) KeyPress 13", "Text1(0) KeyPress 27",
                                          "Text1(0) KeyPress 1", "Text1(0) KeyPress 19"};
  EXPECT_EQ(g_log, expected);
}

// Where Esc alone does nothing, Esc and a letter within a second are
// Alt+letter; later, they are the Esc and the letter they were.
TEST_F(ToolkitForms, EscThenALetterAtAPersonsPaceIsAltLetter) {
  term.key(Key::Escape).after(300).type("s");
  RunScripted(term, ShowProbe);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Command1 Click"), 1);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Text1(0) KeyPress 27"), 0);

  // The second run needs an empty log and a terminal of its own. Its pause of 1200 is longer than
  // the second allowed, so 27 and 115 (s) arrive as separate keys.
  g_log.clear();
  tk::ScriptedTerminal slow;
  slow.key(Key::Escape).after(1200).type("s");
  RunScripted(slow, ShowProbe);
  const std::vector<std::string> expected{"Text1(0) GotFocus", "Text1(0) KeyPress 27", "Text1(0) KeyPress 115"};
  EXPECT_EQ(g_log, expected);
}

// A window whose Esc acts (a message box's cancel key) takes it at once:
// the letter after it is not made Alt+Y.
TEST(MessageBox, EscActsAtOnceWhenItHasSomethingToDo) {
  tk::ScriptedTerminal t;
  // Were the two joined into Alt+Y, the answer would be Yes, so No shows that Esc closed the box
  // on its own.
  t.key(Key::Escape).after(50).type("y");
  int16_t answer = 0;
  RunScripted(t, [&] { answer = tk::Session::Current().MsgBox("Proceed?", tk::kMsgBoxYesNo, "Question"); });
  EXPECT_EQ(answer, tk::kAnswerNo);
}

// Tab marks a text box's text, so a typed character replaces it; a click
// puts the caret at the clicked cell and marks nothing.
TEST_F(ToolkitForms, TabMarksTheTextAndAClickPlacesTheCaret) {
  std::vector<std::string> texts;
  int step = 0;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    tk::Control& box = Probe().control("Text1", 1);
    // Keys queued in one step are handled after the callback returns, so each step first records
    // what the previous one produced; a fourth call records the last text and queues nothing.
    if (step > 0) texts.push_back(box.Text());
    switch (step++) {
      case 0:
        box.SetText("Hello");
        t.key(Key::Tab).type("z");
        break;
      case 1:
        box.SetText("Hello");
        // The focus is already in this box, so it has to leave and come back for Tab to mark the
        // new text. Backspace then removes all of it.
        t.key(Key::BackTab).key(Key::Tab).key(Key::Backspace);
        break;
      case 2:
        box.SetText("Hello");
        // Text1(1)'s text starts at screen cell (3, 6): the third cell.
        t.key(Key::BackTab).click(kClient + 1 + 1 + 2, kClient + 4 + 1).type("y");
        break;
    }
  });
  RunScripted(term, ShowProbe);
  EXPECT_EQ(texts, (std::vector<std::string>{"z", "", "Heyllo"}));
}

// Pasted text goes through KeyPress character by character, without its
// line breaks, and a character without a CP437 byte rings the bell.
TEST_F(ToolkitForms, PasteIsTypedThroughKeyPress) {
  std::string text;
  // Through KeyPress a becomes A and x is dropped without a beep, the line break disappears, and €
  // gives the single beep, leaving "Abcd".
  term.paste("ab\r\ncx€d");
  term.on_script_end([&](tk::ScriptedTerminal&) { text = Probe().control("Text1", 0).Text(); });
  RunScripted(term, ShowProbe);
  EXPECT_EQ(text, "Abcd");
  EXPECT_EQ(term.beeps(), 1);
}

}  // namespace
