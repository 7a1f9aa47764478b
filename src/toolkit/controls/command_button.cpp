// SPDX-License-Identifier: MIT
#include "toolkit/controls/command_button.h"

#include "toolkit/controls/control_style.h"

namespace tk {

// Paints the plain button and turns keys, mouse and access key into Click for every push button.
// Mouse handling keeps a pressed flag between press and release, and painting reads it to mark the
// button as held down. Keys and activate raise Click at once without touching that flag.
void CommandButton::paint(Screen& screen, int col, int row, bool focused) const {
  const Rect& b = bounds();
  const Rect area{col, row, b.width, b.height};
  const uint8_t fore = ForeFor(*this);
  screen.fill(area, ' ', fore, BackColor());
  // A frame needs a row above and below the caption; lower buttons get end marks instead.
  if (b.height >= 3) {
    screen.frame(area, focused ? FrameStyle::Double : FrameStyle::Single, fore, BackColor());
    paint_caption(screen, col + 1, row + b.height / 2, b.width - 2, fore, BackColor(), AccessKeyFore(*this, fore), true);
  } else {
    screen.put(col, row, focused ? 0x10 : '<', fore, BackColor());
    screen.put(col + b.width - 1, row, focused ? 0x11 : '>', fore, BackColor());
    paint_caption(screen, col + 1, row, b.width - 2, fore, BackColor(), AccessKeyFore(*this, fore), true);
  }
  if (focused) screen.add_attr(area, kAttrFocus);
  if (pressed()) screen.add_attr(area, kAttrPressed);
  FlagIfDisabled(screen, *this, area);
}

bool ButtonControl::key(const InputEvent& event) {
  if (!IsMoveKey(event)) return false;
  if (event.key == Key::Enter || (event.key == Key::Char && event.ch == ' ')) {
    raise_click();
    return true;
  }
  return false;
}

void ButtonControl::mouse(const MouseAt& at) {
  const bool inside = Rect{0, 0, bounds().width, bounds().height}.contains(at.col, at.row);
  if (at.action == MouseAction::Press) pressed_ = true;
  if (at.action == MouseAction::Release) {
    // Releasing outside the button cancels the click.
    const bool click = pressed_ && inside;
    // Cleared before Click, so the handler already finds the button up.
    pressed_ = false;
    if (click) raise_click();
  }
}

void ButtonControl::activate() {
  // Focus moves first, so the focus events come before Click.
  SetFocus();
  raise_click();
}

}  // namespace tk
