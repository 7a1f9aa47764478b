// SPDX-License-Identifier: MIT
#pragma once
// The values of a pool's CSV checked and stored by the editor's own rules,
// never cut or clamped: a name as Save stores the text of a name box, a
// position as Save takes the position box, years and ratings as the boxes
// hold them, an injury cleared as Clear Injury clears it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/pool_columns.h"
#include "data/player_file.h"

// One field a row changes, for the report: "actual AG", "33", "40".
struct FieldChange {
  std::string_view field;
  std::string before, after;
};

// The text with blanks at either end taken off. Inline, as WholeNumber:
// every cell of a sheet goes through them.
inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The whole number text holds (digits only, blanks around them ignored), or
// nothing; more than nine digits are nothing too.
inline std::optional<int64_t> WholeNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Whether a name has a form that a spreadsheet gives to what was typed into
// a cell and read as a value: a plain integer (a date too, as its serial),
// a decimal or scientific number, a percentage, a boolean word in upper
// case (WAHR; a typed Sand stays Sand but in a Danish office). A name so
// typed as text keeps its own form (007, not 7).
bool RetypedForm(std::string_view name);

// Stores the value of a column (a name, the position, years, a rating or the
// injury) in player, adding the change to changes when the field changes;
// a value that leaves the field as it is stores nothing, so its bytes stay
// as they are. A name is not emptied, nor changed into a form that only a
// spreadsheet's retyping gives, unless force. Returns what is wrong and what
// is allowed when the value is refused, empty when it is taken.
std::string StoreValue(PoolColumn column, std::string_view text, PlayerRec& player,
                       std::vector<FieldChange>& changes, bool force);
