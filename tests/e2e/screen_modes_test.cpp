// SPDX-License-Identifier: MIT
// The editor on the demo league in the terminal modes people have: without
// colours (NO_COLOR), without UTF-8 (LANG=C), with 8 colours, in an 80 x 24
// window and in one too small. Every state the colours show stays visible,
// every glyph has a stand-in that keeps its meaning, and mouse rows map one
// to one.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "program_in_tmux.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using testing_support::CellStyle;
using testing_support::MouseFormat;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::TmuxSession;

// Desktop cells of the editor (its client area starts at 1, 1).
constexpr int kOptionCol = 5;        // "(•) Rookies" on row 4, "( ) Free Agents" on row 5
constexpr int kListTextCol = 2;      // list lines: columns 2 to 26, rows 7 to 22
constexpr int kListWidth = 25;
constexpr int kFirstListRow = 7;
constexpr int kScrollBarCol = 27;    // the list's right frame column
constexpr int kLastNameRow = 2;
constexpr int kLastNameBlankCol = 54;  // inside the last name box past its text (which Tab marks), on row 2

struct Mode {
  const char* name;
  std::vector<std::pair<std::string, std::string>> environment;
  bool utf8;
  bool colours;
};

void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

class DemoEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::WriteDemoLeague(dir.path()));
    original = ReadFileBytes(dir / "DEMO.PYR");
  }

  std::unique_ptr<TmuxSession> Start(const std::string& term, std::vector<std::pair<std::string, std::string>> env,
                                     int cols = 80, int rows = 25) const {
    TmuxSession::Program p = e2e::QuillmoorIn(dir.path(), term, std::move(env));
    p.cols = cols;
    p.rows = rows;
    return std::make_unique<TmuxSession>(p);
  }

  // Dismisses the opening window and opens DEMO.LGE by typing its name.
  static void OpenDemo(TmuxSession& tmux) {
    ASSERT_TRUE(testing_support::OpenLeagueByName(tmux, "demo.lge"));
    ASSERT_TRUE(tmux.wait_for_text("Quillmoor v1.0"));
    ASSERT_TRUE(tmux.wait_for_text("Save Player"));
  }

  // Leaves with Alt+X: status 0, nothing written.
  void Leave(TmuxSession& tmux) const {
    tmux.send_keys({"M-x"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), original);
  }

  TempDir dir;
  std::vector<uint8_t> original;
};

// Polls the pane's styles until one cell's style satisfies done.
bool WaitForStyle(const TmuxSession& tmux, int col, int row, const std::function<bool(const CellStyle&)>& done) {
  return TmuxSession::wait_until([&] {
    const auto styles = tmux.styles();
    return static_cast<size_t>(row) < styles.size() && static_cast<size_t>(col) < styles[static_cast<size_t>(row)].size() &&
           done(styles[static_cast<size_t>(row)][static_cast<size_t>(col)]);
  });
}

class ScreenModeTest : public DemoEditor, public ::testing::WithParamInterface<Mode> {};

// The option mark, the scroll bar (42 rookies in 16 rows), and the selected
// list line while the last name box has the focus.
TEST_P(ScreenModeTest, OptionMarkScrollBarAndSelectedLineStayVisible) {
  const Mode& mode = GetParam();
  const auto tmux = Start("tmux-256color", mode.environment);
  OpenDemo(*tmux);

  EXPECT_EQ(tmux->text_at(kOptionCol, 4, 3), mode.utf8 ? "(•)" : "(*)");
  EXPECT_EQ(tmux->text_at(kOptionCol, 5, 3), "( )");

  const std::string up = mode.utf8 ? "↑" : "^";
  const std::string down = mode.utf8 ? "↓" : "v";
  const std::string track = mode.utf8 ? "░" : ":";
  const std::string thumb = mode.utf8 ? "█" : "#";
  EXPECT_EQ(tmux->text_at(kScrollBarCol, kFirstListRow, 1), up);
  EXPECT_EQ(tmux->text_at(kScrollBarCol, kFirstListRow + 1, 1), thumb) << "the list shows its top";
  for (int row = kFirstListRow + 2; row < kFirstListRow + 15; ++row)
    EXPECT_EQ(tmux->text_at(kScrollBarCol, row, 1), track) << "row " << row;
  EXPECT_EQ(tmux->text_at(kScrollBarCol, kFirstListRow + 15, 1), down);
  if (!mode.utf8) {
    for (const std::string& row : tmux->rows())
      for (const char c : row) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int{c} << " in " << row;
  }

  tmux->send_keys({"Tab"});  // to the last name
  const auto focused = [&](const CellStyle& s) { return mode.colours ? s.back == 41 : s.reverse; };
  ASSERT_TRUE(WaitForStyle(*tmux, kLastNameBlankCol, kLastNameRow, focused)) << "the focused box is told apart";
  const auto styles = tmux->styles();
  for (int col = kListTextCol; col < kListTextCol + kListWidth; ++col) {
    const CellStyle& selected = styles[kFirstListRow][static_cast<size_t>(col)];
    const CellStyle& other = styles[kFirstListRow + 1][static_cast<size_t>(col)];
    if (mode.colours) {
      EXPECT_EQ(selected.back, 100) << "white on dark grey, column " << col;
      EXPECT_EQ(other.back, 44) << "column " << col;
    } else {
      EXPECT_TRUE(selected.underline && !selected.reverse) << "column " << col;
      EXPECT_FALSE(other.underline || other.reverse) << "column " << col;
    }
  }
  Leave(*tmux);
}

