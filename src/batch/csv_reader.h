// SPDX-License-Identifier: MIT
#pragma once
// Text in the CSV form spreadsheets write (RFC 4180) read into rows of
// fields: a byte-order mark at the start is passed over; lines end in CR LF,
// LF or CR; fields are separated by commas, or by semicolons when the first
// line has semicolons and no commas outside quotes (as spreadsheets write in
// many locales); a field in double quotes may hold separators, line breaks
// and doubled quotes. Blank lines at the end (or lines of one empty field in
// quotes) are not rows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CsvError {
  int64_t line = 0;    // 1-based
  int64_t column = 0;  // 1-based: the field of the row it is in
  std::string message;
};

// What the rows are given to, one field at a time, as they are read.
class CsvSink {
 public:
  virtual ~CsvSink() = default;
  virtual void begin_row(int64_t line) = 0;  // the line the row starts on, 1-based
  virtual void field(std::string_view text) = 0;
  // The row is whole; a row that gets no end_row holds the fault returned.
  virtual void end_row() = 0;
};

// Reads text row by row into sink: every field a view into text itself,
// quotes taken off and doubled quotes made single in place (so text is
// changed). Memory beyond text: none that grows with it. The separator found
// goes to *separator before the first row is given. Returns the first
// fault; no row after it is read.
std::optional<CsvError> ReadCsvRows(std::span<char> text, CsvSink& sink, char* separator = nullptr);

// The whole text read into a table, for code that wants every row at once.
class CsvTable {
 public:
  std::size_t rows() const { return lines_.size(); }
  std::size_t fields(std::size_t row) const { return row_ends_[row] - row_start(row); }
  // The text of a field, quotes taken off and doubled quotes made single.
  std::string_view field(std::size_t row, std::size_t column) const;
  // The line a row starts on, 1-based.
  int64_t line(std::size_t row) const { return lines_[row]; }
  char separator() const { return separator_; }
  // The first fault in the text; the rows before it are read, no row after.
  const std::optional<CsvError>& error() const { return error_; }

 private:
  friend CsvTable ReadCsv(std::string_view text);
  friend class TableSink;
  std::size_t row_start(std::size_t row) const { return row == 0 ? 0 : row_ends_[row - 1]; }

  std::string text_;                    // every field's text, one after the other
  std::vector<std::size_t> field_ends_;  // where each field ends in text_
  std::vector<std::size_t> row_ends_;    // one past each row's last field in field_ends_
  std::vector<int64_t> lines_;
  char separator_ = ',';
  std::optional<CsvError> error_;
};

CsvTable ReadCsv(std::string_view text);
