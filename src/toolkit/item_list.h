#pragma once
// The lines and selection shared by the list box and the combo box drop-down.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/terminal.h"

namespace tk {

// A list of lines with a selection; the base of the list box and of a combo
// box's drop-down.
class ItemList {
 public:
  // Lines are counted in 16 bits.
  static constexpr int16_t kMaxItems = INT16_MAX;
  const std::vector<std::string>& items() const { return items_; }
  int16_t count() const { return static_cast<int16_t>(items_.size()); }
  int16_t index() const { return index_; }
  int top() const { return top_; }
  // Line position; any other is the error "Invalid property array index".
  const std::string& at(int16_t position) const;
  void add(std::string item);
  void remove(int16_t position);
  void clear();
  void set_index(int16_t index, int rows);
  void scroll(int delta, int rows);
  // The selection a navigation key asks for, or nothing for other keys.
  std::optional<int16_t> index_for_key(Key key, int rows) const;
  // The next line after the selection that starts with letter (any case).
  int16_t index_for_letter(uint8_t letter) const;

 private:
  std::vector<std::string> items_;
  int16_t index_ = -1;
  int top_ = 0;
};

}  // namespace tk
