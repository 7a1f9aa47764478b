// SPDX-License-Identifier: MIT
#pragma once
// A framed list of lines with a scroll bar.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/controls/control.h"
#include "toolkit/controls/item_list.h"

namespace tk {

class ListBox final : public Control {
 public:
  ListBox(ControlOwner& owner, const ControlRow& layout);
  int16_t ListCount() const { return list_.count(); }
  int16_t ListIndex() const { return list_.index(); }
  // Selects an entry (-1: none) and raises Click when it changed; any other
  // value is the error "Invalid property array index".
  void SetListIndex(int16_t index);
  std::string List(int16_t index) const;
  void AddItem(std::string_view item);
  void RemoveItem(int16_t index);
  // Removes every entry at once; what removing them one by one from the top
  // would leave (no selection, no Click).
  void Clear();
  // Shows the lines of a source the program keeps: what Clear and adding
  // them one by one would leave (no selection, no Click). The source must
  // outlive its showing.
  void ShowLines(const LineSource& source) { list_.show_source(source); }
  std::string Text() const override;

  bool can_focus() const override { return true; }
  void paint(Screen& screen, int col, int row, bool focused) const override;
  bool key(const InputEvent& event) override;
  void mouse(const MouseAt& at) override;
  int rows() const { return bounds().height - 2; }

  // Typed characters find a line: those typed within this time of each
  // other make one search text.
  static constexpr int64_t kSearchMs = 1000;
  // The parts of a line that typing searches, in order of preference; unset,
  // the whole line.
  void SetSearchFields(ItemList::FieldsOf fields) { list_.set_search_fields(std::move(fields)); }

 private:
  ItemList list_;
  // Finds the search text from line from on; true when a line was found.
  bool search(int from);
  std::string search_text_;
  int64_t last_typed_ms_ = 0;
  int16_t last_click_line_ = -1;
  int64_t last_click_ms_ = 0;
};

}  // namespace tk
