// SPDX-License-Identifier: MIT
#pragma once
// Presenting desktop frames on a real terminal, apart from curses so that it
// can be tested: where the desktop stands in the terminal, which cells
// changed since the frame before, and how often frames go out while the
// program is busy.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/screen.h"
#include "toolkit/terminal/escape_delay.h"

namespace tk {

struct TerminalSize {
  int cols = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

// The terminal as the presenter drives it; the curses terminal is one.
class FrameOutput {
 public:
  virtual ~FrameOutput() = default;
  virtual TerminalSize size() const = 0;
  // Where the desktop's top-left cell now stands in the terminal; mouse
  // reports are mapped back to desktop cells with it.
  virtual void place(int origin_col, int origin_row) = 0;
  // Blanks the whole terminal.
  virtual void erase() = 0;
  // One desktop cell at a terminal cell.
  virtual void put_cell(int col, int row, const Cell& cell) = 0;
  // One line of plain ASCII text from the left edge of a terminal row.
  virtual void put_line(int row, const std::string& text) = 0;
  virtual void show_cursor(bool visible, int col, int row) = 0;
  // Sends what was drawn to the terminal.
  virtual void update() = 0;
  // Asks the terminal where its cursor is; its answer comes once it has
  // taken every byte sent before. False when it cannot ask now (the answer
  // would read as a key).
  virtual bool ask_position() = 0;
};

// The desktop rows a terminal needs to show a frame: all 25 but the bottom
// rows that hold only frame lines and background, down to 23.
int RowsNeeded(const Screen& frame);

// The notice shown while the terminal is too small for the frame: the size
// needed, the size it has and the keys that leave, wrapped at blanks to the
// terminal's width without splitting either size. A terminal too small for
// all of it gets a short form; it fits any terminal of 20 x 3 or more.
std::vector<std::string> TooSmallNotice(TerminalSize now, int rows_needed);

inline int64_t SteadyClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class FramePresenter {
 public:
  // About one display refresh: while the program is busy, frames go out at
  // most this often.
  static constexpr int64_t kFrameIntervalMs = 16;

  // How long an answer to a position request may take: after that the
  // answer is taken as lost, once (the next frame's request starts afresh),
  // and a frame that waits for it goes out anyway. Until the terminal has
  // answered once, frames do not wait; a terminal that has not answered the
  // first request by then is taken for one that never does and is not
  // asked again (until an answer comes after all).
  static constexpr int64_t kLostAnswerMs = tk::kLostAnswerMs;
  // Answers lost one after the other that make a terminal that answered
  // one that does not, as at start: a multiplexer that stopped passing
  // answers on costs this many waits, not one per frame.
  static constexpr int kLostInARow = 3;
  // On the way out, the answer of a terminal that has not answered yet is
  // waited for this long at most, so that leaving soon after start on one
  // that never answers stays quick.
  static constexpr int64_t kUnprovenFinalWaitMs = 300;

  explicit FramePresenter(std::function<int64_t()> clock_ms = SteadyClockMs) : clock_ms_(std::move(clock_ms)) {}

  // A new frame: drawn now, unless the last one went out less than an
  // interval ago or the terminal has not yet taken the last one; then it
  // waits for the next present, present_pending or answered. The first
  // frame goes out at once and asks whether the terminal answers.
  void present(const Screen& frame, FrameOutput& out);
  // True when a frame presented now would be drawn at once.
  bool due() const { return !waiting_for_answer() && (!drawn_once_ || clock_ms_() - last_draw_ms_ >= kFrameIntervalMs); }
  // Draws the frame that is waiting, if any and the terminal has taken the
  // last one: called before the program waits for input.
  void present_pending(FrameOutput& out);
  // The terminal answered a position request: the frame waiting, if any,
  // goes out now.
  void answered(FrameOutput& out);
  // Milliseconds until the answer to the last request is given up on; -1
  // while none is awaited (an answer is due while it is 0 or more).
  int64_t answer_left_ms() const;
  // The same while a frame waits for that answer; -1 while none waits.
  int64_t answer_wait_ms() const { return pending_ && answers_ == Answers::Yes ? answer_left_ms() : -1; }
  // How long the program, leaving, still waits for the answer to its last
  // request, so that the answer never reaches the shell; -1 for not at all.
  int64_t final_wait_ms() const;
  // True while the next frame would wait for the answer to the last
  // request (the terminal is known to answer and the answer is due).
  bool waiting_for_answer() const;
  // The final state, drawn whatever is in flight: the program leaves the
  // terminal.
  void present_final(FrameOutput& out);
  // Requests sent that the terminal has not answered yet.
  int unanswered() const { return unanswered_; }
  // Draws the latest frame again, every cell (the terminal was resized).
  void redraw(FrameOutput& out);
  // The cells on the terminal no longer look as they were drawn (the
  // colour mode changed): the next frame is drawn in full.
  void invalidate() { full_ = true; }

  // True while the last frame drawn was the too-small notice.
  bool showing_notice() const { return notice_; }

 private:
  // Whether the terminal answers position requests: not known until the
  // first answer or the first wait's end.
  enum class Answers : uint8_t { Unknown, Yes, No };
  void ask(FrameOutput& out);
  void give_up_late_answer();
  // Sends the latest frame; then_ask asks for the terminal's answer, which
  // the next frame waits for.
  void draw(FrameOutput& out, bool then_ask = true);
  void draw_notice(FrameOutput& out, TerminalSize size, int rows_needed, bool erased);
  void draw_desktop(FrameOutput& out, int shown_rows, bool erased);

  std::function<int64_t()> clock_ms_;
  Screen latest_;
  bool pending_ = false;
  int64_t last_draw_ms_ = 0;
  bool drawn_once_ = false;
  Answers answers_ = Answers::Unknown;
  int unanswered_ = 0;
  int lost_in_a_row_ = 0;
  int64_t asked_ms_ = 0;  // when the last request went out

  // What the terminal shows now.
  Screen drawn_;
  bool full_ = true;
  TerminalSize size_;
  bool notice_ = false;
  int shown_rows_ = 0;
  std::vector<std::string> notice_lines_;
};

}  // namespace tk