const std::vector<Mode> kModes{
    {"NoColor", {{"NO_COLOR", "1"}}, true, false},
    {"AsciiLocale", {{"LC_ALL", "C"}}, false, true},
    {"AsciiLocaleNoColor", {{"LC_ALL", "C"}, {"NO_COLOR", "1"}}, false, false},
};

INSTANTIATE_TEST_SUITE_P(Modes, ScreenModeTest, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

// Without UTF-8 a name's accented letters are drawn as their base letters.
TEST_F(DemoEditor, AsciiLocaleDrawsAccentedLettersAsBaseLetters) {
  const auto tmux = Start("tmux-256color", {{"LC_ALL", "C"}});
  OpenDemo(*tmux);
  EXPECT_TRUE(tmux->shows("Rene Tarnwick"));
  EXPECT_TRUE(tmux->shows("Adelin Vellstone"));
  Leave(*tmux);
}

// With 8 colours the light blue headings are cyan, not the blue of the
// boxes, and the light red injury button magenta, not the red of a focused box.
TEST_F(DemoEditor, EightColoursKeepLightBlueAndLightRedApart) {
  const auto tmux = Start("screen", {});
  OpenDemo(*tmux);
  const auto styles = tmux->styles();
  EXPECT_EQ(styles[8][32].back, 46) << "\"Actual Ratings\"";
  EXPECT_EQ(styles[10][32].back, 44) << "the AC box below it";
  EXPECT_EQ(styles[11][71].back, 46) << "\"Total Actual\"";
  EXPECT_EQ(styles[13][73].back, 44) << "its total";

  // Down the list to the first injured rookie.
  for (int i = 0; i < 42 && !tmux->shows("Clear Injury"); ++i) {
    tmux->send_keys({"Down"});
    TmuxSession::wait_until([&] { return tmux->shows("Clear Injury"); }, std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(tmux->shows("Clear Injury"));
  EXPECT_EQ(tmux->styles()[6][55].back, 45) << "the injury button";
  Leave(*tmux);
}

// An 80 x 24 window shows the whole editor but its bottom frame, and a click
// lands on the row it was made on.
TEST_F(DemoEditor, EightyByTwentyFourShowsTheEditorAndMapsClicksOneToOne) {
  const auto tmux = Start("xterm-256color", {}, 80, 24);
  OpenDemo(*tmux);
  const auto rows = tmux->rows();
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_NE(rows[0].find("Quillmoor v1.0"), std::string::npos);
  EXPECT_EQ(tmux->text_at(1, 23, 3), "└──") << "the list's bottom frame on the last row";
  EXPECT_NE(rows[22].find("Save Player"), std::string::npos);

  // The list has the focus: its selected line is white on blue inverted.
  const int row = kFirstListRow + 3;
  tmux->click(kListTextCol + 3, row, MouseFormat::Sgr);
  ASSERT_TRUE(WaitForStyle(*tmux, kListTextCol + 3, row, [](const CellStyle& s) { return s.back == 107; }))
      << "the clicked line is selected";
  EXPECT_EQ(tmux->styles()[kFirstListRow][kListTextCol + 3].back, 44);
  Leave(*tmux);
}

// A terminal too small shows both sizes and the keys that leave, wrapped to
// its width (in short at 20 x 3); once large enough the program goes on.
TEST_F(DemoEditor, TooSmallTerminalShowsAWrappedNoticeWithBothSizes) {
  const auto tmux = Start("tmux-256color", {}, 20, 3);
  ASSERT_TRUE(tmux->wait_for_text("(now 20 x 3)."));
  EXPECT_EQ(tmux->rows()[0], "Needs 80 x 23");
  EXPECT_EQ(tmux->rows()[2], "q leaves.");

  tmux->resize(40, 10);
  ASSERT_TRUE(tmux->wait_for_text("80 x 23 (now 40 x 10). Alt+X, Esc or q"));
  EXPECT_EQ(tmux->rows()[0], "Quillmoor needs a terminal of at least");

  tmux->resize(80, 24);
  OpenDemo(*tmux);
  Leave(*tmux);
}

}  // namespace
