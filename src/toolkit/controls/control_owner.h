// SPDX-License-Identifier: MIT
#pragma once
// What a control asks of the window that holds it: the focus, its sibling
// controls, where the client area stands, and the few services of the
// running program a control uses (the bell, a message, a frame while busy).
// The window (a form) implements it, so the controls never include the
// forms they sit in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tk {

class Control;

class ControlOwner {
 public:
  virtual Control* focused() const = 0;
  // Moves the focus, raising LostFocus on the old control before GotFocus
  // on the new one.
  virtual void focus(Control* control) = 0;
  virtual const std::vector<std::unique_ptr<Control>>& controls() const = 0;
  // The screen row of the client area's top line.
  virtual int client_row() const = 0;

  virtual void beep() = 0;
  // A message box with an OK button; returns when it is closed.
  virtual void show_message(const std::string& text, const std::string& title) = 0;
  // A control changed while the program is busy: a frame goes out when due.
  virtual void refresh_when_due() = 0;
  // Two clicks on the same line within this time are a double click.
  virtual int64_t double_click_ms() const = 0;

 protected:
  ~ControlOwner() = default;
};

}  // namespace tk
