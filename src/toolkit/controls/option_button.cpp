// SPDX-License-Identifier: MIT
#include "toolkit/controls/option_button.h"

#include "toolkit/controls/control_owner.h"
#include "toolkit/controls/control_style.h"

namespace tk {

// Draws an option button and moves the selection among the option buttons of one owner. The group
// is not stored: it is found each time by looking through the owner's controls for this type.
// Space, arrows, a mouse release and activate all go through SetValue(true), which clears the
// others, sets this one and then raises Click, so the new state is in place by then.
OptionButton::OptionButton(ControlOwner& owner, const ControlRow& layout)
    : Control(owner, layout), value_((layout.flags & kSelected) != 0) {}

// Clearing touches this button alone, raises no Click and may leave the group without a selection.
// Selecting the selected button again does nothing.
void OptionButton::SetValue(bool value) {
  if (!value) {
    value_ = false;
    return;
  }
  if (value_) return;
  // Writes the others' value_ directly, so they lose the selection without any event.
  for (const auto& other : owner().controls())
    if (auto* option = dynamic_cast<OptionButton*>(other.get()); option && option != this) option->value_ = false;
  value_ = true;
  raise_click();
}

void OptionButton::paint(Screen& screen, int col, int row, bool focused) const {
  const Rect& b = bounds();
  const uint8_t fore = ForeFor(*this);
  screen.fill(Rect{col, row, b.width, b.height}, ' ', fore, BackColor());
  screen.put(col, row, '(', fore, BackColor());
  screen.put(col + 1, row, value_ ? kBullet : ' ', fore, BackColor());
  screen.put(col + 2, row, ')', fore, BackColor());
  const uint8_t caption_fore = focused ? uint8_t{15} : fore;
  // The brackets, the mark and a blank take four cells, so the caption starts at the fifth.
  paint_caption(screen, col + 4, row, b.width - 4, caption_fore, BackColor(), AccessKeyFore(*this, caption_fore), false);
  if (focused) screen.add_attr(Rect{col + 4, row, b.width - 4, 1}, kAttrFocus);
  FlagIfDisabled(screen, *this, Rect{col, row, b.width, b.height});
}

bool OptionButton::key(const InputEvent& event) {
  if (!IsMoveKey(event)) return false;
  if (event.key == Key::Char && event.ch == ' ') {
    SetValue(true);
    return true;
  }
  const bool back = event.key == Key::Up || event.key == Key::Left;
  if (!back && event.key != Key::Down && event.key != Key::Right) return false;
  // Arrows move to the next option of the group and select it.
  std::vector<OptionButton*> group;
  // Options that cannot take the focus are skipped, but this one is kept regardless so that its
  // place in the group can be found.
  for (const auto& c : owner().controls())
    if (auto* option = dynamic_cast<OptionButton*>(c.get()); option && (option == this || option->focusable()))
      group.push_back(option);
  const auto here = std::find(group.begin(), group.end(), this) - group.begin();
  const auto n = static_cast<long>(group.size());
  // Going back adds n - 1 rather than subtracting 1, which keeps the sum from turning negative: in
  // a group of 3, back from 0 gives 2. A lone option comes back to itself.
  OptionButton* next = group[static_cast<size_t>((here + (back ? n - 1 : 1)) % n)];
  next->SetFocus();
  next->SetValue(true);
  return true;
}

void OptionButton::mouse(const MouseAt& at) {
  // A press alone does not select; the release does.
  if (at.action == MouseAction::Release) SetValue(true);
}

void OptionButton::activate() {
  SetFocus();
  SetValue(true);
}

}  // namespace tk
