// SPDX-License-Identifier: MIT
#include "toolkit/controls/edit_line.h"

#include <algorithm>

namespace tk {

// Edits one line of text held as bytes, with a caret that ranges from 0 to the text's length. Key
// codes arrive through type, which passes them to insert or backspace, while navigation and Delete
// go through key; a marked text is dealt with first by remove_selection. Edits that alter the text
// raise changes_. paint fits the scroll to the caret only while the field has the focus.
void EditLine::set_text(std::string text) {
  if (text != text_) ++changes_;
  text_ = std::move(text);
  caret_ = static_cast<int>(text_.size());
  scroll_ = 0;
  all_selected_ = false;
}

bool EditLine::remove_selection() {
  if (!all_selected_) return false;
  all_selected_ = false;
  text_.clear();
  ++changes_;
  caret_ = 0;
  return true;
}

bool EditLine::key(Key key) {
  // With a mark, Delete ends here; without one it falls through to the switch and erases the byte
  // at the caret.
  if (key == Key::Delete && remove_selection()) return true;
  const int length = static_cast<int>(text_.size());
  const bool moves = key == Key::Left || key == Key::Right || key == Key::Home || key == Key::End;
  if (moves) all_selected_ = false;
  switch (key) {
    case Key::Left: caret_ = std::max(0, caret_ - 1); return true;
    case Key::Right: caret_ = std::min(length, caret_ + 1); return true;
    case Key::Home: caret_ = 0; return true;
    case Key::End: caret_ = length; return true;
    case Key::Delete:
      if (caret_ < length) {
        text_.erase(static_cast<size_t>(caret_), 1);
        ++changes_;
      }
      return true;
    default: return false;
  }
}

void EditLine::insert(uint8_t byte) {
  // The mark goes before the length test, so typing over a marked text of full length still works.
  remove_selection();
  if (text_.size() >= 32767) return;  // the longest text a property holds
  text_.insert(text_.begin() + caret_, static_cast<char>(byte));
  ++changes_;
  ++caret_;
}

void EditLine::backspace() {
  // Once a marked text is removed, Backspace takes nothing more.
  if (remove_selection() || caret_ == 0) return;
  text_.erase(static_cast<size_t>(caret_ - 1), 1);
  ++changes_;
  --caret_;
}

void EditLine::type(uint8_t byte) {
  if (byte == 8) backspace();
  else if (byte >= 32) insert(byte);
}

void EditLine::click_at(int offset) {
  all_selected_ = false;
  // With scroll_ 5, a click at offset 3 puts the caret at 8, or at the end of a shorter text.
  caret_ = std::clamp(scroll_ + offset, 0, static_cast<int>(text_.size()));
}

void EditLine::keep_caret_visible(int width) const {
  const int length = static_cast<int>(text_.size());
  // A text that fits is never scrolled; the caret may then stand just
  // right of the field.
  if (length <= width) {
    scroll_ = 0;
    return;
  }
  if (caret_ < scroll_) scroll_ = caret_;
  if (caret_ >= scroll_ + width) scroll_ = caret_ - width + 1;
  // The upper bound leaves one blank cell for a caret at the end: length 12 and width 10 allow
  // scroll 3, which shows caret 12 in the last cell.
  scroll_ = std::clamp(scroll_, 0, length - width + 1);
}

void EditLine::paint(Screen& screen, int col, int row, int width, uint8_t fore, uint8_t back, bool focused) const {
  // Without the focus the text shows from its first character.
  if (focused) keep_caret_visible(width);
  const int scroll = focused ? scroll_ : 0;
  const bool marked = focused && all_selected_;
  for (int i = 0; i < width; ++i) {
    const size_t at = static_cast<size_t>(scroll + i);
    const bool in_text = at < text_.size();
    const bool inverted = marked && in_text;
    screen.put(col + i, row, in_text ? static_cast<uint8_t>(text_[at]) : ' ', inverted ? back : fore,
               inverted ? fore : back, inverted ? kAttrMarked : 0);
  }
  if (focused) screen.set_cursor(col + caret_ - scroll, row);
}

}  // namespace tk
