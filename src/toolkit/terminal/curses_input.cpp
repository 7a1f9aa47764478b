// SPDX-License-Identifier: MIT
// Input: the terminal reads standard input itself (poll and read) and
// decodes the bytes with InputDecoder; curses is used for output only.
// Curses decodes one key per call and loses mouse reports that arrive
// together, so it never reads.
#define NCURSES_WIDECHAR 1

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <optional>

#include "toolkit/terminal/curses_state.h"

namespace tk {

namespace {

constexpr size_t kReadSize = 4096;

// The keys the too-small notice names: Alt+X, Esc and q, in either case.
bool LeavesTheNotice(const InputEvent& e) {
  if (e.type != InputEvent::Type::Key || e.ctrl) return false;
  if (e.key == Key::Escape) return !e.alt;
  if (e.key != Key::Char) return false;
  return e.alt ? (e.ch == 'x' || e.ch == 'X') : (e.ch == 'q' || e.ch == 'Q');
}

}  // namespace

bool CursesTerminal::State::is_suspend_key(const InputEvent& e) {
  return e.type == InputEvent::Type::Key && e.key == Key::Char && e.ctrl && !e.alt && e.ch == 0x1A;
}

InputEvent EventOfType(InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  e.time_ms = SteadyClockMs();
  return e;
}

void CursesTerminal::State::set_up_keys() {
  std::vector<KeySequence> sequences;
  for (const auto& [name, press] : TerminfoKeys()) {
    const char* bytes = tigetstr(name.c_str());
    if (bytes == nullptr || bytes == reinterpret_cast<char*>(-1)) continue;
    sequences.push_back(KeySequence{bytes, press});
  }
  decoder = InputDecoder(sequences, escape_delay_ms);
}

// While unread is full, standard input is not even polled: only a read that
// reports the end of file or an error closes the input, never one that had
// no room to read into.
bool CursesTerminal::State::read_input(int wait_ms) {
  const size_t room = kHeldInput - (unread.size() - unread_start);
  const bool reading = room > 0 && !input_closed;
  std::array<pollfd, 3> watched{pollfd{reading ? STDIN_FILENO : -1, POLLIN, 0},
                                pollfd{resize_watch->fd(), POLLIN, 0}, pollfd{stop_requests->fd(), POLLIN, 0}};
  const int ready_fds = ::poll(watched.data(), watched.size(), wait_ms);
  if (ready_fds < 0) return true;  // a signal: look again
  if (ready_fds == 0) return false;
  if (watched[2].revents & POLLIN) stop_asked = true;
  if (watched[1].revents & POLLIN) apply_resize();
  if (!reading) return true;
  if (watched[0].revents & POLLIN) {
    std::array<char, kReadSize> bytes{};
    const ssize_t n = ::read(STDIN_FILENO, bytes.data(), std::min(bytes.size(), room));
    if (n > 0) {
      last_byte_ms = SteadyClockMs();
      const std::string_view got(bytes.data(), static_cast<size_t>(n));
      // Ctrl+C is the byte 3 wherever it comes: no sequence, report or
      // character holds one.
      if (got.find('\x03') != std::string_view::npos) interrupted = true;
      if (unread_start > 0 && unread_start >= unread.size() / 2) {
        unread.erase(0, unread_start);
        unread_start = 0;
      }
      unread.append(got);
      return true;
    }
    // End of file, or an error other than an interruption: no more input.
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) close_input();
    return true;
  }
  if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) close_input();
  return true;
}

// What was read before the end still counts: decode_unread takes it.
void CursesTerminal::State::close_input() { input_closed = true; }

void CursesTerminal::State::decode_unread() {
  decoder.expect_answer(frames.answer_left_ms() >= 0);
  while (!all_decoded() && ready.size() < kReadyBound) {
    const size_t n = std::min(kReadSize, unread.size() - unread_start);
    decoder.feed(std::string_view(unread).substr(unread_start, n), last_byte_ms);
    unread_start += n;
    take_decoded();
    decoder.expect_answer(frames.answer_left_ms() >= 0);
  }
  if (all_decoded()) {
    unread.clear();
    unread_start = 0;
    if (input_closed && decoder.holding()) {
      decoder.end_of_input(SteadyClockMs());
      take_decoded();
    }
  }
}

