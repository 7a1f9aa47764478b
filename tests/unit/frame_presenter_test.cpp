// SPDX-License-Identifier: MIT
// The frame presenter of the real terminal, driven through a fake terminal
// and a clock the test sets: frames are paced while the program is busy
// but the final one always goes out before it waits; only changed cells are
// sent; the desktop fits an 80 x 23 terminal when its last two rows hold
// only frame lines; and the too-small notice fits the terminal it is shown
// on and names the keys that leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/terminal/frame_presenter.h"

namespace {

using tk::Cell;
using tk::FramePresenter;
using tk::Screen;
using tk::TerminalSize;

// A terminal that keeps its cells and counts what was sent to it.
class FakeTerminal final : public tk::FrameOutput {
 public:
  explicit FakeTerminal(TerminalSize size) { resize(size); }
  void resize(TerminalSize size) {
    size_ = size;
    erase();
  }

  TerminalSize size() const override { return size_; }
  void place(int col, int row) override {
    origin_col = col;
    origin_row = row;
  }
  void erase() override {
    cells_.assign(static_cast<size_t>(size_.cols * size_.rows), Cell{'.', 0, 0, 0});
    lines.assign(static_cast<size_t>(size_.rows), "");
    ++erases;
  }
  void put_cell(int col, int row, const Cell& cell) override {
    ASSERT_TRUE(col >= 0 && col < size_.cols && row >= 0 && row < size_.rows) << col << ", " << row;
    cells_[static_cast<size_t>(row * size_.cols + col)] = cell;
    ++cells_sent;
  }
  void put_line(int row, const std::string& text) override { lines[static_cast<size_t>(row)] = text; }
  void show_cursor(bool visible, int col, int row) override {
    cursor_visible = visible;
    cursor_col = col;
    cursor_row = row;
  }
  void update() override { ++updates; }
  // Position requests are refused unless a test lets them go out.
  bool ask_position() override {
    if (!answers_asked) return false;
    ++asked;
    return true;
  }
  bool answers_asked = false;
  int asked = 0;

  const Cell& at(int col, int row) const { return cells_[static_cast<size_t>(row * size_.cols + col)]; }
  // True when the desktop rows shown at the origin hold exactly the frame's cells.
  bool shows(const Screen& frame, int rows = Screen::kRows) const {
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < Screen::kCols; ++col)
        if (at(origin_col + col, origin_row + row) != frame.at(col, row)) return false;
    return true;
  }

  int origin_col = -1;
  int origin_row = -1;
  int erases = 0;
  int cells_sent = 0;
  int updates = 0;
  bool cursor_visible = false;
  int cursor_col = -1;
  int cursor_row = -1;
  std::vector<std::string> lines;

 private:
  TerminalSize size_;
  std::vector<Cell> cells_;
};

// A frame like the editor's: a window whose bottom frame row is the
// desktop's last row.
Screen WindowFrame() {
  Screen s;
  s.clear(7, 0);
  s.fill(tk::Rect{0, 0, 80, 25}, ' ', 0, 2);
  s.frame(tk::Rect{0, 0, 80, 25}, tk::FrameStyle::Single, 0, 2);
  s.text(10, 10, "Loading 0%", 0, 2);
  return s;
}

Screen WithPercent(int percent) {
  Screen s = WindowFrame();
  s.text(18, 10, std::to_string(percent) + "%  ", 0, 2);
  return s;
}

struct PresenterTest : ::testing::Test {
  int64_t now_ms = 1000;
  FramePresenter presenter{[this] { return now_ms; }};
  FakeTerminal terminal{TerminalSize{80, 25}};
};

