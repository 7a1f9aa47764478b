// SPDX-License-Identifier: MIT
#include "feed_terminal.h"

#include <stdexcept>

#include "toolkit/terminal/input_decoder.h"

namespace bench {

// Turns scripted keys, clicks and raw bytes into input events and hands them to the program one at
// a time, in the order queued. The builders all go through push, which stamps each event, and
// return the terminal so that calls chain. next_event drains the queue before it asks the callback
// for more, so one step may queue several events.
FeedTerminal& FeedTerminal::push(tk::InputEvent event) {
  // A second apart, so that no two clicks ever make a double click.
  clock_ms_ += 1000;
  event.time_ms = clock_ms_;
  queue_.push_back(event);
  return *this;
}

FeedTerminal& FeedTerminal::key(tk::Key key) {
  tk::InputEvent e;
  e.type = tk::InputEvent::Type::Key;
  e.key = key;
  return push(e);
}

FeedTerminal& FeedTerminal::alt(char letter) {
  tk::InputEvent e;
  e.type = tk::InputEvent::Type::Key;
  e.key = tk::Key::Char;
  e.ch = static_cast<uint8_t>(letter);
  e.alt = true;
  return push(e);
}

FeedTerminal& FeedTerminal::type(std::string_view ascii) {
  for (const char c : ascii) {
    tk::InputEvent e;
    e.type = tk::InputEvent::Type::Key;
    e.key = tk::Key::Char;
    e.ch = static_cast<uint8_t>(c);
    push(e);
  }
  return *this;
}

FeedTerminal& FeedTerminal::click(int col, int row) {
  tk::InputEvent e;
  e.type = tk::InputEvent::Type::Mouse;
  e.col = col;
  e.row = row;
  e.action = tk::MouseAction::Press;
  push(e);
  e.action = tk::MouseAction::Release;
  return push(e);
}

// The decoder lasts for this call only, so a sequence split over two calls is not joined. push
// replaces the times it gives.
FeedTerminal& FeedTerminal::bytes(std::string_view sent) {
  tk::InputDecoder decoder;
  decoder.feed(sent, clock_ms_);
  decoder.end_of_input(clock_ms_);
  while (decoder.has_event()) push(decoder.take());
  return *this;
}

tk::InputEvent FeedTerminal::next_event(int) {
  if (queue_.empty()) on_idle_(*this);
  // The callback may return without queuing, and front() on an empty deque is undefined.
  if (queue_.empty()) throw std::logic_error("the benchmark's script queued no input");
  const tk::InputEvent e = queue_.front();
  queue_.pop_front();
  return e;
}

void FeedTerminal::present(const tk::Screen& screen) {
  screen_ = screen;
  ++presented_;
}

void FeedTerminal::report(const std::vector<std::string>& lines, bool) { report_ = lines; }

}  // namespace bench
