// SPDX-License-Identifier: MIT
// The words data tools read as values: every word of the boolean table is
// found in code page 437, in any case its letters have there; the
// missing-value words too; words that only hold one are not.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "batch/cell_words.h"
#include "batch/import_values.h"
#include "toolkit/text/codepage437.h"
#include "toolkit/text/utf8.h"

namespace {

constexpr std::string_view kTable[] = {
#include "batch/boolean_words.inc"
};

// The code page 437 bytes of UTF-8 text; false when a character has none.
bool Cp437(std::string_view utf8, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    const tk::Utf8Character next = tk::ReadUtf8(utf8.substr(i));
    const std::optional<uint8_t> byte = tk::UnicodeToCp437(next.ch);
    if (next.kind != tk::Utf8Character::Kind::Valid || !byte) return false;
    bytes += static_cast<char>(*byte);
    i += next.length;
  }
  return true;
}

// The word with each letter in upper case where code page 437 has that.
std::string UpperCase(std::string_view utf8) {
  std::string upper;
  for (std::size_t i = 0; i < utf8.size();) {
    const tk::Utf8Character next = tk::ReadUtf8(utf8.substr(i));
    char32_t ch = next.ch;
    const char32_t big = (ch >= U'a' && ch <= U'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) ? ch - 0x20 : ch;
    if (tk::UnicodeToCp437(big)) ch = big;
    tk::AppendUtf8(upper, ch);
    i += next.length;
  }
  return upper;
}

TEST(CellWords, EveryBooleanWordIsFoundInEachCase) {
  ASSERT_GT(std::size(kTable), 100U) << "the table made from the office suites' locales";
  std::string bytes;
  for (const std::string_view word : kTable) {
    ASSERT_TRUE(Cp437(word, bytes)) << word << ": not spelt in code page 437";
    EXPECT_LE(bytes.size(), 13U) << word;
    EXPECT_TRUE(IsBooleanWord(bytes)) << word;
    EXPECT_TRUE(IsValueWord(bytes)) << word;
    ASSERT_TRUE(Cp437(UpperCase(word), bytes)) << word;
    EXPECT_TRUE(IsBooleanWord(bytes)) << UpperCase(word);
    // Spreadsheets write a boolean in upper case: that form alone is one
    // a spreadsheet made.
    EXPECT_TRUE(RetypedForm(bytes)) << UpperCase(word);
    if (UpperCase(word) != word) {
      ASSERT_TRUE(Cp437(word, bytes));
      EXPECT_FALSE(RetypedForm(bytes)) << word;
    }
    EXPECT_TRUE(IsBooleanWord(" " + bytes + "  ")) << word << " between blanks";
    EXPECT_FALSE(IsBooleanWord(bytes + "s")) << word << "s";
  }
}

TEST(CellWords, TheLocalesWordsAndTheMissingWordsAreThere) {
  for (const char* word : {"TRUE", "false", "Wahr", "FALSCH", "vrai", "Faux", "VERDADERO", "falso", "Vero", "waar",
                           "onwaar", "sant", "falsk", "tosi", "EP\x8eTOSI", "igaz", "hamis", "prawda"})
    EXPECT_TRUE(IsBooleanWord(word)) << word;
  for (const char* word : {"NA", "na", "N/A", "n/a", "NaN", "nan", "-nan", "NULL", "null", "None", "#N/A", "#NA",
                           "<NA>", "-NaN", "1.#IND", "1.#QNAN", "-1.#IND", "-1.#QNAN", "#N/A N/A"}) {
    EXPECT_TRUE(IsValueWord(word)) << word;
    EXPECT_FALSE(IsBooleanWord(word)) << word;
  }
  for (const char* word : {"", " ", "Smith", "Wahrheit", "Nana", "Nulls", "TRUEs", "N/", "#N/A N/A N/A"})
    EXPECT_FALSE(IsValueWord(word)) << word;
}

}  // namespace
