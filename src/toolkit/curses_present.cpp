// Presenting the desktop: the DOS palette on the terminal's colours and
// CP437 glyphs, with ASCII stand-ins where the locale has no UTF-8.
#define NCURSES_WIDECHAR 1

#include <curses.h>

#include <array>
#include <cstdlib>
#include <string>

#include "toolkit/codepage437.h"
#include "toolkit/curses_state.h"

namespace tk {

namespace {

// DOS palette order (black blue green cyan red magenta brown grey) to the
// curses order (black red green yellow blue magenta cyan white).
constexpr std::array<int, 8> kCursesColour{COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What a cell looks like where the locale cannot show the CP437 glyph:
// frames in +-|, blocks as #, arrows as ^v<>, everything else beyond ASCII
// as ?.
wchar_t AsciiFallback(char32_t glyph) {
  // DEL (0x7F) is left out of the printable range and ends up as '?'.
  if (glyph >= 0x20 && glyph < 0x7F) return static_cast<wchar_t>(glyph);
  if (glyph == 0x00A0) return L' ';
  if (glyph == U'↑' || glyph == U'▲') return L'^';
  if (glyph == U'↓' || glyph == U'▼') return L'v';
  if (glyph == U'←' || glyph == U'◄') return L'<';
  if (glyph == U'→' || glyph == U'►') return L'>';
  if (glyph == 0x2500 || glyph == 0x2550) return L'-';
  if (glyph == 0x2502 || glyph == 0x2551) return L'|';
  // The rest of the box-drawing range, corners and junctions, becomes '+'. The straight lines have
  // to be tested before this, or they would turn into '+' too.
  if (glyph >= 0x2500 && glyph < 0x2580) return L'+';
  if ((glyph >= 0x2580 && glyph < 0x25A0) || glyph == 0x25A0) return L'#';
  return L'?';
}

// A variable that is set but empty counts as not set.
bool NoColorRequested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && value[0] != '\0';
}

}  // namespace

// COLORS is read only after start_color() has succeeded, since that call sets it. A terminal with
// 256 colours also uses Sixteen.
void CursesTerminal::State::set_up_colours() {
  if (NoColorRequested() || !has_colors() || start_color() == ERR) {
    colours = ColourMode::Monochrome;
    return;
  }
  colours = COLORS >= 16 ? ColourMode::Sixteen : ColourMode::Eight;
}

// Allocates pairs on first use and remembers them through the reference into pair_of: fore 7 on
// back 4 is slot 116. When no pair is left or curses refuses, the slot stays 0, the default pair
// is returned, and the next call tries again.
int CursesTerminal::State::pair_for(int fore, int back) {
  int& pair = pair_of[static_cast<size_t>(fore * 16 + back)];
  if (pair == 0 && next_pair < COLOR_PAIRS && init_extended_pair(next_pair, fore, back) == OK) pair = next_pair++;
  return pair;
}

void CursesTerminal::State::show_cursor(bool visible) {
  const int wanted = visible ? 1 : 0;
  // Skips the curses call when nothing changes; the initial -1 matches neither state, so the first
  // call goes through.
  if (cursor_state == wanted) return;
  curs_set(wanted);
  cursor_state = wanted;
}

bool CursesTerminal::State::too_small() const {
  return getmaxy(stdscr) < kDesktopRows || getmaxx(stdscr) < kDesktopCols;
}

void CursesTerminal::State::draw() {
  const int lines = getmaxy(stdscr);
  const int cols = getmaxx(stdscr);
  const bool resized = lines != drawn_lines || cols != drawn_cols;
  drawn_lines = lines;
  drawn_cols = cols;
  // Clears what an earlier size left behind, such as the notice or a desktop drawn at another
  // origin.
  if (resized) werase(stdscr);

  if (lines < kDesktopRows || cols < kDesktopCols) {
    const std::string notice = "Quillmoor needs a terminal of at least 80 x 25 (now " + std::to_string(cols) +
                               " x " + std::to_string(lines) + ")";
    // Written only when the size changes, as the text stays in stdscr between calls; cols cuts it
    // at the right edge.
    if (resized) mvwaddnstr(stdscr, 0, 0, notice.c_str(), cols);
    show_cursor(false);
    wnoutrefresh(stdscr);
    doupdate();
    return;
  }
  if (!have_last) return;

  // Centres the desktop; an odd spare line or column goes to the bottom or right.
  const int top = (lines - kDesktopRows) / 2;
  const int left = (cols - kDesktopCols) / 2;
  origin_row = top;
  origin_col = left;
  for (int row = 0; row < kDesktopRows; ++row) {
    for (int col = 0; col < kDesktopCols; ++col) {
      const Cell& cell = last.at(col, row);
      const char32_t glyph = Cp437ToUnicode(cell.ch);
      const std::array<wchar_t, 2> text{utf8 ? static_cast<wchar_t>(glyph) : AsciiFallback(glyph), L'\0'};
      attr_t attrs = A_NORMAL;
      int pair = 0;
      switch (colours) {
        case ColourMode::Monochrome:
          if (cell.attr & kAttrFocus) attrs |= A_REVERSE;
          if (cell.attr & kAttrAccessKey) attrs |= A_UNDERLINE;
          break;
        case ColourMode::Eight:
          // With eight colours, bold stands in for the bright foreground bit, and the background's
          // bright bit is dropped.
          if (cell.fore & 8) attrs |= A_BOLD;
          pair = pair_for(kCursesColour[cell.fore & 7], kCursesColour[cell.back & 7]);
          break;
        case ColourMode::Sixteen:
          // The bright bit is carried over unchanged: DOS 9 maps 1 to COLOR_BLUE (4) and adds 8,
          // giving 12.
          pair = pair_for(kCursesColour[cell.fore & 7] + (cell.fore & 8),
                          kCursesColour[cell.back & 7] + (cell.back & 8));
          break;
      }
      cchar_t out;
      // ncurses takes the pair from the int behind the last argument instead of the short one, so
      // numbers beyond a short's range work.
      setcchar(&out, text.data(), attrs, 0, &pair);
      mvwadd_wch(stdscr, top + row, left + col, &out);
    }
  }
  const Screen& s = last;
  show_cursor(s.cursor_visible());
  // Has to follow the cell loop, because each mvwadd_wch() moves the cursor.
  if (s.cursor_visible()) wmove(stdscr, top + s.cursor_row(), left + s.cursor_col());
  wnoutrefresh(stdscr);
  doupdate();
}

// Stores the frame before drawing, as draw() takes its cells from last and can repaint them later
// without a new frame.
void CursesTerminal::present(const Screen& screen) {
  state_->last = screen;
  state_->have_last = true;
  state_->draw();
}

}  // namespace tk