void CursesTerminal::State::apply_resize() {
  if (!resize_watch->take()) return;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  draw();
  pending_resize = true;
}

std::optional<InputEvent> CursesTerminal::State::deliver(InputEvent event) const {
  // While the terminal is too small the user cannot see the windows, so
  // only a resize, an interrupt, Ctrl+Z and the keys the notice names get
  // through.
  if (too_small() && event.type != InputEvent::Type::Resize && event.type != InputEvent::Type::Interrupt &&
      !is_suspend_key(event)) {
    if (!LeavesTheNotice(event)) return std::nullopt;
    event.type = InputEvent::Type::Leave;
  }
  if (event.type == InputEvent::Type::Mouse) {
    event.col -= origin_col;
    event.row -= origin_row;
  }
  return event;
}

void CursesTerminal::State::take_decoded() {
  while (decoder.has_event()) {
    InputEvent event = decoder.take();
    if (event.type == InputEvent::Type::CursorReport) {
      position_answered();
    } else if (auto delivered = deliver(std::move(event))) {
      ready.push_back(std::move(*delivered));
    }
  }
}

// While many events wait, what more has come stays in the kernel: they are
// handled first, and a read per event would cost more than the event.
void CursesTerminal::State::read_arrived() {
  if (ready.size() < kReadyBound) read_input(0);
  decode_unread();
}

void CursesTerminal::State::look_while_busy() {
  const int64_t now = SteadyClockMs();
  if (!frames.waiting_for_answer() && now - last_busy_look_ms < kBusyLookMs) return;
  last_busy_look_ms = now;
  read_arrived();
  if (interrupted) std::raise(SIGINT);
}

InputEvent CursesTerminal::State::wait_for_event(int timeout_ms) {
  const int64_t deadline = timeout_ms < 0 ? -1 : SteadyClockMs() + timeout_ms;
  for (;;) {
    decode_unread();
    if (interrupted) return EventOfType(InputEvent::Type::Interrupt);
    if (stop_asked) {
      stop_asked = false;
      const StopRequests::Taken taken = stop_requests->take();
      if (taken.stop) {
        suspend();
        continue;
      }
      if (taken.continued) take_terminal_again();
    }
    if (!ready.empty()) {
      InputEvent event = std::move(ready.front());
      ready.pop_front();
      if (is_suspend_key(event)) {
        suspend();
        continue;
      }
      return event;
    }
    if (pending_resize) {
      pending_resize = false;
      return EventOfType(InputEvent::Type::Resize);
    }
    if (input_closed && all_decoded()) return EventOfType(InputEvent::Type::Interrupt);

    // A frame that waited for the terminal's answer goes out when the wait
    // ends; the poll wakes for it.
    present_pending();
    const int64_t now = SteadyClockMs();
    int64_t wait = deadline < 0 ? -1 : std::max<int64_t>(0, deadline - now);
    const auto wake_within = [&wait](int64_t ms) {
      if (ms >= 0 && (wait < 0 || ms < wait)) wait = ms;
    };
    // What the decoder holds back is decided once the input has paused
    // long enough: the poll wakes for it.
    const int64_t decide_at = decoder.deadline_ms();
    if (decide_at >= 0) wake_within(std::max<int64_t>(0, decide_at - now));
    wake_within(frames.answer_wait_ms());
    if (read_input(static_cast<int>(wait))) continue;
    if (decide_at >= 0 && SteadyClockMs() >= decide_at) {
      decoder.pass_time(SteadyClockMs());
      take_decoded();
      continue;
    }
    if (deadline >= 0 && SteadyClockMs() >= deadline && !decoder.has_event() && ready.empty() && !pending_resize)
      return EventOfType(InputEvent::Type::Timeout);
  }
}

InputEvent CursesTerminal::next_event(int timeout_ms) {
  state_->present_pending();
  return state_->wait_for_event(timeout_ms);
}

bool CursesTerminal::input_waiting() {
  state_->read_arrived();
  return state_->interrupted || !state_->ready.empty() || state_->pending_resize || state_->input_closed;
}

}  // namespace tk
