// SPDX-License-Identifier: MIT
#include "toolkit/controls/text_box.h"

#include "toolkit/controls/control_style.h"

namespace tk {

// Hands painting, keys, typed bytes and clicks on to one edit line. SetText, key and type each
// note its change count before the edit and compare it afterwards, so Change is raised only if the
// count moved. The constructor sets the caption without that comparison.
TextBox::TextBox(ControlOwner& owner, const ControlRow& layout) : Control(owner, layout) {
  edit_.set_text(Caption());
}

void TextBox::paint(Screen& screen, int col, int row, bool focused) const {
  const Rect& b = bounds();
  const Rect area{col, row, b.width, b.height};
  screen.fill(area, ' ', ForeFor(*this), BackColor());
  if (framed()) {
    screen.frame(area, FrameStyle::Single, ForeFor(*this), BackColor());
    // The frame takes a column on each side; at height 3 the text sits on row + 1.
    edit_.paint(screen, col + 1, row + b.height / 2, b.width - 2, ForeFor(*this), BackColor(), focused);
  } else {
    edit_.paint(screen, col, row, b.width, ForeFor(*this), BackColor(), focused);
  }
  if (focused) screen.add_attr(area, kAttrFocus);
  FlagIfDisabled(screen, *this, area);
}

void TextBox::changed_since(uint32_t before) const {
  if (edit_.changes() != before) raise_change();
}

void TextBox::SetText(std::string text) {
  const uint32_t before = edit_.changes();
  edit_.set_text(std::move(text));
  changed_since(before);
}

bool TextBox::key(const InputEvent& event) {
  if (!IsMoveKey(event)) return false;
  const uint32_t before = edit_.changes();
  const bool used = edit_.key(event.key);
  changed_since(before);
  return used;
}

void TextBox::type(uint8_t byte) {
  const uint32_t before = edit_.changes();
  edit_.type(byte);
  changed_since(before);
}

void TextBox::mouse(const MouseAt& at) {
  // A frame shifts the text by one column, so column 5 becomes 4. Actions other than a press are
  // ignored.
  if (at.action == MouseAction::Press) edit_.click_at(at.col - (framed() ? 1 : 0));
}

}  // namespace tk
