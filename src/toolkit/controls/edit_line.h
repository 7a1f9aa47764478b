// SPDX-License-Identifier: MIT
#pragma once
// The single-line edit field inside text and combo boxes.
#include <cstdint>
#include <string>

#include "toolkit/screen.h"
#include "toolkit/terminal/terminal.h"

namespace tk {

// A single-line edit field: the text, a caret and a horizontal scroll.
class EditLine {
 public:
  const std::string& text() const { return text_; }
  void set_text(std::string text);
  // Counts the changes of the text, so that a control can tell whether an
  // edit changed it without keeping a copy.
  uint32_t changes() const { return changes_; }
  int caret() const { return caret_; }
  // Editing keys (Left, Right, Home, End, Delete); true when used.
  bool key(Key key);
  void insert(uint8_t byte);
  void backspace();
  // A key code as the control receives it: 8 is Backspace, 32 and up a
  // character; other codes type nothing.
  void type(uint8_t byte);
  // Marks the whole text, so that typing replaces it and Backspace or Delete
  // removes it; moving the caret or clicking drops the mark.
  void select_all() { all_selected_ = !text_.empty(); }
  // Draws width cells of the text at col,row and sets the caret when focused.
  void paint(Screen& screen, int col, int row, int width, uint8_t fore, uint8_t back, bool focused) const;
  void click_at(int offset);
  // The focus left: the text shows from its first character again, and a
  // click counts from there.
  void scroll_to_start() { scroll_ = 0; }

 private:
  void keep_caret_visible(int width) const;
  // Removes the marked text, if any; true when it did.
  bool remove_selection();
  std::string text_;
  uint32_t changes_ = 0;
  int caret_ = 0;
  bool all_selected_ = false;
  mutable int scroll_ = 0;
};

}  // namespace tk
