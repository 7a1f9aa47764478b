// SPDX-License-Identifier: MIT
#include "batch/cell_words.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/text/codepage437.h"
#include "toolkit/text/utf8.h"

namespace {

// The true and false words of LibreOffice's locale data and of Gnumeric's
// translations, lowercase; boolean_words.inc says how it is made again.
constexpr std::string_view kBooleanWords[] = {
#include "batch/boolean_words.inc"
};

// What pandas (read_csv's default na_values) and R (read.csv's na.strings)
// read as missing, lowercase.
constexpr std::string_view kMissingWords[] = {
    "na",      "n/a",    "nan",      "-nan", "null", "none", "#n/a", "#na", "<na>",
    "1.#ind", "1.#qnan", "-1.#ind", "-1.#qnan", "#n/a n/a",
};

// A code page 437 letter's lowercase form where code page 437 has both
// (A and a, Ä and ä, É and é, ...); every other byte stays.
std::array<uint8_t, 256> MakeLowerCase() {
  std::array<uint8_t, 256> lower{};
  for (unsigned b = 0; b < 256; ++b) {
    lower[b] = static_cast<uint8_t>(b);
    const char32_t ch = tk::Cp437ToUnicode(static_cast<uint8_t>(b));
    const bool upper = (ch >= U'A' && ch <= U'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7);
    if (!upper) continue;
    if (const std::optional<uint8_t> small = tk::UnicodeToCp437(ch + 0x20)) lower[b] = *small;
  }
  return lower;
}

struct WordTables {
  std::array<uint8_t, 256> lower = MakeLowerCase();
  std::array<bool, 256> small{};  // the small letters that have a capital
  std::vector<std::string> booleans, values;  // code page 437 bytes, lowercase, sorted
  WordTables() {
    for (unsigned b = 0; b < 256; ++b)
      if (lower[b] != b) small[lower[b]] = true;
    for (const std::string_view word : kBooleanWords) booleans.push_back(Cp437(word));
    values = booleans;
    for (const std::string_view word : kMissingWords) values.push_back(Cp437(word));
    std::sort(booleans.begin(), booleans.end());
    std::sort(values.begin(), values.end());
  }
  static std::string Cp437(std::string_view utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size();) {
      const tk::Utf8Character next = tk::ReadUtf8(utf8.substr(i));
      i += next.length;
      bytes += static_cast<char>(tk::UnicodeToCp437(next.ch).value_or('?'));
    }
    return bytes;
  }
};

const WordTables& Tables() {
  static const WordTables tables;
  return tables;
}

// The longest word of either table; a longer name is none of them.
constexpr std::size_t kLongestWord = 13;

bool InTable(std::string_view name, const std::vector<std::string>& table, const WordTables& tables) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty() || name.size() > kLongestWord) return false;
  char folded[kLongestWord];
  for (std::size_t i = 0; i < name.size(); ++i)
    folded[i] = static_cast<char>(tables.lower[static_cast<uint8_t>(name[i])]);
  return std::binary_search(table.begin(), table.end(), std::string_view(folded, name.size()));
}

}  // namespace

bool IsBooleanWord(std::string_view name) { return InTable(name, Tables().booleans, Tables()); }

bool IsUpperCaseBooleanWord(std::string_view name) {
  const WordTables& tables = Tables();
  for (const char c : name)
    if (tables.small[static_cast<uint8_t>(c)]) return false;
  return InTable(name, tables.booleans, tables);
}

bool IsValueWord(std::string_view name) { return InTable(name, Tables().values, Tables()); }
