// SPDX-License-Identifier: MIT
#include "support/decoding_terminal.h"

#include <algorithm>

namespace testing_support {

// Feeds a test's bytes through the input decoder and the frame presenter on a clock that only wait
// moves. Decoded events are filtered in take_decoded and queued in ready_, from which next_event
// hands them to the program, noting them in given_. The presenter reads the same clock through the
// function passed here.
DecodingTerminal::DecodingTerminal() : presenter_([this] { return now_ms_; }) {}

void DecodingTerminal::send(std::string_view bytes) {
  // Looked for in the raw bytes, so it counts even while the decoder is still holding them back.
  // The flag stays set, and next_event checks it before the queue.
  if (bytes.find('\x03') != std::string_view::npos) interrupted_ = true;
  decoder_.expect_answer(presenter_.answer_left_ms() >= 0);
  decoder_.feed(bytes, now_ms_);
  take_decoded();
}

void DecodingTerminal::wait(int64_t ms) {
  const int64_t until = now_ms_ + ms;
  for (;;) {
    int64_t next = until;
    const int64_t decide_at = decoder_.deadline_ms();
    if (decide_at >= 0) next = std::min(next, decide_at);
    const int64_t answer_wait = presenter_.answer_wait_ms();
    if (answer_wait >= 0) next = std::min(next, now_ms_ + answer_wait);
    // Time moves from one deadline to the next: at 1000, wait(50) with a decoder deadline of 1020
    // stops at 1020 and then at 1050. The max keeps a deadline already past from turning the clock
    // back.
    now_ms_ = std::max(now_ms_, next);
    decoder_.pass_time(now_ms_);
    take_decoded();
    presenter_.present_pending(output_);
    if (now_ms_ >= until) return;
  }
}

void DecodingTerminal::resize(tk::TerminalSize size) {
  // Set before the redraw, because the presenter gets the size from output_.
  output_.size_now = size;
  presenter_.redraw(output_);
  tk::InputEvent e;
  e.type = tk::InputEvent::Type::Resize;
  e.time_ms = now_ms_;
  ready_.push_back(e);
}

// Answers go to the presenter; while the terminal is too small only a
// resize, an interrupt and the keys the notice names get through, and mouse
// reports are mapped to desktop cells, as on the real terminal.
void DecodingTerminal::take_decoded() {
  while (decoder_.has_event()) {
    tk::InputEvent e = decoder_.take();
    if (e.type == tk::InputEvent::Type::CursorReport) {
      presenter_.answered(output_);
      continue;
    }
    if (presenter_.showing_notice() && e.type != tk::InputEvent::Type::Interrupt) {
      // Plain Escape, plain q and Alt+X leave, in either case of the letter; with Ctrl held none
      // of them does.
      const bool leaves = e.type == tk::InputEvent::Type::Key && !e.ctrl &&
                          ((e.key == tk::Key::Escape && !e.alt) ||
                           (e.key == tk::Key::Char && (e.alt ? (e.ch == 'x' || e.ch == 'X') : (e.ch == 'q' || e.ch == 'Q'))));
      if (!leaves) continue;
      e.type = tk::InputEvent::Type::Leave;
    }
    if (e.type == tk::InputEvent::Type::Mouse) {
      e.col -= output_.origin_col;
      e.row -= output_.origin_row;
    }
    ready_.push_back(std::move(e));
  }
}

tk::InputEvent DecodingTerminal::next_event(int timeout_ms) {
  presenter_.present_pending(output_);
  if (!interrupted_ && ready_.empty()) {
    if (timeout_ms >= 0) {
      wait(timeout_ms);
    } else if (on_idle_) {
      // Runs once per call; if it leaves nothing ready, the program gets the end of input below.
      on_idle_(*this);
    }
  }
  tk::InputEvent e;
  if (interrupted_) {
    e.type = tk::InputEvent::Type::Interrupt;
    e.time_ms = now_ms_;
  } else if (!ready_.empty()) {
    e = std::move(ready_.front());
    ready_.pop_front();
  } else if (timeout_ms >= 0) {
    e.type = tk::InputEvent::Type::Timeout;
    e.time_ms = now_ms_;
    // Returns before given_ is extended, so take_given doesn't report timeouts.
    return e;
  } else {
    decoder_.end_of_input(now_ms_);
    e.type = tk::InputEvent::Type::Interrupt;  // the end of input
    e.time_ms = now_ms_;
  }
  given_.push_back(e);
  return e;
}

}  // namespace testing_support
