// SPDX-License-Identifier: MIT
#pragma once
// A text box: one edit line, optionally framed. Every change of its text,
// typed or set, raises Change once.
#include <string>

#include "toolkit/controls/control.h"
#include "toolkit/controls/edit_line.h"

namespace tk {

class TextBox final : public Control {
 public:
  TextBox(ControlOwner& owner, const ControlRow& layout);
  std::string Text() const override { return edit_.text(); }
  void SetText(std::string text) override;
  void SelectAll() { edit_.select_all(); }
  bool can_focus() const override { return true; }
  bool takes_text() const override { return true; }
  void paint(Screen& screen, int col, int row, bool focused) const override;
  bool key(const InputEvent& event) override;
  void type(uint8_t byte) override;
  void mouse(const MouseAt& at) override;
  void focus_left() override { edit_.scroll_to_start(); }

 private:
  bool framed() const { return bounds().height >= 3; }
  // Raises Change when the edit made since before changed the text.
  void changed_since(uint32_t before) const;
  EditLine edit_;
};

}  // namespace tk
