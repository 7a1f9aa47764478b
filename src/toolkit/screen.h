// SPDX-License-Identifier: MIT
#pragma once
// toolkit: the screen and the runtime error type sit at the toolkit's
// bottom floor, beside text/, and include nothing above them; every other
// floor may use them.
// The 80 x 25 character desktop that every form paints into. Each cell holds a
// code page 437 byte and two palette colours (0-15, DOS order: 1 blue, 4 red).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tk {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool contains(int col, int row) const {
    return col >= left && col < left + width && row >= top && row < top + height;
  }
};

enum class FrameStyle : uint8_t { None, Single, Double };

// Cell flags: the states that the colours show, set by the controls so that
// a terminal without colours (NO_COLOR, fewer than 8 colours) can show them
// by other means (reverse video, underline, bold, dim).
inline constexpr uint8_t kAttrFocus = 1;      // the focused control
inline constexpr uint8_t kAttrAccessKey = 2;  // the access-key letter of a caption
inline constexpr uint8_t kAttrSelected = 4;   // the selected line of a list without the focus
inline constexpr uint8_t kAttrMarked = 8;     // marked text in a focused box
inline constexpr uint8_t kAttrDisabled = 16;  // a control that is not enabled
inline constexpr uint8_t kAttrPressed = 32;   // a button held down by the mouse

struct Cell {
  uint8_t ch = ' ';
  uint8_t fore = 7;
  uint8_t back = 0;
  uint8_t attr = 0;
  bool operator==(const Cell&) const = default;
};
// Cells hold no padding, so equal cells are equal bytes.
static_assert(sizeof(Cell) == 4);

class Screen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;
  // Every window keeps what matters in the top 23 rows: below them stand
  // only frame lines and background, which a terminal of 80 x 23 leaves out.
  static constexpr int kMinRows = 23;

  void clear(uint8_t fore, uint8_t back);
  const Cell& at(int col, int row) const;
  // All drawing is clipped to the screen; cells outside it are ignored.
  void put(int col, int row, uint8_t ch, uint8_t fore, uint8_t back, uint8_t attr = 0);
  // Writes bytes left to right, at most max_width cells (-1: no limit).
  void text(int col, int row, std::string_view bytes, uint8_t fore, uint8_t back, int max_width = -1);
  void fill(const Rect& area, uint8_t ch, uint8_t fore, uint8_t back);
  void frame(const Rect& area, FrameStyle style, uint8_t fore, uint8_t back);
  // A title centred in the top row of a frame, with one blank either side.
  void title(const Rect& area, std::string_view caption, uint8_t fore, uint8_t back);
  void add_attr(const Rect& area, uint8_t attr);

  // The text caret: shown only where a text control has the focus.
  void set_cursor(int col, int row);
  void hide_cursor() { cursor_visible_ = false; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }

  // One row's cells, left to right.
  std::span<const Cell, kCols> row(int row) const {
    return std::span<const Cell, kCols>(cells_.data() + static_cast<size_t>(row) * kCols, kCols);
  }

  // Compared as bytes: screens are compared on every repaint.
  bool operator==(const Screen& other) const;

 private:
  std::array<Cell, kCols * kRows> cells_{};
  int cursor_col_ = 0;
  int cursor_row_ = 0;
  bool cursor_visible_ = false;
};

}  // namespace tk
