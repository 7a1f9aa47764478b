#pragma once
// The standard controls: label, text box, combo box, list box, option button
// and command button.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/control.h"

namespace tk {

class Label final : public Control {
 public:
  Label(Form& form, const ControlRow& layout);
  void paint(Screen& screen, int col, int row, bool focused) const override;

 private:
  FrameStyle frame_;
};

// Breaks text into lines of at most width cells at blanks; a word longer than
// the width is cut.
std::vector<std::string> WrapWords(std::string_view text, int width);

// A single-line edit field: the text, a caret and a horizontal scroll.
class EditLine {
 public:
  const std::string& text() const { return text_; }
  void set_text(std::string text);
  int caret() const { return caret_; }
  // Editing keys (Left, Right, Home, End, Delete); true when used.
  bool key(Key key);
  void insert(uint8_t byte);
  void backspace();
  // Marks the whole text, so that typing replaces it and Backspace or Delete
  // removes it; moving the caret or clicking drops the mark.
  void select_all() { all_selected_ = !text_.empty(); }
  // Draws width cells of the text at col,row and sets the caret when focused.
  void paint(Screen& screen, int col, int row, int width, uint8_t fore, uint8_t back, bool focused) const;
  void click_at(int offset);

 private:
  void keep_caret_visible(int width) const;
  // Removes the marked text, if any; true when it did.
  bool remove_selection();
  std::string text_;
  int caret_ = 0;
  bool all_selected_ = false;
  mutable int scroll_ = 0;
};

class TextBox final : public Control {
 public:
  TextBox(Form& form, const ControlRow& layout);
  std::string Text() const override { return edit_.text(); }
  void SetText(std::string text) override { edit_.set_text(std::move(text)); }
  void SelectAll() { edit_.select_all(); }
  bool can_focus() const override { return true; }
  bool takes_text() const override { return true; }
  void paint(Screen& screen, int col, int row, bool focused) const override;
  bool key(const InputEvent& event) override;
  void type(uint8_t byte) override;
  void mouse(const MouseAt& at) override;

 private:
  bool framed() const { return bounds().height >= 3; }
  EditLine edit_;
};

// A list of lines with a selection; the base of the list box and of a combo
// box's drop-down.
class ItemList {
 public:
  // Lines are counted in 16 bits.
  static constexpr int16_t kMaxItems = INT16_MAX;
  const std::vector<std::string>& items() const { return items_; }
  int16_t count() const { return static_cast<int16_t>(items_.size()); }
  int16_t index() const { return index_; }
  int top() const { return top_; }
  // Line position; any other is the error "Invalid property array index".
  const std::string& at(int16_t position) const;
  void add(std::string item);
  void remove(int16_t position);
  void clear();
  void set_index(int16_t index, int rows);
  void scroll(int delta, int rows);
  // The selection a navigation key asks for, or nothing for other keys.
  std::optional<int16_t> index_for_key(Key key, int rows) const;
  // The next line after the selection that starts with letter (any case).
  int16_t index_for_letter(uint8_t letter) const;

 private:
  std::vector<std::string> items_;
  int16_t index_ = -1;
  int top_ = 0;
};

class ListBox final : public Control {
 public:
  ListBox(Form& form, const ControlRow& layout);
  int16_t ListCount() const { return list_.count(); }
  int16_t ListIndex() const { return list_.index(); }
  // Selects an entry (-1: none) and raises Click when it changed; any other
  // value is the error "Invalid property array index".
  void SetListIndex(int16_t index);
  const std::string& List(int16_t index) const;
  void AddItem(std::string item);
  void RemoveItem(int16_t index);
  std::string Text() const override;

  bool can_focus() const override { return true; }
  void paint(Screen& screen, int col, int row, bool focused) const override;
  bool key(const InputEvent& event) override;
  void mouse(const MouseAt& at) override;
  int rows() const { return bounds().height - 2; }

 private:
  ItemList list_;
  int16_t last_click_line_ = -1;
  int64_t last_click_ms_ = 0;
};

class ComboBox final : public Control {
 public:
  ComboBox(Form& form, const ControlRow& layout);
  std::string Text() const override { return edit_.text(); }
  void SetText(std::string text) override;
  int16_t ListCount() const { return list_.count(); }
  int16_t ListIndex() const { return list_.index(); }
  void SetListIndex(int16_t index);
  const std::string& List(int16_t index) const;
  void AddItem(std::string item);
  void RemoveItem(int16_t index);

  bool can_focus() const override { return true; }
  bool takes_text() const override { return true; }
  void paint(Screen& screen, int col, int row, bool focused) const override;
  void paint_overlay(Screen& screen, int col, int row) const override;
  bool overlay_contains(int col, int row) const override;
  bool key(const InputEvent& event) override;
  void type(uint8_t byte) override;
  void mouse(const MouseAt& at) override;
  void focus_left() override { open_ = false; }

 private:
  // The drop-down's frame, relative to the control's top-left cell.
  Rect drop_down_area() const;
  int drop_down_rows() const;
  void choose(int16_t index);
  EditLine edit_;
  ItemList list_;
  bool open_ = false;
};

class OptionButton final : public Control {
 public:
  OptionButton(Form& form, const ControlRow& layout);
  bool Value() const { return value_; }
  // Selecting one clears the others of the form's group and raises Click.
  void SetValue(bool value);
  bool can_focus() const override { return true; }
  void paint(Screen& screen, int col, int row, bool focused) const override;
  bool key(const InputEvent& event) override;
  void mouse(const MouseAt& at) override;
  void activate() override;

 private:
  bool value_;
};

// What every push button does: Click on Enter, Space, its access key, or a
// mouse press and release on it; it draws itself.
class ButtonControl : public Control {
 public:
  using Control::Control;
  bool can_focus() const override { return true; }
  bool key(const InputEvent& event) override;
  void mouse(const MouseAt& at) override;
  void activate() override;

 protected:
  bool pressed() const { return pressed_; }

 private:
  bool pressed_ = false;
};

class CommandButton final : public ButtonControl {
 public:
  using ButtonControl::ButtonControl;
  void paint(Screen& screen, int col, int row, bool focused) const override;
};

}  // namespace tk