TEST_F(PresenterTest, BusyFramesArePacedAndTheFinalOneGoesOutBeforeWaiting) {
  // A loading pass: 235 gauge changes, one every 0.2 ms.
  for (int i = 0; i <= 234; ++i) {
    presenter.present(WithPercent(i * 100 / 234), terminal);
    if (i % 5 == 4) ++now_ms;
  }
  EXPECT_LE(terminal.updates, 4) << "47 ms of work";
  EXPECT_GE(terminal.updates, 2) << "the gauge moves while busy";
  EXPECT_FALSE(terminal.shows(WithPercent(100)));

  presenter.present_pending(terminal);  // the program is about to wait
  EXPECT_TRUE(terminal.shows(WithPercent(100)));
  const int updates = terminal.updates;
  presenter.present_pending(terminal);
  EXPECT_EQ(terminal.updates, updates) << "nothing was waiting";
}

TEST_F(PresenterTest, AFrameAfterAQuietIntervalGoesOutAtOnce) {
  presenter.present(WithPercent(1), terminal);
  now_ms += FramePresenter::kFrameIntervalMs - 1;
  presenter.present(WithPercent(2), terminal);
  EXPECT_TRUE(terminal.shows(WithPercent(1)));
  now_ms += 1;
  presenter.present(WithPercent(3), terminal);
  EXPECT_TRUE(terminal.shows(WithPercent(3)));
}

TEST_F(PresenterTest, OnlyChangedCellsAreSent) {
  Screen frame = WindowFrame();
  presenter.present(frame, terminal);
  EXPECT_EQ(terminal.cells_sent, 80 * 25);
  EXPECT_EQ(terminal.erases, 2);  // the fake's own and the first frame's

  terminal.cells_sent = 0;
  now_ms += 100;
  frame.put(40, 12, '7', 15, 1);
  presenter.present(frame, terminal);
  EXPECT_EQ(terminal.cells_sent, 1) << "a typed digit is one cell";
  EXPECT_TRUE(terminal.shows(frame));

  terminal.cells_sent = 0;
  now_ms += 100;
  frame.set_cursor(41, 12);
  presenter.present(frame, terminal);
  EXPECT_EQ(terminal.cells_sent, 0) << "the caret moved, no cell changed";
  EXPECT_TRUE(terminal.cursor_visible);
  EXPECT_EQ(terminal.cursor_col, 41);
  EXPECT_EQ(terminal.cursor_row, 12);
}

TEST_F(PresenterTest, ResizeAndColourModeChangeRepaintEveryCell) {
  const Screen frame = WindowFrame();
  presenter.present(frame, terminal);

  terminal.resize(TerminalSize{100, 31});
  terminal.cells_sent = 0;
  presenter.redraw(terminal);
  EXPECT_EQ(terminal.cells_sent, 80 * 25);
  EXPECT_EQ(terminal.origin_col, 10) << "centred";
  EXPECT_EQ(terminal.origin_row, 3);
  EXPECT_TRUE(terminal.shows(frame));

  terminal.cells_sent = 0;
  presenter.invalidate();
  now_ms += 100;
  presenter.present(frame, terminal);
  EXPECT_EQ(terminal.cells_sent, 80 * 25);
}

// At most one frame in flight: after a frame the terminal is asked where
// its cursor is, and the next frame waits for the answer, which comes only
// once the terminal has taken the frame's bytes. The first frame goes out
// at once; its request finds out whether the terminal answers at all.
struct InFlightTest : PresenterTest {
  InFlightTest() { terminal.answers_asked = true; }
  // The first frame, answered: the terminal is known to answer.
  void answering_terminal() {
    presenter.present(WithPercent(0), terminal);
    presenter.answered(terminal);
  }
};

