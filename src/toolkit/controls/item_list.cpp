// SPDX-License-Identifier: MIT
#include "toolkit/controls/item_list.h"

#include <algorithm>

#include "toolkit/runtime_error.h"
#include "toolkit/text/ascii_case.h"

namespace tk {

// Keeps the lines, the selection and the first visible line of a list, reading lines either from
// its own buffer or from a source. In the buffer ends_[i] is where line i stops and the next
// begins, so adding a line appends one offset and removing one shifts those after it. add and
// remove first copy a source's lines in, since only the buffer can be edited.
std::string_view ItemList::at(int16_t position) const {
  if (position < 0 || position >= count()) throw RuntimeError(kInvalidPropertyArrayIndex);
  return line(static_cast<size_t>(position));
}

void ItemList::add(std::string_view item) {
  if (count() == kMaxItems) throw RuntimeError(kOutOfMemory);
  take_source_lines();
  text_.append(item);
  ends_.push_back(static_cast<uint32_t>(text_.size()));
}

void ItemList::remove(int16_t position) {
  // at() throws for a bad position before anything has changed.
  const size_t length = at(position).size();
  take_source_lines();
  const auto p = static_cast<size_t>(position);
  text_.erase(start_of(p), length);
  ends_.erase(ends_.begin() + position);
  for (size_t i = p; i < ends_.size(); ++i) ends_[i] -= static_cast<uint32_t>(length);
  // Removing the selected line leaves no selection; removing one above it lowers the index so that
  // the same line stays selected.
  if (index_ == position) index_ = -1;
  else if (index_ > position) --index_;
  top_ = std::clamp(top_, 0, std::max(0, count() - 1));
}

void ItemList::clear() {
  text_.clear();
  ends_.clear();
  source_ = nullptr;
  index_ = -1;
  top_ = 0;
}

void ItemList::show_source(const LineSource& source) {
  if (source.size() > static_cast<size_t>(kMaxItems)) throw RuntimeError(kOutOfMemory);
  clear();
  source_ = &source;
}

void ItemList::take_source_lines() {
  if (!source_) return;
  const LineSource& source = *source_;
  source_ = nullptr;
  // show_source emptied the buffer, so each line keeps its position, and index_ and top_ stay
  // right.
  for (size_t i = 0; i < source.size(); ++i) {
    text_.append(source.line(i));
    ends_.push_back(static_cast<uint32_t>(text_.size()));
  }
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
  if (size() == 0) return std::nullopt;
  const int last = count() - 1;
  // A page is one line less than the rows, so a line of the old page stays in view.
  const int page = std::max(1, rows - 1);
  // An int, so that a step past either end cannot overflow 16 bits before the clamp below.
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

namespace {

bool StartsWithAnyCase(std::string_view field, std::string_view text) {
  return !text.empty() && field.size() >= text.size() && SameWithoutCase(field.substr(0, text.size()), text);
}

}  // namespace

std::optional<int16_t> ItemList::find(std::string_view text, int from, const FieldsOf& fields) const {
  const int n = count();
  if (n == 0) return std::nullopt;
  // Brings any start into 0 to n - 1: with 5 lines, 5 becomes 0 and -1 becomes 4.
  const int start = ((from % n) + n) % n;
  // The parts form the outer loop, so a match in the first part of any line beats a nearer match
  // in the second.
  for (size_t part = 0; part < SearchFields{}.size(); ++part)
    for (int step = 0; step < n; ++step) {
      const auto i = static_cast<int16_t>((start + step) % n);
      const std::string_view line = at(i);
      const std::string_view field = fields ? fields(line)[part] : (part == 0 ? line : std::string_view());
      if (StartsWithAnyCase(field, text)) return i;
    }
  return std::nullopt;
}

}  // namespace tk
