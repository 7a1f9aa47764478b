// SPDX-License-Identifier: MIT
#pragma once
// The lines and selection shared by the list box and the combo box drop-down.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/terminal/terminal.h"

namespace tk {

// A list of lines with a selection; the base of the list box and of a combo
// box's drop-down. The lines lie one after the other in one buffer, with the
// end of each kept as an offset, so a list of many thousand short lines
// costs little more than their bytes and clearing it costs nothing per line.
// A list's lines alone, kept aside while the list shows others: the bytes
// of the lines one after the other, and where each ends.
struct ItemText {
  std::string text;
  std::vector<uint32_t> ends;
};

class ItemList {
 public:
  // The lines, read only: items()[i] is line i (not checked).
  class Lines {
   public:
    explicit Lines(const ItemList& list) : list_(list) {}
    std::string_view operator[](size_t position) const { return list_.line(position); }
    size_t size() const { return list_.ends_.size(); }

   private:
    const ItemList& list_;
  };

  // Lines are counted in 16 bits.
  static constexpr int16_t kMaxItems = INT16_MAX;
  Lines items() const { return Lines(*this); }
  int16_t count() const { return static_cast<int16_t>(ends_.size()); }
  int16_t index() const { return index_; }
  int top() const { return top_; }
  // Line position; any other is the error "Invalid property array index".
  std::string_view at(int16_t position) const;
  void add(std::string_view item);
  // Room for lines lines of bytes in all, so that a long fill neither moves
  // the buffer as it grows nor holds two copies of it meanwhile.
  void reserve(int16_t lines, size_t bytes);
  void remove(int16_t position);
  // Removes every line, as removing them one by one would: no selection,
  // scrolled to the top.
  void clear();
  // Exchanges the lines with kept ones: the list is then as clear() and
  // adding the kept lines one by one would leave it. More lines than a list
  // may hold are the error "Out of memory", and nothing changes.
  void swap_lines(ItemText& kept);
  void set_index(int16_t index, int rows);
  void scroll(int delta, int rows);
  // The selection a navigation key asks for, or nothing for other keys.
  std::optional<int16_t> index_for_key(Key key, int rows) const;
  // The parts of a line a search looks at, in order of preference; an
  // empty part is not looked at.
  using SearchFields = std::array<std::string_view, 2>;
  using FieldsOf = std::function<SearchFields(std::string_view line)>;
  // The first line from position from on, wrapping at the end, whose first
  // part starts with text (any case); failing that, the first whose second
  // part does. Nothing when no line matches.
  std::optional<int16_t> find(std::string_view text, int from, const FieldsOf& fields) const;

 private:
  size_t start_of(size_t position) const { return position == 0 ? 0 : ends_[position - 1]; }
  std::string_view line(size_t position) const {
    const size_t start = start_of(position);
    return std::string_view(text_).substr(start, ends_[position] - start);
  }
  std::string text_;
  std::vector<uint32_t> ends_;
  int16_t index_ = -1;
  int top_ = 0;
};

}  // namespace tk
