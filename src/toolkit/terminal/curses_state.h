// SPDX-License-Identifier: MIT
#pragma once
// The curses terminal's state, shared by its files: start and shut-down
// (curses_terminal.cpp), presenting frames (curses_present.cpp) and decoding
// input (curses_input.cpp). Included only by those files, after curses.h.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "toolkit/screen.h"
#include "toolkit/terminal/bell_pacer.h"
#include "toolkit/terminal/curses_terminal.h"
#include "toolkit/terminal/frame_presenter.h"
#include "toolkit/terminal/input_decoder.h"
#include "toolkit/terminal/resize_watch.h"
#include "toolkit/terminal/terminal_restore.h"

namespace tk {

enum class ColourMode { Monochrome, Eight, Sixteen };

InputEvent EventOfType(InputEvent::Type type);

struct CursesTerminal::State {
  SCREEN* screen = nullptr;
  bool active = false;
  bool utf8 = true;
  ColourMode colours = ColourMode::Monochrome;
  std::array<int, 256> pair_of{};  // curses fore * 16 + back -> pair, 0 = none yet
  int next_pair = 1;
  int cursor_state = -1;
  // The terminal cell of the desktop's top-left corner, set whenever a frame
  // is drawn; mouse reports are mapped to desktop cells with it.
  int origin_col = 0;
  int origin_row = 0;

  // Presenting frames (curses_present.cpp): the presenter paces frames and
  // finds the cells that changed; Output draws them with curses.
  // present_pending() draws the frame still waiting, before the program
  // waits for input or leaves the terminal.
  struct Output;
  FramePresenter frames;
  void present_pending();
  // The final state, drawn before the terminal is left; then the answer to
  // a position request still on its way is read, so that it never reaches
  // the shell as typed text. After Ctrl+C it is waited for at most
  // kInterruptedAnswerWaitMs: Ctrl+C ends the program at once, even while
  // the terminal has stopped answering.
  void present_final();
  static constexpr int64_t kInterruptedAnswerWaitMs = 50;
  // The terminal answered a position request: the frame waiting goes out.
  void position_answered();
  // While the program is busy (it presents or asks whether a frame is due,
  // but reads no keys), takes what input has arrived without waiting: an
  // answer that is due goes to the presenter, every other event stays in
  // ready, in order, for the event loop; Ctrl+C ends the program at once.
  // Unless a frame would wait for an answer, it looks at most every kBusyLookMs.
  void look_while_busy();
  static constexpr int64_t kBusyLookMs = 5;
  int64_t last_busy_look_ms = 0;

  std::optional<RestoreOnFatalSignals> restore_handlers;
  // An interrupt, raised by the program itself when it sees Ctrl+C while
  // busy, or sent by another, ends it at once with the interrupt's status.
  std::optional<InterruptEndsProgram> interrupt_ends;
  static constexpr int kInterruptedStatus = 130;  // 128 + SIGINT
  std::optional<StopRequests> stop_requests;

  void start();
  // Ctrl+Z, or a stop sent from outside, taken at a wait for input: the
  // terminal is put back as the program leaves it at its end, the job
  // stops, and once it is continued in the foreground the terminal is set
  // up again and the last frame drawn whole.
  void suspend();
  // Continued after a stop it could not catch (SIGSTOP): curses' own modes
  // and this program's are set again, and every cell drawn afresh over
  // whatever the terminal shows now.
  void take_terminal_again();
  // Bracketed paste, the mouse and the hidden cursor set again, as the
  // terminal had them for the program before it was given back.
  void input_modes_again();
  void set_up_colours();
  void shut_down();

  int pair_for(int fore, int back);
  // True while the terminal is too small to show the desktop.
  bool too_small() const;
  // Draws the latest frame again, every cell (after a resize).
  void draw();
  void show_cursor(bool visible);

  // Input: bytes read from standard input by the terminal itself and
  // decoded, so that any number of events may arrive in one read; curses
  // only draws. What is read waits in unread, at most kHeldInput bytes,
  // and is decoded only while fewer than kReadyBound events wait in ready:
  // input that comes faster than it is handled waits in the kernel and in
  // the sender. Every read is searched for Ctrl+C, which acts ahead of what
  // waits before it.
  static constexpr size_t kHeldInput = 64 * 1024;
  static constexpr size_t kReadyBound = 256;
  std::string unread;
  size_t unread_start = 0;   // bytes before it are decoded
  bool interrupted = false;  // Ctrl+C came
  InputDecoder decoder;
  std::optional<ResizeWatch> resize_watch;
  int escape_delay_ms = 25;    // how long an ESC waits for the rest of its sequence
  int64_t last_byte_ms = 0;    // when the last bytes were read
  bool input_closed = false;   // end of file, hang-up or a read error
  bool pending_resize = false; // a resize to report after the events before it
  bool stop_asked = false;     // the stop pipe was readable: a stop from outside
  BellPacer bell;
  std::deque<InputEvent> ready;  // decoded and for the toolkit

  void set_up_keys();
  InputEvent wait_for_event(int timeout_ms);
  // True for Ctrl+Z, which the terminal takes itself.
  static bool is_suspend_key(const InputEvent& event);
  // Takes the decoder's events: answers to position requests go to the
  // frame presenter, the rest that the toolkit is to see into ready.
  void take_decoded();
  // Reads what input has arrived without waiting for more (one read, when
  // unread has room) and decodes what may be.
  void read_arrived();
  // Feeds unread bytes to the decoder while ready has room, telling it
  // whether an answer to a position request is due; at the end of input,
  // once all are fed, takes what the decoder holds as it stands.
  void decode_unread();
  bool all_decoded() const { return unread_start == unread.size(); }
  // Waits up to wait_ms (-1: forever) for input (while unread has room) or
  // a resize and takes it into unread; false when nothing came.
  bool read_input(int wait_ms);
  void close_input();
  void apply_resize();
  // The event as the toolkit sees it (mouse cells on the desktop), or
  // nothing when it is to be dropped.
  std::optional<InputEvent> deliver(InputEvent event) const;
};

}  // namespace tk
