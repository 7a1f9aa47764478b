// SPDX-License-Identifier: MIT
// The built program in a real terminal (a private tmux server): the opening
// window is drawn, keyboard and mouse dismiss it, the program ends with
// status 0, and the terminal is left as it was, also after signals. Mouse
// reports come in both of the formats ncurses picks from the terminal type.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "program_in_tmux.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using testing_support::CellStyle;
using testing_support::MouseFormat;
using testing_support::PaneState;
using testing_support::TempDir;
using testing_support::TmuxSession;

constexpr const char* kDialogTitle = "Quillmoor v1.1 - Select League File";
// The opening window's Ok button covers desktop columns 59-70, rows 19-21.
constexpr int kButtonLeft = 59;
constexpr int kButtonTop = 19;
constexpr int kButtonWidth = 12;
constexpr int kClickCol = 64;
constexpr int kClickRow = 20;
constexpr const char* kButtonMiddle = "║    Ok    ║";

struct TerminalType {
  const char* term;
  MouseFormat mouse;
};

void PrintTo(const TerminalType& t, std::ostream* os) { *os << t.term; }

std::string TermName(const TerminalType& t) {
  std::string name = t.term;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

const std::vector<TerminalType> kTerminalTypes{
    {"tmux-256color", MouseFormat::X10},
    {"xterm-256color", MouseFormat::Sgr},
};

std::unique_ptr<TmuxSession> StartProgram(const std::string& term, const TempDir& folder,
                                          std::vector<std::pair<std::string, std::string>> environment = {}) {
  return std::make_unique<TmuxSession>(e2e::QuillmoorIn(folder.path(), term, std::move(environment)));
}

// The title bar's control box and its minimise and maximise arrows, as
// glyphs: arrows are code page bytes below 0x20, which the terminal must
// never receive as control codes.
void ExpectTitleBarControls(const TmuxSession& tmux, bool utf8, int left = 0, int top = 0) {
  EXPECT_EQ(tmux.text_at(left + 9, top + 1, 3), utf8 ? "[■]" : "[#]");
  EXPECT_EQ(tmux.text_at(left + 70, top + 1, 2), utf8 ? "↓↑" : "v^");
}

// The opening window with its frame, title and button, at a desktop offset.
// Its bottom edge is drawn last.
void ExpectOpeningWindow(const TmuxSession& tmux, int left = 0, int top = 0) {
  std::string bottom = "└";
  for (int i = 0; i < 63; ++i) bottom += "─";
  bottom += "┘";
  ASSERT_TRUE(tmux.wait_for_text_at(left + 8, top + 22, bottom)) << "the opening window did not appear";
  EXPECT_EQ(tmux.text_at(left + 8, top + 1, 1), "┌");
  EXPECT_EQ(tmux.text_at(left + 72, top + 1, 1), "┐");
  EXPECT_NE(tmux.text_at(left + 8, top + 1, 65).find(" Quillmoor "), std::string::npos);
  ExpectTitleBarControls(tmux, true, left, top);
  EXPECT_EQ(tmux.text_at(left + kButtonLeft, top + kButtonTop, kButtonWidth), "╔══════════╗");
  EXPECT_EQ(tmux.text_at(left + kButtonLeft, top + kButtonTop + 1, kButtonWidth), kButtonMiddle);
  EXPECT_EQ(tmux.text_at(left + kButtonLeft, top + kButtonTop + 2, kButtonWidth), "╚══════════╝");
}

// After the opening window the league-file dialog comes up while the
// program runs on; Esc cancels it. Then the program has to end normally.
void CancelWhatFollowsAndExpectNormalEnd(const TmuxSession& tmux) {
  TmuxSession::wait_until([&] { return tmux.shows(kDialogTitle) || !tmux.running(); });
  if (tmux.running()) {
    ASSERT_TRUE(tmux.shows(kDialogTitle)) << "the opening window was not followed by the league-file dialog";
    tmux.send_keys({"Escape"});
  }
  EXPECT_EQ(tmux.wait_for_exit(), 0);
}

void ExpectTerminalRestored(const TmuxSession& tmux) {
  const PaneState state = tmux.pane_state();
  EXPECT_FALSE(state.alternate_screen);
  EXPECT_FALSE(state.mouse_tracking);
  EXPECT_TRUE(state.cursor_visible);
  EXPECT_TRUE(state.modes_as_before) << "the terminal modes were not put back";
}

class OpeningWindowTest : public ::testing::TestWithParam<TerminalType> {};

TEST_P(OpeningWindowTest, IsDrawnWithItsTitleAndButton) {
  TempDir folder;
  const auto tmux = StartProgram(GetParam().term, folder);
  ExpectOpeningWindow(*tmux);
  const PaneState state = tmux->pane_state();
  EXPECT_TRUE(state.alternate_screen);
  EXPECT_TRUE(state.mouse_tracking);
  EXPECT_FALSE(state.cursor_visible) << "no text control has the focus";
}

INSTANTIATE_TEST_SUITE_P(Terminals, OpeningWindowTest, ::testing::ValuesIn(kTerminalTypes),
                         [](const auto& info) { return TermName(info.param); });

// Enter, Alt+O and a click on the button each dismiss the window.
struct Dismissal {
  const char* name;
  std::function<void(const TmuxSession&, MouseFormat)> act;
};

void PrintTo(const Dismissal& d, std::ostream* os) { *os << d.name; }

const std::vector<Dismissal> kDismissals{
    {"Enter", [](const TmuxSession& t, MouseFormat) { t.send_keys({"Enter"}); }},
    {"AltO", [](const TmuxSession& t, MouseFormat) { t.send_keys({"M-o"}); }},
    {"Click", [](const TmuxSession& t, MouseFormat f) { t.click(kClickCol, kClickRow, f); }},
};

class DismissTest : public ::testing::TestWithParam<std::tuple<TerminalType, Dismissal>> {};

TEST_P(DismissTest, EndsWithStatusZeroAndRestoresTheTerminal) {
  const auto& [type, dismissal] = GetParam();
  TempDir folder;
  const auto tmux = StartProgram(type.term, folder);
  ExpectOpeningWindow(*tmux);
  dismissal.act(*tmux, type.mouse);
  CancelWhatFollowsAndExpectNormalEnd(*tmux);
  ExpectTerminalRestored(*tmux);
  EXPECT_TRUE(testing_support::SnapshotTree(folder.path()).files.empty()) << "the program wrote a file";
}

INSTANTIATE_TEST_SUITE_P(Ways, DismissTest, ::testing::Combine(::testing::ValuesIn(kTerminalTypes),
                                                               ::testing::ValuesIn(kDismissals)),
                         [](const auto& info) {
                           return TermName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

TEST(TitleBarTest, ControlsHavePrintableStandInsWithoutUtf8) {
  TempDir folder;
  const auto tmux = StartProgram("tmux-256color", folder, {{"LC_ALL", "C"}});
  ASSERT_TRUE(tmux->wait_for_text("Ok"));
  TmuxSession::wait_until([&] { return tmux->text_at(70, 1, 2) == "v^"; });
  ExpectTitleBarControls(*tmux, false);
  tmux->send_keys({"Enter"});
  CancelWhatFollowsAndExpectNormalEnd(*tmux);
}

TEST(MouseTest, ClickBesideTheButtonLeavesTheWindowUp) {
  TempDir folder;
  const auto tmux = StartProgram("xterm-256color", folder);
  ExpectOpeningWindow(*tmux);
  tmux->click(kButtonLeft - 2, kClickRow, MouseFormat::Sgr);
  // Input is handled in order: once a later key has been seen to work, the
  // click had its chance.
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_text(kDialogTitle));
  tmux->send_keys({"Escape"});
  EXPECT_EQ(tmux->wait_for_exit(), 0);
}

// Pasted text is typed into the focused text box, the league dialog's file
// name, with its line breaks and other controls left out: "ab", a line
// break, a Tab and "cd" type four letters in a row (a Tab acted on would
// move the focus to the file list, an Enter would act on "ab").
TEST(PasteTest, ArrivesAsTypedTextWithoutLineBreaks) {
  TempDir folder;
  const auto tmux = StartProgram("tmux-256color", folder);
  ExpectOpeningWindow(*tmux);
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_text(kDialogTitle));
  tmux->paste("ab\r\n\tcd");
  const auto typed = [&] {
    for (std::string row : tmux->rows()) {
      for (char& c : row) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (row.find("abcd") != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(TmuxSession::wait_until(typed)) << "the pasted letters did not arrive together";
  EXPECT_TRUE(tmux->wait_for_text(kDialogTitle));
  tmux->send_keys({"Escape"});
  EXPECT_EQ(tmux->wait_for_exit(), 0);
}

// Ways of ending the program while the opening window is up: signals, and
// Ctrl+C, which arrives as a key in raw mode and ends it like SIGINT.
struct Ending {
  const char* name;
  int signal_number;  // 0: Ctrl+C typed
  int status;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

const std::vector<Ending> kEndings{
    {"SIGTERM", SIGTERM, 128 + SIGTERM}, {"SIGHUP", SIGHUP, 128 + SIGHUP},
    {"SIGINT", SIGINT, 128 + SIGINT},    {"SIGQUIT", SIGQUIT, 128 + SIGQUIT},
    {"SIGABRT", SIGABRT, 128 + SIGABRT}, {"SIGSEGV", SIGSEGV, 128 + SIGSEGV},
    {"CtrlC", 0, 130},
};

class InterruptedTest : public ::testing::TestWithParam<std::tuple<TerminalType, Ending>> {};

TEST_P(InterruptedTest, RestoresTheTerminal) {
  const auto& [type, ending] = GetParam();
  TempDir folder;
  const auto tmux = StartProgram(type.term, folder);
  ExpectOpeningWindow(*tmux);
  if (ending.signal_number != 0) {
    tmux->signal(ending.signal_number);
  } else {
    tmux->send_keys({"C-c"});
  }
  EXPECT_EQ(tmux->wait_for_exit(), ending.status);
  ExpectTerminalRestored(*tmux);
}

INSTANTIATE_TEST_SUITE_P(Endings, InterruptedTest, ::testing::Combine(::testing::ValuesIn(kTerminalTypes),
                                                                      ::testing::ValuesIn(kEndings)),
                         [](const auto& info) {
                           return TermName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

bool IsEightColourFore(const CellStyle& s) { return (s.fore >= 30 && s.fore <= 37) || s.fore == 39; }
bool IsEightColourBack(const CellStyle& s) { return (s.back >= 40 && s.back <= 47) || s.back == 49; }

// The window is black (DOS 0) on magenta (DOS 5); the access key of its
// button is white (DOS 15), a bright colour.
TEST(ColourTest, SixteenColourTerminalsShowBrightColours) {
  TempDir folder;
  const auto tmux = StartProgram("tmux-256color", folder);
  ExpectOpeningWindow(*tmux);
  const auto styles = tmux->styles();
  const CellStyle& body = styles[5][20];
  EXPECT_EQ(body.fore, 30);
  EXPECT_EQ(body.back, 45);
  const CellStyle& access_key = styles[kClickRow][kClickCol];
  EXPECT_EQ(access_key.fore, 97);
  EXPECT_FALSE(access_key.bold);
  const CellStyle& desktop = styles[24][0];
  EXPECT_EQ(desktop.back, 40);
}

TEST(ColourTest, EightColourTerminalsUseBoldForBrightForegrounds) {
  TempDir folder;
  const auto tmux = StartProgram("screen", folder);
  ExpectOpeningWindow(*tmux);
  const auto styles = tmux->styles();
  for (size_t row = 0; row < styles.size(); ++row) {
    for (size_t col = 0; col < styles[row].size(); ++col) {
      EXPECT_TRUE(IsEightColourFore(styles[row][col]) && IsEightColourBack(styles[row][col]))
          << "cell " << col << ", " << row << ": fore " << styles[row][col].fore << " back "
          << styles[row][col].back;
    }
  }
  const CellStyle& access_key = styles[kClickRow][kClickCol];
  EXPECT_EQ(access_key.fore, 37);
  EXPECT_TRUE(access_key.bold);
  EXPECT_EQ(styles[5][20].back, 45);
  tmux->send_keys({"Enter"});
  CancelWhatFollowsAndExpectNormalEnd(*tmux);
  ExpectTerminalRestored(*tmux);
}

// Without colours the focused button is told apart by reverse video and its
// access key by an underline.
TEST(ColourTest, NoColorDrawsInMonochrome) {
  TempDir folder;
  const auto tmux = StartProgram("tmux-256color", folder, {{"NO_COLOR", "1"}});
  ExpectOpeningWindow(*tmux);
  const auto styles = tmux->styles();
  for (const auto& row : styles)
    for (const CellStyle& cell : row) {
      EXPECT_EQ(cell.fore, 39);
      EXPECT_EQ(cell.back, 49);
    }
  for (int col = kButtonLeft; col < kButtonLeft + kButtonWidth; ++col)
    EXPECT_TRUE(styles[kClickRow][static_cast<size_t>(col)].reverse) << "column " << col;
  EXPECT_TRUE(styles[kClickRow][kClickCol].underline);
  EXPECT_FALSE(styles[5][20].reverse);
}

// A locale that cannot show the CP437 glyphs gets ASCII in their place; the
// focused button's double frame stays apart from the single ones.
TEST(GlyphTest, NonUtf8LocaleDrawsFramesInAscii) {
  TempDir folder;
  const auto tmux = StartProgram("tmux-256color", folder, {{"LC_ALL", "C"}});
  ASSERT_TRUE(tmux->wait_for_text_at(kButtonLeft, kButtonTop + 1, "|    Ok    |"));
  EXPECT_EQ(tmux->text_at(kButtonLeft, kButtonTop, kButtonWidth), "+==========+");
  EXPECT_EQ(tmux->text_at(8, 22, 3), "+--");
  EXPECT_EQ(tmux->text_at(8, 1, 4), "+[#]");
  for (const std::string& row : tmux->rows())
    for (const char c : row) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << static_cast<int>(c) << " in " << row;
}

// A larger terminal shows the desktop centred, and clicks count from its
// corner; a smaller one shows a notice until it is large enough again.
TEST(DesktopTest, FollowsTheTerminalSize) {
  TempDir folder;
  const auto tmux = StartProgram("tmux-256color", folder);
  ExpectOpeningWindow(*tmux);

  tmux->resize(100, 31);
  ExpectOpeningWindow(*tmux, 10, 3);

  tmux->resize(70, 20);
  // The opening window leaves the desktop's last two rows to its frame and
  // background: 23 rows do.
  ASSERT_TRUE(tmux->wait_for_text("Quillmoor needs a terminal of at least 80 x 23 (now 70 x 20). Alt+X,"));
  EXPECT_EQ(tmux->rows()[1], "Esc or q leaves. Once it fits, F1 shows the keys.");
  EXPECT_EQ(tmux->rows()[2], "");

  tmux->resize(100, 31);
  ExpectOpeningWindow(*tmux, 10, 3);

  tmux->click(10 + kClickCol, 3 + kClickRow, MouseFormat::X10);
  CancelWhatFollowsAndExpectNormalEnd(*tmux);
  ExpectTerminalRestored(*tmux);
}

TEST(StartTest, RefusesToRunWithoutATerminal) {
  TempDir folder;
  const std::string command = "cd '" + folder.path().string() + "' && exec '" QUILLMOOR_BINARY "' </dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output, "Quillmoor needs a terminal\n");
  EXPECT_TRUE(testing_support::SnapshotTree(folder.path()).files.empty());
}

}  // namespace
