// SPDX-License-Identifier: MIT
#pragma once
// A combo box: an edit line with a drop-down list.
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/controls/control.h"
#include "toolkit/controls/edit_line.h"
#include "toolkit/controls/item_list.h"

namespace tk {

class ComboBox final : public Control {
 public:
  ComboBox(ControlOwner& owner, const ControlRow& layout);
  std::string Text() const override { return edit_.text(); }
  void SetText(std::string text) override;
  int16_t ListCount() const { return list_.count(); }
  int16_t ListIndex() const { return list_.index(); }
  void SetListIndex(int16_t index);
  std::string List(int16_t index) const;
  void AddItem(std::string_view item);
  void RemoveItem(int16_t index);

  bool can_focus() const override { return true; }
  bool takes_text() const override { return true; }
  void paint(Screen& screen, int col, int row, bool focused) const override;
  void paint_overlay(Screen& screen, int col, int row) const override;
  bool overlay_contains(int col, int row) const override;
  bool key(const InputEvent& event) override;
  void type(uint8_t byte) override;
  void mouse(const MouseAt& at) override;
  void focus_left() override {
    open_ = false;
    edit_.scroll_to_start();
  }
  bool dropped_down() const { return open_; }

 private:
  // The drop-down's frame, relative to the control's top-left cell.
  Rect drop_down_area() const;
  int drop_down_rows() const;
  void choose(int16_t index);
  void open_list();
  // Esc in the open list: the entry it had when it opened comes back.
  void cancel_list();
  EditLine edit_;
  ItemList list_;
  bool open_ = false;
  int16_t opened_index_ = -1;
  std::string opened_text_;
};

}  // namespace tk