TEST_F(InFlightTest, FramesWaitForTheAnswerAndTheNewestGoesOut) {
  presenter.present(WithPercent(0), terminal);
  EXPECT_TRUE(terminal.shows(WithPercent(0))) << "the first frame goes out at once";
  presenter.answered(terminal);
  EXPECT_EQ(terminal.asked, 1);
  now_ms += 100;
  presenter.present(WithPercent(1), terminal);
  EXPECT_TRUE(terminal.shows(WithPercent(1)));
  EXPECT_EQ(terminal.asked, 2);

  // A held key over a slow link: 30 states while the frame is on its way.
  for (int i = 2; i <= 31; ++i) {
    now_ms += 33;
    presenter.present(WithPercent(i), terminal);
    presenter.present_pending(terminal);
  }
  EXPECT_EQ(terminal.updates, 2) << "nothing more goes out before the answer";
  EXPECT_GE(presenter.answer_wait_ms(), 0) << "a frame waits";
  presenter.answered(terminal);
  EXPECT_EQ(terminal.updates, 3);
  EXPECT_TRUE(terminal.shows(WithPercent(31))) << "the newest state, not the next one";
  presenter.answered(terminal);
  EXPECT_EQ(terminal.updates, 3) << "nothing was waiting";
  EXPECT_EQ(presenter.answer_wait_ms(), -1);
}

// Until the first answer frames do not wait, and only the first frame's
// request is out: a terminal that never answers costs nothing at start and
// is given up on once.
TEST_F(InFlightTest, ATerminalThatNeverAnswersCostsNothingAndIsGivenUpOnOnce) {
  presenter.present(WithPercent(1), terminal);
  EXPECT_TRUE(terminal.shows(WithPercent(1)));
  EXPECT_EQ(presenter.answer_left_ms(), FramePresenter::kLostAnswerMs) << "an answer is due";
  EXPECT_EQ(presenter.answer_wait_ms(), -1) << "no frame waits for it";
  for (int i = 2; i <= 5; ++i) {
    now_ms += 20;
    presenter.present(WithPercent(i), terminal);
    EXPECT_TRUE(terminal.shows(WithPercent(i))) << "frames go out as they come";
  }
  EXPECT_EQ(terminal.asked, 1) << "one request until the terminal is known";
  now_ms += FramePresenter::kLostAnswerMs - 80;
  EXPECT_EQ(presenter.answer_left_ms(), -1);
  for (int i = 6; i <= 9; ++i) {
    now_ms += 100;
    presenter.present(WithPercent(i), terminal);
    EXPECT_TRUE(terminal.shows(WithPercent(i)));
  }
  EXPECT_EQ(terminal.asked, 1) << "never asked again";
  EXPECT_EQ(presenter.answer_left_ms(), -1);

  // A late answer shows that it answers after all: asked again.
  presenter.answered(terminal);
  now_ms += 100;
  presenter.present(WithPercent(10), terminal);
  EXPECT_EQ(terminal.asked, 2);
}

TEST_F(InFlightTest, ALostAnswerHoldsTheNewestFrameOnlyForAWhile) {
  answering_terminal();
  now_ms += 100;
  presenter.present(WithPercent(1), terminal);
  presenter.present(WithPercent(2), terminal);
  now_ms += FramePresenter::kLostAnswerMs - 1;
  presenter.present_pending(terminal);
  EXPECT_TRUE(terminal.shows(WithPercent(1)));
  now_ms += 1;
  presenter.present_pending(terminal);
  EXPECT_TRUE(terminal.shows(WithPercent(2)));
}

// One answer lost, then every answer prompt: the loss costs one wait, and
// every later frame goes out as soon as its predecessor's answer is in.
TEST_F(InFlightTest, ALostAnswerCostsOneWaitNotEveryFrame) {
  answering_terminal();
  now_ms += 100;
  presenter.present(WithPercent(1), terminal);  // its answer is lost
  presenter.present(WithPercent(2), terminal);
  now_ms += FramePresenter::kLostAnswerMs;
  presenter.present_pending(terminal);
  ASSERT_TRUE(terminal.shows(WithPercent(2)));
  for (int i = 3; i <= 12; ++i) {
    now_ms += 5;
    presenter.answered(terminal);  // the answer to the frame before
    now_ms += 5;
    presenter.present(WithPercent(i), terminal);
    presenter.present_pending(terminal);
    EXPECT_TRUE(terminal.shows(WithPercent(i))) << "frame " << i << " waits for nothing more";
  }
  EXPECT_EQ(presenter.unanswered(), 1) << "only the last frame's request is out";
}

