// SPDX-License-Identifier: MIT
#include "toolkit/screen.h"

#include <algorithm>
#include <cstring>

namespace tk {
namespace {

// CP437 box-drawing bytes: top-left, top-right, bottom-left, bottom-right,
// horizontal, vertical.
struct FrameGlyphs {
  uint8_t tl, tr, bl, br, h, v;
};
constexpr FrameGlyphs kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameGlyphs kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

bool Inside(int col, int row) { return col >= 0 && col < Screen::kCols && row >= 0 && row < Screen::kRows; }

}  // namespace

// Hides the cursor but keeps its position, which operator== still compares.
void Screen::clear(uint8_t fore, uint8_t back) {
  cells_.fill(Cell{' ', fore, back, 0});
  cursor_visible_ = false;
}

bool Screen::operator==(const Screen& other) const {
  // The cursor position counts even while hidden, so screens with equal cells can still differ.
  return std::memcmp(cells_.data(), other.cells_.data(), sizeof cells_) == 0 && cursor_col_ == other.cursor_col_ &&
         cursor_row_ == other.cursor_row_ && cursor_visible_ == other.cursor_visible_;
}

const Cell& Screen::at(int col, int row) const {
  // Static, so that the reference returned for a position off the screen stays valid.
  static const Cell outside{};
  return Inside(col, row) ? cells_[static_cast<size_t>(row * kCols + col)] : outside;
}

void Screen::put(int col, int row, uint8_t ch, uint8_t fore, uint8_t back, uint8_t attr) {
  if (Inside(col, row)) cells_[static_cast<size_t>(row * kCols + col)] = Cell{ch, fore, back, attr};
}

void Screen::text(int col, int row, std::string_view bytes, uint8_t fore, uint8_t back, int max_width) {
  const int64_t count = max_width < 0 ? static_cast<int64_t>(bytes.size())
                                      : std::min<int64_t>(max_width, static_cast<int64_t>(bytes.size()));
  if (row < 0 || row >= kRows) return;
  // Painting runs on every keystroke: the row is clipped once, not per cell.
  const int64_t first = std::max<int64_t>(0, -static_cast<int64_t>(col));
  // At col -3 the first 3 bytes are skipped; at col 78 only 2 are written. Text wholly off one
  // side leaves last no greater than first, and the loop does not run.
  const int64_t last = std::min<int64_t>(count, static_cast<int64_t>(kCols) - col);
  // Points at column 0 rather than at col, which may be negative; adding i brings the index into
  // the row.
  Cell* out = &cells_[static_cast<size_t>(row * kCols)];
  for (int64_t i = first; i < last; ++i)
    out[col + i] = Cell{static_cast<uint8_t>(bytes[static_cast<size_t>(i)]), fore, back, 0};
}

void Screen::fill(const Rect& area, uint8_t ch, uint8_t fore, uint8_t back) {
  const int left = std::max(0, area.left);
  const int right = std::min(kCols, area.left + area.width);
  const int top = std::max(0, area.top);
  const int bottom = std::min(kRows, area.top + area.height);
  // An area off to one side would give std::fill a reversed range. One above or below needs no
  // such test, as the row loop is then empty.
  if (left >= right) return;
  for (int row = top; row < bottom; ++row) {
    Cell* line = &cells_[static_cast<size_t>(row * kCols)];
    std::fill(line + left, line + right, Cell{ch, fore, back, 0});
  }
}

void Screen::frame(const Rect& area, FrameStyle style, uint8_t fore, uint8_t back) {
  // Both corners of an edge need a cell of their own, so 2 by 2 is the smallest frame.
  if (style == FrameStyle::None || area.width < 2 || area.height < 2) return;
  const FrameGlyphs& g = style == FrameStyle::Double ? kDouble : kSingle;
  const int right = area.left + area.width - 1;
  const int bottom = area.top + area.height - 1;
  // The edges stop short of the corners, which are put last, and the inside is left as it was.
  for (int col = area.left + 1; col < right; ++col) {
    put(col, area.top, g.h, fore, back);
    put(col, bottom, g.h, fore, back);
  }
  for (int row = area.top + 1; row < bottom; ++row) {
    put(area.left, row, g.v, fore, back);
    put(right, row, g.v, fore, back);
  }
  put(area.left, area.top, g.tl, fore, back);
  put(right, area.top, g.tr, fore, back);
  put(area.left, bottom, g.bl, fore, back);
  put(right, bottom, g.br, fore, back);
}

void Screen::title(const Rect& area, std::string_view caption, uint8_t fore, uint8_t back) {
  const int room = area.width - 4;  // corners and one blank either side
  if (room <= 0 || caption.empty()) return;
  // A caption too long for the room loses its end.
  const int shown = std::min<int>(room, static_cast<int>(caption.size()));
  // The caption and its two blanks are centred between the corners. For width 20 and 5 letters, 18
  // - 7 leaves 11, halved to 5: the first blank is at left + 6, the text starts at left + 7, and
  // the odd cell falls on the right.
  const int start = area.left + 1 + (area.width - 2 - (shown + 2)) / 2;
  put(start, area.top, ' ', fore, back);
  text(start + 1, area.top, caption, fore, back, shown);
  put(start + 1 + shown, area.top, ' ', fore, back);
}

// Flags add to those already in the cell, and colours and glyph stay. Call it after painting,
// since text and fill write cells with no flags.
void Screen::add_attr(const Rect& area, uint8_t attr) {
  for (int row = area.top; row < area.top + area.height; ++row)
    for (int col = area.left; col < area.left + area.width; ++col)
      if (Inside(col, row)) cells_[static_cast<size_t>(row * kCols + col)].attr |= attr;
}

void Screen::set_cursor(int col, int row) {
  cursor_col_ = col;
  cursor_row_ = row;
  // A caret off the screen keeps its position but is not shown.
  cursor_visible_ = Inside(col, row);
}


}  // namespace tk
