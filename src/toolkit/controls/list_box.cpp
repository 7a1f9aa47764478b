// SPDX-License-Identifier: MIT
#include "toolkit/controls/list_box.h"

#include <algorithm>
#include <utility>

#include "toolkit/controls/control_owner.h"
#include "toolkit/controls/control_style.h"
#include "toolkit/runtime_error.h"

namespace tk {

ListBox::ListBox(ControlOwner& owner, const ControlRow& layout) : Control(owner, layout) {}

void ListBox::SetListIndex(int16_t index) {
  if (index < -1 || index >= list_.count()) throw RuntimeError(kInvalidPropertyArrayIndex);
  const bool changed = index != list_.index();
  list_.set_index(index, rows());
  if (changed && index >= 0) raise_click();
}

std::string ListBox::List(int16_t index) const { return std::string(list_.at(index)); }

void ListBox::AddItem(std::string_view item) { list_.add(item); }

void ListBox::RemoveItem(int16_t index) { list_.remove(index); }

void ListBox::Clear() { list_.clear(); }

std::string ListBox::Text() const { return list_.index() >= 0 ? List(list_.index()) : std::string(); }

void ListBox::paint(Screen& screen, int col, int row, bool focused) const {
  const Rect& b = bounds();
  const Rect area{col, row, b.width, b.height};
  const uint8_t fore = ForeFor(*this);
  screen.fill(area, ' ', fore, BackColor());
  screen.frame(area, FrameStyle::Single, fore, BackColor());
  const int width = b.width - 2;
  for (int i = 0; i < rows(); ++i) {
    const int line = list_.top() + i;
    if (line >= list_.count()) break;
    const bool selected = line == list_.index();
    // The selection is shown inverted while the list has the focus, and in
    // white on dark grey otherwise, so it stays readable on any colours.
    const uint8_t line_fore = selected ? (focused ? BackColor() : uint8_t{15}) : fore;
    const uint8_t line_back = selected ? (focused ? fore : uint8_t{8}) : BackColor();
    screen.fill(Rect{col + 1, row + 1 + i, width, 1}, ' ', line_fore, line_back);
    screen.text(col + 1, row + 1 + i, list_.items()[static_cast<size_t>(line)], line_fore, line_back, width);
    if (selected) screen.add_attr(Rect{col + 1, row + 1 + i, width, 1}, focused ? kAttrFocus : kAttrSelected);
  }
  // The scroll bar takes the right frame column when the lines do not fit.
  if (list_.count() > rows() && rows() >= 2) {
    const int bar_col = col + b.width - 1;
    screen.put(bar_col, row + 1, kArrowUp, fore, BackColor());
    screen.put(bar_col, row + rows(), kArrowDown, fore, BackColor());
    const int track = rows() - 2;
    for (int i = 0; i < track; ++i) screen.put(bar_col, row + 2 + i, kScrollTrack, fore, BackColor());
    if (track > 0) {
      const int max_top = list_.count() - rows();
      const int thumb = max_top == 0 ? 0 : list_.top() * (track - 1) / max_top;
      screen.put(bar_col, row + 2 + thumb, kScrollThumb, fore, BackColor());
    }
  }
  if (focused && list_.index() < 0) screen.add_attr(area, kAttrFocus);
  FlagIfDisabled(screen, *this, area);
}

bool ListBox::key(const InputEvent& event) {
  if (!IsMoveKey(event)) return false;
  // Characters typed at a person's typing pace extend the search text, and
  // the line found so far is tried first; after a pause a new search starts
  // after the selection. Backspace takes back the last character.
  const bool typing_on = !search_text_.empty() && event.time_ms - last_typed_ms_ < kSearchMs;
  if (event.key == Key::Char && !event.ctrl) {
    if (!typing_on) search_text_.clear();
    last_typed_ms_ = event.time_ms;
    search_text_.push_back(static_cast<char>(event.ch));
    if (search(typing_on ? list_.index() : list_.index() + 1)) return true;
    // The same letter again, where no line goes on with it, moves on to the
    // next line that starts with the letter.
    search_text_.pop_back();
    const bool repeated = search_text_.find_first_not_of(static_cast<char>(event.ch)) == std::string::npos;
    if (repeated) {
      const std::string before = std::exchange(search_text_, std::string(1, static_cast<char>(event.ch)));
      if (search(list_.index() + 1)) return true;
      search_text_ = before;
    }
    owner().beep();
    return true;
  }
  if (event.key == Key::Backspace && typing_on) {
    last_typed_ms_ = event.time_ms;
    search_text_.pop_back();
    if (!search_text_.empty()) search(list_.index());
    return true;
  }
  search_text_.clear();
  const auto target = list_.index_for_key(event.key, rows());
  if (!target) return false;
  SetListIndex(*target);
  return true;
}

bool ListBox::search(int from) {
  const auto found = list_.find(search_text_, std::max(from, 0));
  if (found) SetListIndex(*found);
  return found.has_value();
}

void ListBox::mouse(const MouseAt& at) {
  const Rect& b = bounds();
  if (at.action == MouseAction::WheelUp || at.action == MouseAction::WheelDown) {
    list_.scroll(at.action == MouseAction::WheelUp ? -3 : 3, rows());
    return;
  }
  if (at.action != MouseAction::Press) return;
  if (at.col == b.width - 1 && list_.count() > rows()) {
    if (at.row == 1) list_.scroll(-1, rows());
    else if (at.row == rows()) list_.scroll(1, rows());
    else if (at.row > 1 && at.row < rows()) list_.scroll(at.row - 1 < rows() / 2 ? -rows() : rows(), rows());
    return;
  }
  if (at.row < 1 || at.row > rows()) return;
  const int line = list_.top() + at.row - 1;
  if (line >= list_.count()) return;
  const bool second = line == last_click_line_ && at.time_ms - last_click_ms_ <= owner().double_click_ms();
  if (second) {
    last_click_line_ = -1;
    raise_dbl_click();
    return;
  }
  last_click_line_ = static_cast<int16_t>(line);
  last_click_ms_ = at.time_ms;
  SetListIndex(static_cast<int16_t>(line));
}

}  // namespace tk