TEST_F(InFlightTest, TheFinalStateGoesOutWithoutAnotherRequest) {
  answering_terminal();
  now_ms += 100;
  presenter.present(WithPercent(1), terminal);
  presenter.present(WithPercent(2), terminal);
  const int asked = terminal.asked;
  presenter.present_final(terminal);
  EXPECT_TRUE(terminal.shows(WithPercent(2)));
  EXPECT_EQ(terminal.asked, asked) << "no answer is to come after the program has left";
  EXPECT_EQ(presenter.unanswered(), 1) << "the last frame's answer is still on its way";
}

TEST_F(InFlightTest, NoRequestWhereTheAnswerWouldReadAsAKey) {
  answering_terminal();
  terminal.answers_asked = false;
  presenter.present(WithPercent(1), terminal);
  now_ms += 100;
  presenter.present(WithPercent(2), terminal);
  EXPECT_TRUE(terminal.shows(WithPercent(2))) << "nothing asked, nothing to wait for";
}

// The editor's shape: a window frame on the last row, and a list's and a
// focused button's bottom frames on the row above it.
Screen EditorLikeFrame() {
  Screen s = WindowFrame();
  s.frame(tk::Rect{1, 6, 27, 18}, tk::FrameStyle::Single, 15, 1);
  s.frame(tk::Rect{66, 21, 13, 3}, tk::FrameStyle::Double, 0, 2);
  s.add_attr(tk::Rect{66, 21, 13, 3}, tk::kAttrFocus);
  return s;
}

// Bottom rows of nothing but frame lines and background are left out, down
// to 23 rows; anything else keeps its row and the rows above it.
TEST(RowsNeededTest, BottomRowsOfFrameLinesOnlyAreLeftOut) {
  const struct {
    const char* what;
    void (*change)(Screen&);
    int rows;
  } cases[] = {
      {"frame lines only, one focused", [](Screen&) {}, 23},
      {"text on the last row", [](Screen& s) { s.text(30, 24, "Status", 0, 2); }, 25},
      {"text on the row above it", [](Screen& s) { s.text(30, 23, "Status", 0, 2); }, 24},
      {"a scroll bar's block", [](Screen& s) { s.put(27, 23, 0xDB, 0, 2); }, 24},
      {"a focused blank", [](Screen& s) { s.add_attr(tk::Rect{40, 23, 1, 1}, tk::kAttrFocus); }, 24},
      {"the caret on the last row", [](Screen& s) { s.set_cursor(5, 24); }, 25},
      {"the caret on the row above", [](Screen& s) { s.set_cursor(5, 23); }, 24},
      {"frame lines on row 22 as well", [](Screen& s) { s.frame(tk::Rect{30, 20, 10, 3}, tk::FrameStyle::Single, 0, 2); }, 23},
  };
  for (const auto& c : cases) {
    Screen frame = EditorLikeFrame();
    c.change(frame);
    EXPECT_EQ(tk::RowsNeeded(frame), c.rows) << c.what;
  }
}

// 80 x 23 shows the editor-like frame without its two frame-only rows, with
// mouse rows one to one; 80 x 22 gets the notice naming 80 x 23.
TEST_F(PresenterTest, TwentyThreeRowsShowAllButTheFrameOnlyRows) {
  terminal.resize(TerminalSize{80, 23});
  const Screen frame = EditorLikeFrame();
  presenter.present(frame, terminal);
  EXPECT_FALSE(presenter.showing_notice());
  EXPECT_EQ(terminal.origin_row, 0) << "mouse rows map one to one";
  EXPECT_EQ(terminal.cells_sent, 80 * 23);
  EXPECT_TRUE(terminal.shows(frame, 23));

  Screen needs = frame;
  needs.text(30, 23, "Status", 0, 2);
  now_ms += 100;
  presenter.present(needs, terminal);
  EXPECT_TRUE(presenter.showing_notice());
  EXPECT_EQ(terminal.lines[0], "Quillmoor needs a terminal of at least 80 x 24 (now 80 x 23). Alt+X, Esc or q");
  EXPECT_EQ(terminal.lines[1], "leaves. Once it fits, F1 shows the keys.");
  EXPECT_FALSE(terminal.cursor_visible);

  terminal.resize(TerminalSize{80, 22});
  now_ms += 100;
  presenter.present(frame, terminal);
  EXPECT_TRUE(presenter.showing_notice());
  EXPECT_EQ(terminal.lines[0], "Quillmoor needs a terminal of at least 80 x 23 (now 80 x 22). Alt+X, Esc or q");
}

