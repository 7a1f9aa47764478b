// SPDX-License-Identifier: MIT
#include "batch/import_values.h"

#include <algorithm>
#include <cstdio>

#include "batch/cell_words.h"
#include "batch/pool_csv.h"
#include "data/position_table.h"
#include "toolkit/text/ascii_case.h"
#include "toolkit/text/codepage437.h"
#include "toolkit/text/utf8.h"

namespace {

// Turns one CSV cell into a change of one field of a player record. StoreValue picks a helper by
// column; the helper checks the text, compares it with what the record holds, and only then notes
// the change and writes. A refusal is returned before player or changes is touched, so both are as
// they were. The messages begin with a verb and leave the subject to whoever shows them.
constexpr uint8_t kMaxBoxValue = 100;

// Only the space counts as a blank; tabs and line breaks stay and count as characters.
std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The code page 437 bytes of UTF-8 text, or why there are none.
std::string ToCp437(std::string_view text, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size();) {
    const tk::Utf8Character next = tk::ReadUtf8(text.substr(i));
    if (next.kind != tk::Utf8Character::Kind::Valid) return "is not valid UTF-8";
    const char32_t ch = next.ch;
    i += next.length;
    const std::optional<uint8_t> byte = tk::UnicodeToCp437(ch);
    if (!byte) {
      std::string shown;
      // Control characters (below U+0020, U+007F to U+009F) are named by code alone, since
      // printing them would garble the message.
      if (ch >= 0x20 && ch != 0x7F && (ch < 0x80 || ch > 0x9F)) {
        shown = "'";
        tk::AppendUtf8(shown, ch);
        shown += "' ";
      }
      // The longest valid code point, U+10FFFF, takes 9 bytes with its end, so 16 is enough.
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
      return "holds " + shown + "(" + code + "), which code page 437 (the game's character set) lacks";
    }
    bytes += static_cast<char>(*byte);
  }
  return {};
}

std::string InQuotes(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  (quoted += '"').append(text) += '"';
  return quoted;
}

// Whether text, in printable ASCII, is the name the field holds (trailing
// blanks aside): most cells of a sheet, told apart without a conversion.
bool SameAsciiName(std::string_view text, std::span<const uint8_t, kNameWidth> field) {
  text = TrimTrailingBlanks(text);
  std::size_t length = 0;
  while (length < field.size() && field[length] != 0) ++length;
  while (length > 0 && field[length - 1] == ' ') --length;
  if (text.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (static_cast<uint8_t>(text[i]) != field[i] || field[i] < 0x20 || field[i] > 0x7E) return false;
  return true;
}

std::string StoreName(std::string_view field_name, std::string_view text, std::span<uint8_t, kNameWidth> field,
                      std::vector<FieldChange>& changes, bool force) {
  if (SameAsciiName(text, field)) return {};
  std::string bytes;
  if (std::string fault = ToCp437(text, bytes); !fault.empty()) return fault;
  std::string_view name = TrimTrailingBlanks(bytes);
  const std::string before = DecodeName(field);
  // The list puts the mark of text before every name a spreadsheet might
  // not keep as text; a spreadsheet keeps the mark as a character (as Calc
  // does) or takes it for the mark and drops it (as Gnumeric does). So the
  // mark is taken off where it stands before such a name, and a cell that
  // holds the record's name as it is changes nothing: the name '007, listed
  // ''007, comes back as ''007 or as '007, and both are '007 again.
  if (name == TrimTrailingBlanks(before)) return {};
  // A cell the mark stays on was typed (or kept) as text: what it holds is
  // no spreadsheet's retyping of it.
  const bool marked = name.starts_with('\'') && NeedsTextMark(name.substr(1));
  if (marked) name.remove_prefix(1);
  if (name.size() > static_cast<std::size_t>(kNameWidth))
    return "has " + std::to_string(name.size()) + " characters: a name has at most " + std::to_string(kNameWidth) +
           " (trailing blanks are not counted)";
  if (name == TrimTrailingBlanks(before)) return {};
  // pandas and R read a name such as NA or null as a missing value and save
  // it as an empty cell; a spreadsheet makes 7 of a typed 007. No one typed
  // such a change, so it is written only when asked for.
  if (!force && name.empty())
    return "the name became empty: a tool read it as missing (the record's name is " +
           InQuotes(tk::GlyphText(before)) +
           "); list the pool again and edit that list, or give --force to empty the name";
  if (!force && !marked && RetypedForm(name))
    return "is what a spreadsheet makes of a name typed into a cell and read as a number, a date, a boolean or a "
           "percentage (007 becomes 7): to keep a name as text, type it with a ' before it (as '007); or give "
           "--force to take it as it is";
  EncodeName(name, field);
  changes.push_back({field_name, InQuotes(tk::GlyphText(before)), InQuotes(tk::GlyphText(name))});
  return {};
}

std::string PositionNames() {
  std::string names;
  for (const PositionEntry& entry : kPositionTable) (names += names.empty() ? "" : ", ") += entry.name;
  return names;
}

std::string StorePosition(std::string_view text, PlayerRec& player, std::vector<FieldChange>& changes) {
  text = TrimBlanks(text);
  const int16_t code = player.PositionCode();
  const std::string_view current = PositionNameOf(code);
  // Matching ignores case, and what is stored is the entry's code, so a position typed in another
  // case is no change.
  const auto entry = std::find_if(kPositionTable.begin(), kPositionTable.end(),
                                  [&](const PositionEntry& e) { return tk::SameWithoutCase(e.name, text); });
  if (entry != kPositionTable.end()) {
    if (entry->code != code) {
      // A code without a name is reported as its number, so the change still shows what was
      // replaced.
      changes.push_back({"position", current.empty() ? std::to_string(code) : std::string(current),
                         std::string(entry->name)});
      player.SetPositionCode(entry->code);
    }
    return {};
  }
  // A code no position has stays as it is, as Save keeps it when the box
  // names no position.
  if (current.empty() && (text.empty() || text == std::to_string(code))) return {};
  // Reached only when the text names no position and is not the record's own nameless code; the
  // message offers that code only to a record that has one.
  std::string allowed = "a position is one of " + PositionNames() + " (in any case)";
  if (current.empty()) allowed += ", or for this record, whose code " + std::to_string(code) +
                                  " names no position, that code or nothing";
  return "is not allowed: " + allowed;
}

std::string StoreNumber(std::string_view field_name, std::string_view text, uint8_t current, uint8_t& stored,
                        std::vector<FieldChange>& changes) {
  const std::optional<int64_t> value = WholeNumber(text);
  // The value already held passes even above the limit, so an unedited row is not refused: a
  // record holding 120 takes 120 or anything up to 100, but not 119.
  if (!value || (*value > kMaxBoxValue && *value != current)) {
    std::string allowed = "a whole number from 0 to " + std::to_string(kMaxBoxValue);
    if (current > kMaxBoxValue) allowed += ", or " + std::to_string(current) + ", which the record holds";
    return "is not allowed: " + std::string(field_name) + " is " + allowed;
  }
  if (*value == current) return {};
  changes.push_back({field_name, std::to_string(current), std::to_string(*value)});
  // The cast loses nothing, as a value that gets here is at most 100.
  stored = static_cast<uint8_t>(*value);
  return {};
}

std::string StoreInjury(std::string_view text, PlayerRec& player, std::vector<FieldChange>& changes) {
  text = TrimBlanks(text);
  const bool injured = player.Injured();
  // An empty cell is neither yes nor no and is refused at the end, so a blank never clears an
  // injury.
  if (tk::SameWithoutCase(text, "no")) {
    if (injured) {
      player.ClearInjury();
      changes.push_back({"injured", "yes", "no"});
    }
    return {};
  }
  if (tk::SameWithoutCase(text, "yes")) {
    if (injured) return {};
    return "is not allowed: this player is not injured, and an injury can be cleared (no) but not set";
  }
  return "is not allowed: injured is yes or no";
}

}  // namespace

