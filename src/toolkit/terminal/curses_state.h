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
  // the shell as typed text.
  void present_final();
  // The terminal answered a position request: the frame waiting goes out.
  void position_answered();

  std::optional<RestoreOnFatalSignals> restore_handlers;
  std::optional<ExtraModesOffWhileStopped> extra_modes_on_stop;

  void start();
  // Asks whether the terminal answers position requests, before any frame.
  void probe_answers();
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
  // only draws.
  InputDecoder decoder;
  std::optional<ResizeWatch> resize_watch;
  int escape_delay_ms = 25;    // how long an ESC waits for the rest of its sequence
  int64_t last_byte_ms = 0;    // when the last bytes were read
  bool input_closed = false;   // end of file, hang-up or a read error
  bool pending_resize = false; // a resize to report after the events before it
  BellPacer bell;
  std::deque<InputEvent> ready;  // decoded and for the toolkit

  void set_up_keys();
  InputEvent wait_for_event(int timeout_ms);
  // Takes the decoder's events: answers to position requests go to the
  // frame presenter, the rest that the toolkit is to see into ready.
  void take_decoded();
  // Reads what input has arrived without waiting for more.
  void read_arrived();
  // Waits up to wait_ms (-1: forever) for input or a resize and takes it;
  // false when nothing came.
  bool read_input(int wait_ms);
  void close_input();
  void apply_resize();
  // The event as the toolkit sees it (mouse cells on the desktop), or
  // nothing when it is to be dropped.
  std::optional<InputEvent> deliver(InputEvent event) const;
};

}  // namespace tk