TEST_F(PresenterTest, TooSmallTerminalShowsTheNoticeUntilResized) {
  terminal.resize(TerminalSize{40, 10});
  presenter.present(WindowFrame(), terminal);
  EXPECT_TRUE(presenter.showing_notice());
  EXPECT_EQ(terminal.cells_sent, 0);
  EXPECT_EQ(terminal.lines[0], "Quillmoor needs a terminal of at least");
  EXPECT_EQ(terminal.lines[1], "80 x 23 (now 40 x 10). Alt+X, Esc or q");
  EXPECT_EQ(terminal.lines[2], "leaves. Once it fits, F1 shows the keys.");

  terminal.resize(TerminalSize{80, 25});
  presenter.redraw(terminal);
  EXPECT_FALSE(presenter.showing_notice());
  EXPECT_TRUE(terminal.shows(WindowFrame()));
}

// Every terminal of at least 20 x 3 shows the whole notice, each size on
// one line: in full where it fits, naming F1 too, else the short form;
// both name q.
TEST(TooSmallNoticeTest, FitsEveryTerminalFromTwentyByThree) {
  for (int cols = 20; cols <= 130; ++cols)
    for (const int rows : {3, 4, 10, 22}) {
      for (const int needed : {23, 24, 25}) {
        const auto lines = tk::TooSmallNotice(TerminalSize{cols, rows}, needed);
        ASSERT_LE(static_cast<int>(lines.size()), rows) << cols << " x " << rows;
        const std::string need = "80 x " + std::to_string(needed);
        const std::string now = "(now " + std::to_string(cols) + " x " + std::to_string(rows) + ").";
        bool need_shown = false;
        bool now_shown = false;
        std::string all;
        for (const std::string& line : lines) {
          EXPECT_LE(static_cast<int>(line.size()), cols) << line;
          need_shown = need_shown || line.find(need) != std::string::npos;
          now_shown = now_shown || line.find(now) != std::string::npos;
          all += (all.empty() ? "" : " ") + line;
        }
        EXPECT_TRUE(need_shown && now_shown) << cols << " x " << rows << ": " << all;
        const std::string full = "Quillmoor needs a terminal of at least " + need + " " + now +
                                 " Alt+X, Esc or q leaves. Once it fits, F1 shows the keys.";
        const std::string short_form = "Needs " + need + " " + now + " q leaves.";
        EXPECT_TRUE(all == full || all == short_form) << all;
        if (rows >= 4 && cols >= 40) {
          EXPECT_EQ(all, full);
        }
      }
    }
}

}  // namespace