bool RetypedForm(std::string_view name) {
  if (IsUpperCaseBooleanWord(name)) return true;
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    return at - from;
  };
  if (at < name.size() && name[at] == '-') ++at;
  // The whole part as a spreadsheet writes it: 0, or no leading zero.
  const std::size_t start = at;
  const std::size_t whole = digits();
  if (whole == 0 || (whole > 1 && name[start] == '0')) return false;
  if (at < name.size() && (name[at] == '.' || name[at] == ',')) {
    ++at;
    if (digits() == 0) return false;
  }
  // An exponent as spreadsheets write one: 1E+03, 2.5E-07.
  if (at + 1 < name.size() && name[at] == 'E' && (name[at + 1] == '+' || name[at + 1] == '-')) {
    at += 2;
    if (digits() == 0) return false;
  }
  // A percentage, its sign after a blank or a no-break space (0xFF) in some
  // locales.
  if (at + 1 < name.size() && (name[at] == ' ' || name[at] == '\xFF')) ++at;
  if (at < name.size() && name[at] == '%') ++at;
  return at == name.size();
}

std::string StoreValue(PoolColumn column, std::string_view text, PlayerRec& player,
                       std::vector<FieldChange>& changes, bool force) {
  const std::string_view name = kPoolColumnNames[column];
  if (column == kLastNameColumn) return StoreName(name, text, player.LastName(), changes, force);
  if (column == kFirstNameColumn) return StoreName(name, text, player.FirstName(), changes, force);
  if (column == kPositionColumn) return StorePosition(text, player, changes);
  if (column == kInjuredColumn) return StoreInjury(text, player, changes);
  if (column == kYearsColumn) return StoreNumber(name, text, player.Years(), player.bytes[kYearsOffset], changes);
  if (column >= kFirstActualColumn && column < kFirstActualColumn + kRatingsPerGroup) {
    const auto k = static_cast<int>(column - kFirstActualColumn);
    return StoreNumber(name, text, player.ActualRating(k + 1),
                       player.bytes[static_cast<std::size_t>(kActualRatingsOffset + k)], changes);
  }
  const auto k = static_cast<int>(column - kFirstPotentialColumn);
  return StoreNumber(name, text, player.PotentialRating(k + 1),
                     player.bytes[static_cast<std::size_t>(kPotentialRatingsOffset + k)], changes);
}
