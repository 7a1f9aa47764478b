// SPDX-License-Identifier: MIT
// The opening and progress windows against their layout: frames, titles,
// label, button and gauge positions and colours, and how they behave.
#include <gtest/gtest.h>

#include "editor/beg.h"
#include "editor/plswait.h"
#include "support/scripted_run.h"
#include "toolkit/forms/session.h"

namespace {

using testing_support::RunScripted;
using tk::Key;

constexpr uint8_t kDoubleTopLeft = 0xC9;
constexpr uint8_t kSingleTopLeft = 0xDA;

void ShowBeg() { tk::Session::Current().Show(Beg(), true); }

TEST(OpeningWindow, IsDrawnAtItsPlaceWithItsFrameTitleDescriptionAndButton) {
  tk::ScriptedTerminal term;
  const auto outcome = RunScripted(term, ShowBeg);
  EXPECT_TRUE(outcome.script_exhausted);
  const tk::Screen& s = term.screen();
  // Window: columns 8 to 72, rows 1 to 22, black on magenta.
  EXPECT_EQ(s.at(8, 1).ch, kSingleTopLeft);
  EXPECT_EQ(s.at(72, 22).ch, 0xD9);
  EXPECT_EQ(s.at(7, 1).back, 0);
  EXPECT_EQ(s.at(73, 22).back, 0);
  EXPECT_NE(term.row_text(1).find(" Quillmoor "), std::string::npos);
  EXPECT_EQ(s.at(10, 2).fore, 0);
  EXPECT_EQ(s.at(10, 2).back, 5);
  // Label1: double frame at client (0, 1), 63 x 12.
  EXPECT_EQ(s.at(9, 3).ch, kDoubleTopLeft);
  EXPECT_EQ(s.at(71, 14).ch, 0xBC);
  EXPECT_NE(term.row_text(4).find("companion utility"), std::string::npos);
  EXPECT_TRUE(term.shows("free-agent pool"));
  EXPECT_TRUE(term.shows("rookies"));
  EXPECT_TRUE(term.shows("draft"));
  // The description wraps inside the frame: nothing of it reaches column 71.
  for (int row = 4; row <= 13; ++row) EXPECT_EQ(s.at(71, row).ch, 0xBA) << row;
  // Command1: client (50, 17), 12 x 3, with the focus (double frame) and
  // its access key O marked.
  EXPECT_EQ(s.at(59, 19).ch, kDoubleTopLeft);
  EXPECT_EQ(s.at(70, 21).ch, 0xBC);
  EXPECT_EQ(term.text(60, 20, 10), "    Ok    ");
  EXPECT_EQ(s.at(64, 20).attr & tk::kAttrAccessKey, tk::kAttrAccessKey);
  EXPECT_EQ(s.at(65, 20).attr & tk::kAttrAccessKey, 0);
  EXPECT_EQ(s.at(64, 20).back, 5);
}

TEST(OpeningWindow, OpensWithTheFocusOnItsButton) {
  tk::ScriptedTerminal term;
  std::string focused;
  term.on_script_end([&](tk::ScriptedTerminal&) { focused = Beg().focused()->name(); });
  RunScripted(term, ShowBeg);
  EXPECT_EQ(focused, "Command1");
}

TEST(OpeningWindow, IsDismissedByEnterAltOClickOrItsLetter) {
  for (int way = 0; way < 5; ++way) {
    tk::ScriptedTerminal term;
    if (way == 0) term.key(Key::Enter);
    if (way == 1) term.alt('o');
    if (way == 2) term.click(64, 20);
    if (way == 3) term.type("o");
    if (way == 4) term.key(Key::Tab).type(" ");
    bool returned = false;
    const auto outcome = RunScripted(term, [&] {
      ShowBeg();
      returned = true;
    });
    EXPECT_TRUE(returned) << way;
    EXPECT_EQ(outcome.status, 0) << way;
  }
}

TEST(OpeningWindow, OtherKeysLeaveItUp) {
  tk::ScriptedTerminal term;
  term.type("q").key(Key::Escape).click(20, 10);
  EXPECT_TRUE(RunScripted(term, ShowBeg).script_exhausted);
}

TEST(ProgressWindow, IsDrawnAtItsPlaceWithLabelAndFramedGauge) {
  tk::ScriptedTerminal term;
  RunScripted(term, [] { tk::Session::Current().Show(Plswait(), false); });
  const tk::Screen& s = term.screen();
  // Window: columns 20 to 61, rows 8 to 15, black on white.
  EXPECT_EQ(s.at(20, 8).ch, kSingleTopLeft);
  EXPECT_EQ(s.at(61, 15).ch, 0xD9);
  EXPECT_NE(term.row_text(8).find(" System Message "), std::string::npos);
  EXPECT_EQ(term.text(22, 10, 30), "System Processing, Please Wait");
  EXPECT_EQ(s.at(22, 10).fore, 0);
  EXPECT_EQ(s.at(22, 10).back, 7);
  // Gage: client (1, 3), 37 x 3, single frame.
  EXPECT_EQ(s.at(22, 12).ch, kSingleTopLeft);
  EXPECT_EQ(s.at(58, 14).ch, 0xD9);
  EXPECT_TRUE(term.shows("0%"));
}

TEST(ProgressWindow, LongestTitleFitsAndTheGaugeShowsProgress) {
  tk::ScriptedTerminal term;
  RunScripted(term, [] {
    tk::Form& window = Plswait();
    tk::Session::Current().Show(window, false);
    window.SetCaption("Looking For Free Agents");
    auto& gauge = window.get<tk::MhGauge>("GAGE");
    gauge.SetMax(200);
    gauge.SetMin(1);
    gauge.SetValue(101);
  });
  EXPECT_NE(term.row_text(8).find(" Looking For Free Agents "), std::string::npos);
  EXPECT_TRUE(term.shows("50%"));
  EXPECT_EQ(term.screen().at(23, 13).ch, 0xDB);  // the bar's filled part
  EXPECT_EQ(term.screen().at(57, 13).ch, ' ');
}

}  // namespace
