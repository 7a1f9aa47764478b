// SPDX-License-Identifier: MIT
#include "toolkit/controls/item_list.h"

#include <algorithm>

#include "toolkit/runtime_error.h"
#include "toolkit/text/ascii_case.h"

namespace tk {

// Keeps lines in one buffer with their end offsets, or reads them from a borrowed source until add
// or remove has to alter them and take_source_lines copies them over. Searches go through an index
// that find has built on demand by search_index; changing the lines or the search fields through
// this class drops it, because it stores positions. The selection and the first line shown are
// kept here too, but the number of visible rows comes from the caller.
std::string_view ItemList::at(int16_t position) const {
  if (position < 0 || position >= count()) throw RuntimeError(kInvalidPropertyArrayIndex);
  return line(static_cast<size_t>(position));
}

void ItemList::add(std::string_view item) {
  if (count() == kMaxItems) throw RuntimeError(kOutOfMemory);
  take_source_lines();
  search_index_.reset();
  text_.append(item);
  ends_.push_back(static_cast<uint32_t>(text_.size()));
}

void ItemList::remove(int16_t position) {
  // Throws for a bad position before anything has changed.
  const size_t length = at(position).size();
  take_source_lines();
  search_index_.reset();
  const auto p = static_cast<size_t>(position);
  text_.erase(start_of(p), length);
  ends_.erase(ends_.begin() + position);
  for (size_t i = p; i < ends_.size(); ++i) ends_[i] -= static_cast<uint32_t>(length);
  // The selection stays on its line when an earlier one goes, and is lost with its own line.
  if (index_ == position) index_ = -1;
  else if (index_ > position) --index_;
  top_ = std::clamp(top_, 0, std::max(0, count() - 1));
}

void ItemList::clear() {
  search_index_.reset();
  text_.clear();
  ends_.clear();
  source_ = nullptr;
  index_ = -1;
  top_ = 0;
}

void ItemList::show_source(const LineSource& source) {
  if (source.size() > static_cast<size_t>(kMaxItems)) throw RuntimeError(kOutOfMemory);
  // Must come before the assignment, since clear sets source_ to null.
  clear();
  source_ = &source;
}

// Relies on the list's own buffer being empty while a source is shown, which show_source ensures
// through clear. The copied lines therefore keep their positions, and index_ and top_ stay valid.
void ItemList::take_source_lines() {
  if (!source_) return;
  const LineSource& source = *source_;
  source_ = nullptr;
  for (size_t i = 0; i < source.size(); ++i) {
    text_.append(source.line(i));
    ends_.push_back(static_cast<uint32_t>(text_.size()));
  }
}

void ItemList::set_index(int16_t index, int rows) {
  index_ = index;
  if (index < 0 || rows <= 0) return;
  if (index < top_) top_ = index;
  // Scrolls just far enough to make the line the last visible one: index 12 with 5 rows gives top
  // 8.
  if (index >= top_ + rows) top_ = index - rows + 1;
}

void ItemList::scroll(int delta, int rows) {
  // Stops where the last page is full: 20 lines in 5 rows scroll to 15 at most, and a list that
  // fits stays at 0.
  top_ = std::clamp(top_ + delta, 0, std::max(0, count() - rows));
}

std::optional<int16_t> ItemList::index_for_key(Key key, int rows) const {
  if (size() == 0) return std::nullopt;
  const int last = count() - 1;
  // One line less than the visible rows, so a line of the old page stays in view, but at least 1
  // so that the key still moves.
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

namespace {

uint8_t Folded(char c) { return static_cast<uint8_t>(UpperCaseLetter(c)); }

// a before b without regard to case, byte by byte; a prefix first.
bool BeforeWithoutCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Folded(x) < Folded(y); });
}

// The order of field's first text.size() characters against text, without
// regard to case: below 0, 0 (field starts with text), above 0. Over fields
// in order it never goes down, so the fields that start with text stand
// together.
int PrefixOrder(std::string_view field, std::string_view text) {
  const std::string_view head = field.substr(0, text.size());
  for (size_t i = 0; i < head.size(); ++i)
    if (Folded(head[i]) != Folded(text[i])) return Folded(head[i]) < Folded(text[i]) ? -1 : 1;
  // A field that ends too early sorts before the text: "ap" against "app" gives -1. An empty field
  // thus never matches a text that isn't empty.
  return head.size() < text.size() ? -1 : 0;
}

}  // namespace

void ItemList::set_search_fields(FieldsOf fields) {
  fields_ = std::move(fields);
  search_index_.reset();
}

ItemList::SearchFields ItemList::fields_of(size_t position) const {
  const std::string_view text = line(position);
  return fields_ ? fields_(text) : SearchFields{text, std::string_view()};
}

const ItemList::SearchIndex& ItemList::search_index() const {
  if (search_index_) return *search_index_;
  auto index = std::make_unique<SearchIndex>();
  const size_t n = size();
  std::vector<std::string_view> field(n);  // of the part being put in order
  for (size_t part = 0; part < index->order.size(); ++part) {
    // The fields are fetched once per part, so the sort's comparisons don't call fields_ again.
    for (size_t i = 0; i < n; ++i) field[i] = fields_of(i)[part];
    std::vector<uint16_t>& order = index->order[part];
    order.resize(n);
    // Positions fit in 16 bits because a list holds at most kMaxItems lines.
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint16_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint16_t a, uint16_t b) { return BeforeWithoutCase(field[a], field[b]); });
    index->finder[part] = PositionFinder(order);
  }
  search_index_ = std::move(index);
  return *search_index_;
}

std::optional<int16_t> ItemList::find(std::string_view text, int from) const {
  const int n = count();
  // An empty list would make the remainder below divide by zero, and an empty text would match
  // every field.
  if (n == 0 || text.empty()) return std::nullopt;
  // Brings any start into 0..n-1: with 10 lines, 10 becomes 0 and -1 becomes 9.
  const auto start = static_cast<uint32_t>(((from % n) + n) % n);
  const SearchIndex& index = search_index();
  for (size_t part = 0; part < index.order.size(); ++part) {
    const std::vector<uint16_t>& order = index.order[part];
    const auto field = [&](uint16_t position) { return fields_of(position)[part]; };
    // Two binary searches bracket the matches, from first up to but not including last. They work
    // only because order was sorted with the same case folding that PrefixOrder uses.
    const auto first = std::partition_point(order.begin(), order.end(),
                                            [&](uint16_t p) { return PrefixOrder(field(p), text) < 0; });
    const auto last =
        std::partition_point(first, order.end(), [&](uint16_t p) { return PrefixOrder(field(p), text) == 0; });
    const auto from_rank = static_cast<size_t>(first - order.begin());
    const auto to_rank = static_cast<size_t>(last - order.begin());
    // The first match from the start on, or else the first from the top.
    auto found = index.finder[part].smallest_at_least(from_rank, to_rank, start);
    if (!found) found = index.finder[part].smallest_at_least(from_rank, to_rank, 0);
    if (found) return static_cast<int16_t>(*found);
  }
  return std::nullopt;
}

}  // namespace tk
