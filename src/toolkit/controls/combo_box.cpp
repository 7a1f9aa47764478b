// SPDX-License-Identifier: MIT
#include "toolkit/controls/combo_box.h"

#include "toolkit/controls/control_owner.h"
#include "toolkit/controls/control_style.h"
#include "toolkit/runtime_error.h"

namespace tk {

// Pairs an edit line with an item list. Choosing an entry, whether by key, mouse or SetListIndex,
// goes through choose, which copies the item into the edit line and raises Click if something
// changed. Moves in the open list take effect at once, so closing it just keeps them, while Esc
// brings back the index and text saved on opening. Mouse and overlay positions are relative to the
// field, and the drop-down starts one row below it.
ComboBox::ComboBox(ControlOwner& owner, const ControlRow& layout) : Control(owner, layout) { edit_.set_text(Caption()); }

// Selects the first item that equals the text exactly, or -1 when none does, and shows the text
// either way. Unlike SetListIndex, this raises no Click.
void ComboBox::SetText(std::string text) {
  int16_t match = -1;
  for (int16_t i = 0; i < list_.count(); ++i)
    if (list_.items()[static_cast<size_t>(i)] == text) {
      match = i;
      break;
    }
  list_.set_index(match, drop_down_rows());
  edit_.set_text(std::move(text));
}

void ComboBox::SetListIndex(int16_t index) {
  if (index < -1 || index >= list_.count()) throw RuntimeError(kInvalidPropertyArrayIndex);
  // Index -1 drops the selection but leaves the text in the edit line, and raises no Click.
  if (index < 0) {
    list_.set_index(-1, drop_down_rows());
    return;
  }
  choose(index);
}

std::string ComboBox::List(int16_t index) const { return std::string(list_.at(index)); }

void ComboBox::AddItem(std::string_view item) { list_.add(item); }

void ComboBox::RemoveItem(int16_t index) { list_.remove(index); }

void ComboBox::choose(int16_t index) {
  // Compared before the updates below overwrite both. The text counts too: typing changes the edit
  // line without moving the index, so choosing the same entry again can still be a change. The
  // index must already be in range, as the item is read unchecked.
  const bool changed = index != list_.index() || edit_.text() != list_.items()[static_cast<size_t>(index)];
  list_.set_index(index, drop_down_rows());
  edit_.set_text(std::string(list_.items()[static_cast<size_t>(index)]));
  if (changed) raise_click();
}

void ComboBox::open_list() {
  open_ = list_.count() > 0;
  if (!open_) return;
  opened_index_ = list_.index();
  opened_text_ = edit_.text();
  list_.set_index(list_.index(), drop_down_rows());
}

void ComboBox::cancel_list() {
  open_ = false;
  // Moves in the list have raised Click as they went, so undoing them raises it once more, after
  // the old entry is back in place.
  const bool changed = opened_index_ != list_.index() || opened_text_ != edit_.text();
  list_.set_index(opened_index_, drop_down_rows());
  edit_.set_text(opened_text_);
  if (changed) raise_click();
}

int ComboBox::drop_down_rows() const {
  // Below the field, within the rows every terminal shows; a longer list
  // scrolls.
  const int field_row = owner().client_row() + bounds().top;
  // Takes off the rows down to and including the field, then two for the frame: if kMinRows were
  // 25 and the field on row 10, room would be 25 - 11 - 2 = 12. The result is at least 1, even
  // with no room or no items.
  const int room = Screen::kMinRows - (field_row + 1) - 2;
  return std::max(1, std::min({static_cast<int>(list_.count()), kMaxDropDownRows, room}));
}

Rect ComboBox::drop_down_area() const {
  int widest = 0;
  for (size_t i = 0; i < list_.items().size(); ++i) widest = std::max(widest, static_cast<int>(list_.items()[i].size()));
  return Rect{0, 1, std::max(bounds().width, widest + 2), drop_down_rows() + 2};
}

void ComboBox::paint(Screen& screen, int col, int row, bool focused) const {
  const Rect& b = bounds();
  const uint8_t fore = ForeFor(*this);
  // A text too long for the cells beside the arrow (the placeholder of a box
  // no player has filled yet) shows whole while the box is idle; the arrow
  // comes back with the focus, and a click on its cell still opens the list.
  const bool whole = !focused && !open_ && static_cast<int>(edit_.text().size()) >= b.width;
  if (whole) {
    edit_.paint(screen, col, row, b.width, fore, BackColor(), false);
  } else {
    edit_.paint(screen, col, row, b.width - 1, fore, BackColor(), focused && !open_);
    screen.put(col + b.width - 1, row, kArrowDown, BackColor(), 7);
  }
  if (focused) screen.add_attr(Rect{col, row, b.width, 1}, kAttrFocus);
  FlagIfDisabled(screen, *this, Rect{col, row, b.width, 1});
}

void ComboBox::paint_overlay(Screen& screen, int col, int row) const {
  if (!open_) return;
  const Rect d = drop_down_area();
  const Rect area{col + d.left, row + d.top, d.width, d.height};
  screen.fill(area, ' ', 0, 7);
  screen.frame(area, FrameStyle::Single, 0, 7);
  const int rows = d.height - 2;
  for (int i = 0; i < rows; ++i) {
    const int line = list_.top() + i;
    if (line >= list_.count()) break;
    const bool selected = line == list_.index();
    const uint8_t f = selected ? 15 : 0;
    const uint8_t bk = selected ? 1 : 7;
    screen.fill(Rect{area.left + 1, area.top + 1 + i, d.width - 2, 1}, ' ', f, bk);
    screen.text(area.left + 1, area.top + 1 + i, list_.items()[static_cast<size_t>(line)], f, bk, d.width - 2);
    if (selected) screen.add_attr(Rect{area.left + 1, area.top + 1 + i, d.width - 2, 1}, kAttrFocus);
  }
}

bool ComboBox::overlay_contains(int col, int row) const { return open_ && drop_down_area().contains(col, row); }

bool ComboBox::key(const InputEvent& event) {
  if (event.type != InputEvent::Type::Key) return false;
  if ((event.alt && (event.key == Key::Down || event.key == Key::Up)) || event.key == Key::F4) {
    if (open_) open_ = false;
    else open_list();
    return true;
  }
  if (event.alt) return false;
  if (open_ && event.key == Key::Enter) {
    open_ = false;
    return true;
  }
  if (open_ && event.key == Key::Escape) {
    cancel_list();
    return true;
  }
  // There is no return here: after closing the list, Tab still goes through the checks below.
  if (open_ && event.key == Key::Tab) open_ = false;
  if (const auto target = list_.index_for_key(event.key, open_ ? drop_down_rows() : 1)) {
    // In a closed box Home and End belong to the edit line and choose no entry.
    if (!open_ && (event.key == Key::Home || event.key == Key::End)) return edit_.key(event.key);
    choose(*target);
    return true;
  }
  return !open_ && edit_.key(event.key);
}

void ComboBox::type(uint8_t byte) { edit_.type(byte); }

void ComboBox::mouse(const MouseAt& at) {
  if (at.action == MouseAction::WheelUp || at.action == MouseAction::WheelDown) {
    if (open_) list_.scroll(at.action == MouseAction::WheelUp ? -3 : 3, drop_down_rows());
    return;
  }
  if (at.action != MouseAction::Press) return;
  if (overlay_contains(at.col, at.row)) {
    const Rect d = drop_down_area();
    // Row d.top is the upper frame line and the items start below it: with d.top 1, a list
    // scrolled to 4 and a press on row 3, the entry is 4 + 3 - 1 - 1 = 5.
    const int line = list_.top() + at.row - d.top - 1;
    if (at.row > d.top && at.row < d.top + d.height - 1 && line < list_.count()) {
      choose(static_cast<int16_t>(line));
      open_ = false;
    }
    // A press on the upper or lower frame line chooses nothing and leaves the list open.
    return;
  }
  if (at.row == 0) {
    if (open_) open_ = false;
    else if (at.col == bounds().width - 1) open_list();
    else edit_.click_at(at.col);
  }
}

}  // namespace tk
