// SPDX-License-Identifier: MIT
// Presenting the desktop: the DOS palette on the terminal's colours, or the
// cells' state flags as attributes without colours, and CP437 glyphs, with
// ASCII stand-ins where the locale has no UTF-8. What to draw, and when, the
// frame presenter decides.
#define NCURSES_WIDECHAR 1

#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/terminal/curses_state.h"
#include "toolkit/terminal/palette.h"
#include "toolkit/text/codepage437.h"

namespace tk {

namespace {

// Without colours the states that colours show become attributes.
attr_t MonochromeAttributes(uint8_t flags) {
  attr_t attrs = A_NORMAL;
  if (flags & kAttrFocus) attrs |= A_REVERSE;
  if (flags & (kAttrAccessKey | kAttrSelected | kAttrMarked)) attrs |= A_UNDERLINE;
  if (flags & kAttrPressed) attrs |= A_BOLD;
  if (flags & kAttrDisabled) attrs |= A_DIM;
  return attrs;
}

// The desktop's colours behind the windows: DOS white on black.
constexpr uint8_t kDesktopFore = 7;
constexpr uint8_t kDesktopBack = 0;

bool NoColorRequested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && value[0] != '\0';
}

}  // namespace

// The curses side of the frame presenter: desktop cells on stdscr in the
// terminal's colour mode, as CP437 glyphs or their ASCII stand-ins.
struct CursesTerminal::State::Output final : FrameOutput {
  explicit Output(State& state) : state(state) {}

  TerminalSize size() const override { return TerminalSize{getmaxx(stdscr), getmaxy(stdscr)}; }

  void place(int col, int row) override {
    state.origin_col = col;
    state.origin_row = row;
  }

  // What curses clears, the cells around the desktop among them, takes the
  // desktop's own colours (white on black), not the terminal's default:
  // every cell outside the windows then has the one background, on every
  // terminal type, however curses chooses to clear.
  void erase() override {
    const std::array<wchar_t, 2> space{L' ', L'\0'};
    int pair = 0;
    switch (state.colours) {
      case ColourMode::Monochrome: break;
      case ColourMode::Eight:
        pair = state.pair_for(EightColourForeground(kDesktopFore).colour, EightColourBackground(kDesktopBack));
        break;
      case ColourMode::Sixteen: pair = state.pair_for(SixteenColour(kDesktopFore), SixteenColour(kDesktopBack)); break;
    }
    cchar_t blank;
    setcchar(&blank, space.data(), A_NORMAL, 0, &pair);
    wbkgrndset(stdscr, &blank);
    werase(stdscr);
  }

  void put_cell(int col, int row, const Cell& cell) override {
    const std::array<wchar_t, 2> text{
        state.utf8 ? static_cast<wchar_t>(Cp437ToUnicode(cell.ch)) : static_cast<wchar_t>(Cp437ToAscii(cell.ch)),
        L'\0'};
    attr_t attrs = A_NORMAL;
    int pair = 0;
    switch (state.colours) {
      case ColourMode::Monochrome: attrs = MonochromeAttributes(cell.attr); break;
      case ColourMode::Eight: {
        const EightColourFore fore = EightColourForeground(cell.fore);
        if (fore.bold) attrs |= A_BOLD;
        pair = state.pair_for(fore.colour, EightColourBackground(cell.back));
        break;
      }
      case ColourMode::Sixteen: pair = state.pair_for(SixteenColour(cell.fore), SixteenColour(cell.back)); break;
    }
    cchar_t out;
    setcchar(&out, text.data(), attrs, 0, &pair);
    mvwadd_wch(stdscr, row, col, &out);
  }

  void put_line(int row, const std::string& text) override {
    mvwaddnstr(stdscr, row, 0, text.c_str(), getmaxx(stdscr));
  }

  // A hidden cursor is parked at the bottom-left cell, where the answer to
  // a position request cannot be mistaken for a key.
  void show_cursor(bool visible, int col, int row) override {
    state.show_cursor(visible);
    if (visible) wmove(stdscr, row, col);
    else wmove(stdscr, getmaxy(stdscr) - 1, 0);
  }

  void update() override {
    wnoutrefresh(stdscr);
    doupdate();
  }

  // Device status report 6. Its answer for the top row would read as F3
  // with a modifier, so none is asked for while the cursor stands there.
  bool ask_position() override {
    if (getcury(stdscr) == 0) return false;
    putp("\033[6n");
    std::fflush(stdout);
    return true;
  }

  State& state;
};

void CursesTerminal::State::set_up_colours() {
  frames.invalidate();
  if (NoColorRequested() || !has_colors() || start_color() == ERR || COLORS < 8) {
    colours = ColourMode::Monochrome;
    return;
  }
  colours = COLORS >= 16 ? ColourMode::Sixteen : ColourMode::Eight;
}

int CursesTerminal::State::pair_for(int fore, int back) {
  int& pair = pair_of[static_cast<size_t>(fore * 16 + back)];
  if (pair == 0 && next_pair < COLOR_PAIRS && init_extended_pair(next_pair, fore, back) == OK) pair = next_pair++;
  return pair;
}

void CursesTerminal::State::show_cursor(bool visible) {
  const int wanted = visible ? 1 : 0;
  if (cursor_state == wanted) return;
  curs_set(wanted);
  cursor_state = wanted;
}

bool CursesTerminal::State::too_small() const { return frames.showing_notice(); }

void CursesTerminal::State::draw() {
  Output out(*this);
  frames.redraw(out);
}

void CursesTerminal::State::present_pending() {
  Output out(*this);
  frames.present_pending(out);
}

void CursesTerminal::State::position_answered() {
  Output out(*this);
  frames.answered(out);
}

void CursesTerminal::State::present_final() {
  Output out(*this);
  frames.present_final(out);
  // What else comes meanwhile is typed after the program has left: dropped.
  // After Ctrl+C the program leaves at once: the answer is waited for only
  // briefly, and whatever input has come is dropped with it.
  const int64_t give_up_ms = interrupted ? SteadyClockMs() + kInterruptedAnswerWaitMs : -1;
  for (int64_t left = frames.final_wait_ms(); left >= 0 && !input_closed; left = frames.final_wait_ms()) {
    if (give_up_ms >= 0) {
      const int64_t until_give_up = give_up_ms - SteadyClockMs();
      if (until_give_up <= 0) break;
      left = std::min(left, until_give_up);
    }
    read_input(static_cast<int>(left));
    decode_unread();
    ready.clear();
  }
  if (interrupted) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

void CursesTerminal::present(const Screen& screen) {
  state_->look_while_busy();
  State::Output out(*state_);
  state_->frames.present(screen, out);
}

// Asked by a busy program before it paints: an answer that has arrived
// meanwhile lets the frame go out now.
bool CursesTerminal::frame_due() const {
  state_->look_while_busy();
  return state_->frames.due();
}

}  // namespace tk
