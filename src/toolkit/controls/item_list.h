// SPDX-License-Identifier: MIT
#pragma once
// The lines and selection shared by the list box and the combo box drop-down.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/controls/position_finder.h"
#include "toolkit/terminal/terminal.h"

namespace tk {

// Lines a program keeps itself and makes only when they are looked at, so
// that a list of many thousand lines costs at its start only the few it
// shows. line(i) stays the same, and its view valid, while the source is
// shown and the program does not change it.
class LineSource {
 public:
  virtual size_t size() const = 0;
  virtual std::string_view line(size_t position) const = 0;

 protected:
  ~LineSource() = default;
};

// A list of lines with a selection; the base of the list box and of a combo
// box's drop-down. The lines it holds lie one after the other in one buffer,
// with the end of each kept as an offset, so a list of many thousand short
// lines costs little more than their bytes and clearing it costs nothing per
// line. A list may instead show the lines of a source the program keeps.
class ItemList {
 public:
  // The lines, read only: items()[i] is line i (not checked).
  class Lines {
   public:
    explicit Lines(const ItemList& list) : list_(list) {}
    std::string_view operator[](size_t position) const { return list_.line(position); }
    size_t size() const { return list_.size(); }

   private:
    const ItemList& list_;
  };

  // Lines are counted in 16 bits.
  static constexpr int16_t kMaxItems = INT16_MAX;
  Lines items() const { return Lines(*this); }
  int16_t count() const { return static_cast<int16_t>(size()); }
  int16_t index() const { return index_; }
  int top() const { return top_; }
  // Line position; any other is the error "Invalid property array index".
  std::string_view at(int16_t position) const;
  void add(std::string_view item);
  void remove(int16_t position);
  // Removes every line, as removing them one by one would: no selection,
  // scrolled to the top.
  void clear();
  // Shows the lines of source in place of its own: the list is then as
  // clear() and adding the source's lines one by one would leave it, and
  // source must outlive its showing (until clear(), or another source). A
  // source of more lines than a list may hold is the error "Out of memory",
  // and nothing changes. Adding or removing a line afterwards takes the
  // source's lines into the list's own first.
  void show_source(const LineSource& source);
  void set_index(int16_t index, int rows);
  void scroll(int delta, int rows);
  // The selection a navigation key asks for, or nothing for other keys.
  std::optional<int16_t> index_for_key(Key key, int rows) const;
  // The parts of a line a search looks at, in order of preference; an
  // empty part is not looked at. Views into the line.
  using SearchFields = std::array<std::string_view, 2>;
  using FieldsOf = std::function<SearchFields(std::string_view line)>;
  // The parts find looks at; unset, the whole line.
  void set_search_fields(FieldsOf fields);
  // The first line from position from on, wrapping at the end, whose first
  // part starts with text (any case); failing that, the first whose second
  // part does. Nothing when no line matches. The first search after the
  // lines change puts them in order by each part, once; each search then
  // takes a number of steps that grows with the logarithm of the lines
  // and the length of text, not with the lines.
  std::optional<int16_t> find(std::string_view text, int from) const;

 private:
  size_t size() const { return source_ ? source_->size() : ends_.size(); }
  size_t start_of(size_t position) const { return position == 0 ? 0 : ends_[position - 1]; }
  std::string_view line(size_t position) const {
    if (source_) return source_->line(position);
    const size_t start = start_of(position);
    return std::string_view(text_).substr(start, ends_[position] - start);
  }
  // Copies the source's lines into the list's own buffer and leaves the
  // source.
  void take_source_lines();
  SearchFields fields_of(size_t position) const;
  // Per part: the lines in order of that part (without regard to case,
  // then by position), and a finder over those positions.
  struct SearchIndex {
    std::array<std::vector<uint16_t>, 2> order;
    std::array<PositionFinder, 2> finder;
  };
  const SearchIndex& search_index() const;
  FieldsOf fields_;
  mutable std::unique_ptr<SearchIndex> search_index_;  // made by the first search
  std::string text_;
  std::vector<uint32_t> ends_;
  const LineSource* source_ = nullptr;
  int16_t index_ = -1;
  int top_ = 0;
};

}  // namespace tk
