/*
 * Keeps lines of text together with a selected line, -1 for none, and the first line in view. The
 * number of visible rows comes from the caller, as the list does not hold it. index_for_key and
 * index_for_letter only work out a position; the selection moves when that is passed to set_index.
 */
#include "toolkit/item_list.h"

#include "toolkit/session.h"

namespace tk {

const std::string& ItemList::at(int16_t position) const {
  if (position < 0 || position >= count()) throw RuntimeError(kInvalidPropertyArrayIndex);
  return items_[static_cast<size_t>(position)];
}

void ItemList::add(std::string item) {
  if (count() == kMaxItems) throw RuntimeError(kOutOfMemory);
  items_.push_back(std::move(item));
}

void ItemList::remove(int16_t position) {
  // Called for its range check alone, which throws before anything is erased.
  at(position);
  items_.erase(items_.begin() + position);
  if (index_ == position) index_ = -1;
  else if (index_ > position) --index_;
  top_ = std::clamp(top_, 0, std::max(0, count() - 1));
}

void ItemList::clear() {
  items_.clear();
  index_ = -1;
  top_ = 0;
}

void ItemList::set_index(int16_t index, int rows) {
  index_ = index;
  if (index < 0 || rows <= 0) return;
  if (index < top_) top_ = index;
  if (index >= top_ + rows) top_ = index - rows + 1;
}

void ItemList::scroll(int delta, int rows) {
  top_ = std::clamp(top_ + delta, 0, std::max(0, count() - rows));
}

std::optional<int16_t> ItemList::index_for_key(Key key, int rows) const {
  if (items_.empty()) return std::nullopt;
  const int last = count() - 1;
  const int page = std::max(1, rows - 1);
  int target;
  switch (key) {
    case Key::Up: target = index_ < 0 ? 0 : index_ - 1; break;
    case Key::Down: target = index_ + 1; break;
    case Key::PageUp: target = index_ - page; break;
    case Key::PageDown: target = index_ < 0 ? page : index_ + page; break;
    case Key::Home: target = 0; break;
    case Key::End: target = last; break;
    default: return std::nullopt;
  }
  return static_cast<int16_t>(std::clamp(target, 0, last));
}

int16_t ItemList::index_for_letter(uint8_t letter) const {
  const int n = count();
  const auto wanted = std::toupper(letter);
  for (int step = 1; step <= n; ++step) {
    // The search wraps and tries the selection last: of 5 lines with 3 selected, the order is 4,
    // 0, 1, 2, 3.
    const int i = ((index_ < 0 ? -1 : index_) + step) % n;
    const std::string& item = items_[static_cast<size_t>(i)];
    if (!item.empty() && std::toupper(static_cast<unsigned char>(item[0])) == wanted) return static_cast<int16_t>(i);
  }
  return index_;
}

}  // namespace tk
