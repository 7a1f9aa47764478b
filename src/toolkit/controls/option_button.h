// SPDX-License-Identifier: MIT
#pragma once
// An option button of the form's one option group.

#include "toolkit/controls/control.h"

namespace tk {

class OptionButton final : public Control {
 public:
  OptionButton(ControlOwner& owner, const ControlRow& layout);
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

}  // namespace tk
