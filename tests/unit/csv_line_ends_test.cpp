// SPDX-License-Identifier: MIT
// The CSV reader at the edges of lines: an empty last field at the very end
// of a text without a line end is still a field, and every row, after any
// run of blank lines, is reported at the line it stands on.
#include "batch/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> LastRow(const CsvTable& table) {
  std::vector<std::string> fields;
  const std::size_t row = table.rows() - 1;
  for (std::size_t f = 0; f < table.fields(row); ++f) fields.emplace_back(table.field(row, f));
  return fields;
}

TEST(CsvLineEnds, AnEmptyLastFieldAtTheEndOfTheTextIsKept) {
  const struct {
    const char* text;
    std::vector<std::string> last_row;
  } cases[] = {
      {"a,b\n1,", {"1", ""}},
      {"a,b,c\r\n1,2,", {"1", "2", ""}},
      {"a,b,c\r\n,,", {"", "", ""}},
      {"a;b\n1;", {"1", ""}},
      {"a,b\n\"1\",", {"1", ""}},
      {"a,b\n1,\"\"", {"1", ""}},
  };
  for (const auto& c : cases) {
    const CsvTable table = ReadCsv(c.text);
    ASSERT_FALSE(table.error()) << c.text;
    ASSERT_EQ(table.rows(), 2u) << c.text;
    EXPECT_EQ(LastRow(table), c.last_row) << c.text;
  }
}

// Every row is reported at the line that holds it: a row's first field is
// the text of its line, so a blank row stands on a blank line and the rows
// after the blank lines on theirs.
TEST(CsvLineEnds, RowsAfterBlankLinesAreAtTheirOwnLines) {
  for (const std::string line_end : {"\n", "\r\n", "\r"}) {
    const std::vector<std::string> lines{"a", "", "", "", "b", "", "c", "", "", "d"};
    std::string text;
    for (const std::string& line : lines) text += line + line_end;
    const CsvTable table = ReadCsv(text);
    ASSERT_FALSE(table.error());
    ASSERT_GE(table.rows(), 4u);
    int64_t previous = 0;
    for (std::size_t r = 0; r < table.rows(); ++r) {
      const int64_t line = table.line(r);
      EXPECT_GT(line, previous) << "row " << r;
      ASSERT_GE(line, 1);
      ASSERT_LE(line, static_cast<int64_t>(lines.size()));
      EXPECT_EQ(table.field(r, 0), lines[static_cast<std::size_t>(line - 1)]) << "row " << r << " at line " << line;
      previous = line;
    }
    EXPECT_EQ(table.line(table.rows() - 1), 10);
  }
}

}  // namespace