namespace {

// The first answer is awaited as long as every other: one that comes late
// (a loaded machine, a slow link), short of the lost-answer limit, shows
// that the terminal answers, and frames wait for answers from then on.
TEST_F(InFlightTest, TheFirstAnswerMayComeAsLateAsAnyOther) {
  presenter.present(WithPercent(0), terminal);
  now_ms += FramePresenter::kLostAnswerMs - 1;
  EXPECT_EQ(presenter.answer_left_ms(), 1) << "still due";
  presenter.answered(terminal);
  presenter.present(WithPercent(1), terminal);
  EXPECT_EQ(terminal.asked, 2);
  now_ms += 100;
  presenter.present(WithPercent(2), terminal);
  EXPECT_TRUE(terminal.shows(WithPercent(1))) << "the terminal answers: the frame waits";
  EXPECT_GE(presenter.answer_wait_ms(), 0);
}

// Answers that stop after N: each of the first three lost answers costs one
// wait; then frames go out as they come, as at start, with one request out
// that asks whether the terminal answers after all. When that is lost too,
// it is not asked again, until an answer comes.
TEST_F(InFlightTest, AnswersThatStopCostThreeWaitsInAll) {
  for (const int answered_first : {0, 1, 5}) {
    SCOPED_TRACE(std::to_string(answered_first) + " answers before they stop");
    FramePresenter fresh([this] { return now_ms; });
    presenter = std::move(fresh);
    terminal.asked = 0;
    answering_terminal();
    int frame = 1;
    for (int i = 0; i < answered_first; ++i) {
      now_ms += 10;
      presenter.present(WithPercent(frame++), terminal);
      presenter.answered(terminal);
    }
    // From here on nothing is answered; a frame is made every 100 ms.
    int waits = 0;
    const int64_t stopped_ms = now_ms;
    while (now_ms - stopped_ms < 30 * FramePresenter::kLostAnswerMs) {
      now_ms += 100;
      presenter.present(WithPercent(frame % 100), terminal);
      if (presenter.answer_wait_ms() >= 0) {
        ++waits;
        now_ms += presenter.answer_wait_ms();
        presenter.present_pending(terminal);
      }
      EXPECT_TRUE(terminal.shows(WithPercent(frame % 100))) << "frame " << frame;
      ++frame;
    }
    EXPECT_EQ(waits, FramePresenter::kLostInARow) << "each loss after the first three would wait too";
    const int asked = terminal.asked;
    EXPECT_EQ(presenter.answer_left_ms(), -1) << "the one request since has been given up";
    // An answer after all (the link is back): frames wait for answers again.
    presenter.answered(terminal);
    now_ms += 100;
    presenter.present(WithPercent(1), terminal);
    EXPECT_EQ(terminal.asked, asked + 1);
    now_ms += 100;
    presenter.present(WithPercent(2), terminal);
    EXPECT_GE(presenter.answer_wait_ms(), 0) << "waiting is back on";
    presenter.answered(terminal);
    EXPECT_TRUE(terminal.shows(WithPercent(2)));
  }
}

// Every second answer lost: each loss costs its one wait, and the answers
// between keep the terminal one that answers (the losses are not in a row).
TEST_F(InFlightTest, AnswersLostNowAndThenKeepTheWaiting) {
  answering_terminal();
  int waits = 0;
  for (int frame = 1; frame <= 40; ++frame) {
    now_ms += 100;
    presenter.present(WithPercent(frame), terminal);
    if (presenter.answer_wait_ms() >= 0) {
      ++waits;
      now_ms += presenter.answer_wait_ms();
      presenter.present_pending(terminal);
    }
    ASSERT_TRUE(terminal.shows(WithPercent(frame)));
    if (frame % 2 == 0) presenter.answered(terminal);
  }
  EXPECT_EQ(waits, 20);
  now_ms += 100;
  presenter.present(WithPercent(41), terminal);
  EXPECT_EQ(presenter.answer_wait_ms(), -1) << "frame 40's request was answered";
  now_ms += 100;
  presenter.present(WithPercent(42), terminal);
  EXPECT_GE(presenter.answer_wait_ms(), 0) << "still a terminal that answers";
}

// Leaving: the answer to the last request is awaited up to its limit when
// the terminal answers, but only briefly from one not known to answer.
TEST_F(InFlightTest, LeavingWaitsLongOnlyForATerminalThatAnswers) {
  presenter.present(WithPercent(0), terminal);
  EXPECT_EQ(presenter.final_wait_ms(), FramePresenter::kUnprovenFinalWaitMs);
  now_ms += FramePresenter::kUnprovenFinalWaitMs;
  EXPECT_EQ(presenter.final_wait_ms(), -1);
  presenter.answered(terminal);
  now_ms += 100;
  presenter.present(WithPercent(1), terminal);
  EXPECT_EQ(presenter.final_wait_ms(), FramePresenter::kLostAnswerMs);
}

}  // namespace
