// SPDX-License-Identifier: MIT
#pragma once
// Push buttons: the shared press behaviour and the plain command button.

#include "toolkit/controls/control.h"

namespace tk {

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
