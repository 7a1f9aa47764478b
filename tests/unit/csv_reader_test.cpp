// SPDX-License-Identifier: MIT
// The CSV reader: the forms spreadsheets save (a byte-order mark, CR LF, LF
// or CR, commas or semicolons, quoted fields across lines) read to the same
// rows; a fault is reported at the line it is on, and no row after it is
// read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/csv_reader.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Checks the CSV reader through both its entry points: ReadCsv, which returns a table, and
// ReadCsvRows, which hands rows to a sink one by one. The table tests run lists of named texts and
// compare rows, starting lines, separator or fault with what each case expects, using RowsOf to
// copy the table into plain vectors. The sink test checks that fields point into the caller's text
// and that a fault carries the number of its field.
Rows RowsOf(const CsvTable& table) {
  Rows rows;
  for (std::size_t r = 0; r < table.rows(); ++r) {
    rows.emplace_back();
    for (std::size_t f = 0; f < table.fields(r); ++f) rows.back().emplace_back(table.field(r, f));
  }
  return rows;
}

// Here lines holds the line each row starts on, counted from 1, so it is as long as rows. A case
// that names no separator expects the comma.
struct ReadCase {
  std::string name;
  std::string text;
  Rows rows;
  std::vector<int64_t> lines;
  char separator = ',';
};

TEST(CsvReader, ReadsEachFormToItsRows) {
  const std::vector<ReadCase> cases{
      {"CR LF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"LF, no end at the end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"CR alone", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"byte-order mark", "\xEF\xBB\xBF" "a,b\r\n", {{"a", "b"}}, {1}},
      {"semicolons", "a;b\r\n1,5;\"x;y\"\r\n", {{"a", "b"}, {"1,5", "x;y"}}, {1, 2}, ';'},
      {"a comma in the header decides", "a;b,c\r\n", {{"a;b", "c"}}, {1}},
      {"a semicolon in quotes decides nothing", "\"a;b\"\r\n", {{"a;b"}}, {1}},
      {"quotes doubled, separators and lines inside", "\"a\"\"b\",\"c,\r\nd\"\r\ne,\r\n",
       {{"a\"b", "c,\r\nd"}, {"e", ""}}, {1, 3}},
      {"blanks kept", " a , b \r\n", {{" a ", " b "}}, {1}},
      {"empty fields", ",,\r\n\"\"\r\n,\r\n", {{"", "", ""}, {""}, {"", ""}}, {1, 2, 3}},
      {"blank lines at the end are no rows", "a\r\n\r\n\n\"\"\r\n", {{"a"}}, {1}},
      {"a blank line inside is a row", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}, {1, 2, 3}},
      {"nothing", "", {}, {}},
  };
  for (const ReadCase& c : cases) {
    const CsvTable table = ReadCsv(c.text);
    // The message after << is evaluated only when the check fails, so error() is dereferenced only
    // when there is one.
    EXPECT_FALSE(table.error()) << c.name << ": " << table.error()->message;
    EXPECT_EQ(RowsOf(table), c.rows) << c.name;
    std::vector<int64_t> lines;
    for (std::size_t r = 0; r < table.rows(); ++r) lines.push_back(table.line(r));
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(table.separator(), c.separator) << c.name;
  }
}

struct FaultCase {
  std::string name;
  std::string text;
  int64_t line;
  std::string message_start;
  Rows rows;  // read before the fault
};

TEST(CsvReader, AFaultIsReportedAtItsLineAndEndsTheRows) {
  const std::vector<FaultCase> cases{
      {"quotes never closed", "a\r\n\"b\r\nc\r\n", 2, "a field in quotes that starts on this line has no closing quote",
       {{"a"}}},
      {"text after a closing quote", "a\r\nb,\"c\"d\r\ne\r\n", 2, "text after the closing quote", {{"a"}}},
      {"a quote inside a field", "a\r\n\"x\r\ny\",b\"c\r\n", 3, "a quote inside a field that does not start with one",
       {{"a"}}},
  };
  for (const FaultCase& c : cases) {
    const CsvTable table = ReadCsv(c.text);
    // Stops the test here, since the checks below dereference the error.
    ASSERT_TRUE(table.error()) << c.name;
    EXPECT_EQ(table.error()->line, c.line) << c.name;
    EXPECT_EQ(table.error()->message.substr(0, c.message_start.size()), c.message_start) << c.name;
    EXPECT_EQ(RowsOf(table), c.rows) << c.name;
  }
}

// The rows one by one, each field a view into the text itself, doubled
// quotes undone in place; a fault names the field it is in.
TEST(CsvReader, RowsAreViewsIntoTheTextAndAFaultNamesItsField) {
  // Keeps views, not copies, so the text handed to the reader must outlive the collected fields.
  struct Collect final : CsvSink {
    std::vector<std::string_view> fields;
    std::vector<int64_t> lines;
    int ended = 0;
    void begin_row(int64_t line) override { lines.push_back(line); }
    void field(std::string_view text) override { fields.push_back(text); }
    void end_row() override { ++ended; }
  };
  std::string text = "a,\"b\"\"c\"\r\n\r\n\"x\ny\",z\r\n\r\n";
  Collect rows;
  EXPECT_FALSE(ReadCsvRows(text, rows));
  ASSERT_EQ(rows.fields.size(), 5u);
  EXPECT_EQ(rows.fields[1], "b\"c");
  EXPECT_EQ(rows.fields[2], "");  // the blank line inside is a row
  EXPECT_EQ(rows.fields[3], "x\ny");
  for (const std::string_view field : rows.fields) {
    if (!field.empty()) {
      EXPECT_TRUE(field.data() >= text.data() && field.data() + field.size() <= text.data() + text.size());
    }
  }
  EXPECT_EQ(rows.lines, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(rows.ended, 3);

  // Fields count from 1 within their own row: in the last text the fault is in field 4 of the
  // second row, whatever came before it.
  const std::vector<std::pair<std::string, int64_t>> faults{
      {"a,b,\"c\r\n", 3}, {"a,b\"c\r\n", 2}, {"\"a\"b,c\r\n", 1}, {"x\r\na,b,c,\"d\"e\r\n", 4}};
  for (const auto& [csv, column] : faults) {
    // The reader undoes quotes in place, so each text is copied out of the const list first.
    std::string bytes = csv;
    Collect sink;
    const std::optional<CsvError> error = ReadCsvRows(bytes, sink);
    ASSERT_TRUE(error) << csv;
    EXPECT_EQ(error->column, column) << csv;
  }
}

}  // namespace
