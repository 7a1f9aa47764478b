// SPDX-License-Identifier: MIT
#include "toolkit/terminal/frame_presenter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tk {
namespace {

// Blanks and the single and double frame lines of code page 437 (0xB3 to
// 0xDA); shades and blocks, which draw scroll bars, bars and shadows, are
// not among them.
bool IsBlank(uint8_t ch) { return ch == 0x00 || ch == ' ' || ch == 0xFF; }
bool IsFrameOrBlank(uint8_t ch) { return IsBlank(ch) || (ch >= 0xB3 && ch <= 0xDA); }

// Words wrapped greedily at blanks into lines of at most width characters;
// a word longer than a whole line is cut.
std::vector<std::string> Wrap(const std::vector<std::string>& words, int width) {
  const size_t room = static_cast<size_t>(std::max(1, width));
  std::vector<std::string> lines;
  std::string line;
  for (std::string_view word : words) {
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      lines.push_back(line);
      line.clear();
    }
    while (word.size() > room) {
      lines.emplace_back(word.substr(0, room));
      word.remove_prefix(room);
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// A row that holds only frame lines and background: no text, no caret and
// no flagged blank (a flag on a frame line, a focused button's bottom edge,
// shows in the rest of its control).
bool FrameOnlyRow(const Screen& frame, int row) {
  if (frame.cursor_visible() && frame.cursor_row() == row) return false;
  for (const Cell& cell : frame.row(row)) {
    if (!IsFrameOrBlank(cell.ch) || (IsBlank(cell.ch) && cell.attr != 0)) return false;
  }
  return true;
}

int RowsNeeded(const Screen& frame) {
  int rows = Screen::kRows;
  while (rows > Screen::kMinRows && FrameOnlyRow(frame, rows - 1)) --rows;
  return rows;
}

std::vector<std::string> TooSmallNotice(TerminalSize now, int rows_needed) {
  const std::string need = std::to_string(Screen::kCols) + " x " + std::to_string(rows_needed);
  const std::string size_now = "(now " + std::to_string(now.cols) + " x " + std::to_string(now.rows) + ").";
  std::vector<std::string> lines = Wrap({"Quillmoor", "needs", "a", "terminal", "of", "at", "least", need, size_now,
                                         "Alt+X,", "Esc", "or", "q", "leaves.", "Once", "it", "fits,", "F1",
                                         "shows", "the", "keys."},
                                        now.cols);
  // A terminal too small for that gets the short form, which fits 20 x 3.
  if (static_cast<int>(lines.size()) > now.rows) lines = Wrap({"Needs", need, size_now, "q leaves."}, now.cols);
  return lines;
}

// A frame goes out only once the terminal has taken the one before: the
// program cannot see how much of its output still waits in a pseudo-
// terminal's or the network's buffers, but the terminal answers a position
// request only after every byte before it. Meanwhile the newest state waits,
// so a held key over a slow link costs one frame per link time, not one per
// key. Until the terminal has answered once, frames do not wait: the first
// frame goes out at once, and a terminal that never answers costs nothing.
bool FramePresenter::waiting_for_answer() const { return answers_ == Answers::Yes && answer_left_ms() > 0; }

// Until the first answer only the request after the first frame is out.
void FramePresenter::ask(FrameOutput& out) {
  give_up_late_answer();
  if (answers_ == Answers::No || (answers_ == Answers::Unknown && unanswered_ > 0)) return;
  if (!out.ask_position()) return;
  ++unanswered_;
  asked_ms_ = clock_ms_();
}

// An answer not come within its limit is taken as lost, once: the requests
// out are forgotten, so the next frame's request starts afresh and later
// frames wait only for their own answers. A terminal that never answered
// the first is not asked again; one whose answers stopped (lost again and
// again) is treated as at start: frames no longer wait, and one request
// asks whether it answers after all.
void FramePresenter::give_up_late_answer() {
  if (unanswered_ == 0 || answer_left_ms() >= 0) return;
  unanswered_ = 0;
  if (answers_ == Answers::Unknown) {
    answers_ = Answers::No;
  } else if (++lost_in_a_row_ >= kLostInARow) {
    answers_ = Answers::Unknown;
    lost_in_a_row_ = 0;
  }
}

void FramePresenter::present(const Screen& frame, FrameOutput& out) {
  latest_ = frame;
  pending_ = true;
  if (due()) draw(out);
}

void FramePresenter::present_pending(FrameOutput& out) {
  give_up_late_answer();
  if (pending_ && !waiting_for_answer()) draw(out);
}

void FramePresenter::answered(FrameOutput& out) {
  // An answer that comes after the terminal was given up on still shows
  // that it answers: it is asked again from the next frame on.
  answers_ = Answers::Yes;
  lost_in_a_row_ = 0;
  if (unanswered_ > 0) --unanswered_;
  present_pending(out);
}

int64_t FramePresenter::answer_left_ms() const {
  if (unanswered_ == 0 || answers_ == Answers::No) return -1;
  const int64_t left = asked_ms_ + kLostAnswerMs - clock_ms_();
  return left > 0 ? left : -1;
}

int64_t FramePresenter::final_wait_ms() const {
  const int64_t left = answer_left_ms();
  if (left < 0 || answers_ == Answers::Yes) return left;
  const int64_t unproven_left = asked_ms_ + kUnprovenFinalWaitMs - clock_ms_();
  return unproven_left > 0 ? std::min(left, unproven_left) : -1;
}

void FramePresenter::present_final(FrameOutput& out) {
  if (pending_) draw(out, false);
}

void FramePresenter::redraw(FrameOutput& out) {
  full_ = true;
  draw(out);
}

void FramePresenter::draw(FrameOutput& out, bool then_ask) {
  pending_ = false;
  drawn_once_ = true;
  last_draw_ms_ = clock_ms_();

  const TerminalSize size = out.size();
  const int rows_needed = RowsNeeded(latest_);
  const bool notice = size.cols < Screen::kCols || size.rows < rows_needed;
  const int shown_rows = std::min(size.rows, Screen::kRows);
  // Anything that moves the desktop, or puts the notice up or takes it
  // down, starts from a blank terminal.
  const bool erase = full_ || size != size_ || notice != notice_ || (!notice && shown_rows != shown_rows_);
  if (erase) {
    out.erase();
    full_ = false;
    size_ = size;
    notice_ = notice;
    shown_rows_ = shown_rows;
    notice_lines_.clear();
  }
  if (notice) {
    draw_notice(out, size, rows_needed, erase);
  } else {
    if (erase) out.place((size.cols - Screen::kCols) / 2, (size.rows - shown_rows) / 2);
    draw_desktop(out, shown_rows, erase);
  }
  out.update();
  if (then_ask) ask(out);
}

void FramePresenter::draw_notice(FrameOutput& out, TerminalSize size, int rows_needed, bool erased) {
  std::vector<std::string> lines = TooSmallNotice(size, rows_needed);
  if (lines != notice_lines_) {
    if (!erased) out.erase();
    for (int row = 0; row < size.rows && row < static_cast<int>(lines.size()); ++row)
      out.put_line(row, lines[static_cast<size_t>(row)]);
    notice_lines_ = std::move(lines);
  }
  out.show_cursor(false, 0, 0);
}

void FramePresenter::draw_desktop(FrameOutput& out, int shown_rows, bool erased) {
  const int left = (size_.cols - Screen::kCols) / 2;
  const int top = (size_.rows - shown_rows) / 2;
  for (int row = 0; row < shown_rows; ++row) {
    const auto now = latest_.row(row);
    const auto before = drawn_.row(row);
    // Most rows of a frame are as they were: those cost one comparison.
    if (!erased && std::memcmp(now.data(), before.data(), now.size_bytes()) == 0) continue;
    for (int col = 0; col < Screen::kCols; ++col) {
      const Cell& cell = now[static_cast<size_t>(col)];
      if (erased || cell != before[static_cast<size_t>(col)]) out.put_cell(left + col, top + row, cell);
    }
  }
  drawn_ = latest_;
  const bool cursor = latest_.cursor_visible() && latest_.cursor_row() < shown_rows;
  out.show_cursor(cursor, left + latest_.cursor_col(), top + latest_.cursor_row());
}

}  // namespace tk
