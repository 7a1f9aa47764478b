#pragma once
// The curses terminal's state, shared by its files: start and shut-down
// (curses_terminal.cpp), presenting frames (curses_present.cpp) and decoding
// input (curses_input.cpp). Included only by those files, after curses.h.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/curses_keys.h"
#include "toolkit/curses_terminal.h"
#include "toolkit/frame_presenter.h"
#include "toolkit/screen.h"
#include "toolkit/terminal_restore.h"

namespace tk {

enum class ColourMode { Monochrome, Eight, Sixteen };

// One read from curses: a character, a function-key code, nothing within
// the time asked for, or the end of input (the terminal has gone).
struct RawInput {
  enum class Kind { Nothing, Character, FunctionKey, Closed };
  Kind kind = Kind::Nothing;
  int code = 0;
};

int64_t NowMs();
InputEvent EventOfType(InputEvent::Type type);

struct CursesTerminal::State {
  SCREEN* screen = nullptr;
  bool active = false;
  bool utf8 = true;
  ColourMode colours = ColourMode::Monochrome;
  std::array<int, 256> pair_of{};  // curses fore * 16 + back -> pair, 0 = none yet
  int next_pair = 1;
  CursesKeyTable keys;
  bool pasting = false;
  std::optional<RawInput> pending;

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

  std::optional<RestoreOnFatalSignals> restore_handlers;

  void start();
  void set_up_colours();
  void set_up_keys();
  void shut_down();

  int pair_for(int fore, int back);
  // True while the terminal is too small to show the desktop.
  bool too_small() const;
  // Draws the latest frame again, every cell (after a resize).
  void draw();
  void show_cursor(bool visible);

  RawInput read(int timeout_ms);
  std::optional<InputEvent> translate(const RawInput& in);
  std::optional<InputEvent> translate_function_key(int code);
  std::optional<InputEvent> translate_character(int code);
  std::optional<InputEvent> after_escape();
  std::optional<InputEvent> escape_sequence(char introducer);
  std::optional<InputEvent> mouse();
};

}  // namespace tk
