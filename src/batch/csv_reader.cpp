// SPDX-License-Identifier: MIT
#include "batch/csv_reader.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool LineEnd(char c) { return c == '\r' || c == '\n'; }

// The separator the first line uses: a semicolon when it has one and no
// comma outside quotes, otherwise a comma.
char FindSeparator(std::string_view text) {
  bool quoted = false, semicolon = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    else if (quoted) continue;
    else if (c == ',') return ',';
    else if (c == ';') semicolon = true;
    else if (LineEnd(c)) break;
  }
  return semicolon ? ';' : ',';
}

class Reader {
 public:
  Reader(std::span<char> text, CsvSink& sink)
      : text_(text.data()), size_(text.size()), separator_(FindSeparator({text.data(), text.size()})), sink_(sink) {}

  char separator() const { return separator_; }

  // Reads every row; returns the first fault, if any. A blank line is held
  // back until a row that is not blank follows it: blank lines at the end
  // are no rows.
  std::optional<CsvError> ReadAll() {
    while (at_ < size_) {
      const int64_t line = line_;
      std::string_view first;
      if (auto error = ReadField(1, first)) return Flushed(std::move(error));
      const bool row_ends = at_ >= size_ || text_[at_] != separator_;
      if (row_ends && first.empty()) {
        if (blank_lines_ == 0) first_blank_ = line;
        ++blank_lines_;
        EndLine();
        continue;
      }
      Flushed(std::nullopt);
      sink_.begin_row(line);
      sink_.field(first);
      for (int64_t column = 2; at_ < size_ && text_[at_] == separator_; ++column) {
        ++at_;
        std::string_view field;
        if (at_ == size_) {
          sink_.field(field);  // a last field, empty
          break;
        }
        if (auto error = ReadField(column, field)) return error;
        sink_.field(field);
      }
      sink_.end_row();
      EndLine();
    }
    return std::nullopt;
  }

 private:
  // The blank lines held back, given as rows now that something follows.
  std::optional<CsvError> Flushed(std::optional<CsvError> error) {
    for (int64_t k = 0; k < blank_lines_; ++k) {
      sink_.begin_row(first_blank_ + k);
      sink_.field({});
      sink_.end_row();
    }
    blank_lines_ = 0;
    return error;
  }

  // Reads one field up to the separator or line end after it.
  std::optional<CsvError> ReadField(int64_t column, std::string_view& field) {
    if (at_ < size_ && text_[at_] == '"') {
      const int64_t start_line = line_;
      ++at_;
      char* const start = text_ + at_;
      char* out = start;  // doubled quotes made single in place, behind the reading
      for (;;) {
        if (at_ >= size_)
          return CsvError{start_line, column, "a field in quotes that starts on this line has no closing quote"};
        const char c = text_[at_++];
        if (c == '"') {
          if (at_ < size_ && text_[at_] == '"') {
            *out++ = '"';
            ++at_;
            continue;
          }
          break;
        }
        if (c == '\n' || (c == '\r' && (at_ >= size_ || text_[at_] != '\n'))) ++line_;
        *out++ = c;
      }
      if (at_ < size_ && text_[at_] != separator_ && !LineEnd(text_[at_]))
        return CsvError{line_, column,
                        "text after the closing quote of a field (a quote inside a field is written twice)"};
      field = std::string_view(start, static_cast<std::size_t>(out - start));
    } else {
      const std::size_t start = at_;
      while (at_ < size_ && text_[at_] != separator_ && !LineEnd(text_[at_])) {
        if (text_[at_] == '"')
          return CsvError{line_, column,
                          "a quote inside a field that does not start with one (such a field is put in "
                          "quotes, and its quotes are written twice)"};
        ++at_;
      }
      field = std::string_view(text_ + start, at_ - start);
    }
    return std::nullopt;
  }

  // Passes over CR LF, LF or CR.
  void EndLine() {
    if (at_ >= size_) return;
    if (text_[at_] == '\r' && at_ + 1 < size_ && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    ++line_;
  }

  char* text_;
  std::size_t size_;
  char separator_;
  std::size_t at_ = 0;
  int64_t line_ = 1;
  int64_t blank_lines_ = 0, first_blank_ = 0;
  CsvSink& sink_;
};

}  // namespace

std::optional<CsvError> ReadCsvRows(std::span<char> text, CsvSink& sink, char* separator) {
  if (std::string_view(text.data(), text.size()).starts_with(kByteOrderMark)) text = text.subspan(kByteOrderMark.size());
  Reader reader(text, sink);
  if (separator != nullptr) *separator = reader.separator();
  return reader.ReadAll();
}

// Keeps every whole row; the fields of a row the fault cut off are dropped.
class TableSink final : public CsvSink {
 public:
  explicit TableSink(CsvTable& table) : table_(table) {}
  void begin_row(int64_t line) override { line_ = line; }
  void field(std::string_view text) override {
    table_.text_.append(text);
    table_.field_ends_.push_back(table_.text_.size());
  }
  void end_row() override {
    table_.lines_.push_back(line_);
    table_.row_ends_.push_back(table_.field_ends_.size());
  }
  void drop_unended_row() {
    table_.field_ends_.resize(table_.row_ends_.empty() ? 0 : table_.row_ends_.back());
    table_.text_.resize(table_.field_ends_.empty() ? 0 : table_.field_ends_.back());
  }

 private:
  CsvTable& table_;
  int64_t line_ = 0;
};

std::string_view CsvTable::field(std::size_t row, std::size_t column) const {
  const std::size_t k = row_start(row) + column;
  const std::size_t begin = k == 0 ? 0 : field_ends_[k - 1];
  return std::string_view(text_).substr(begin, field_ends_[k] - begin);
}

CsvTable ReadCsv(std::string_view text) {
  std::string copy(text);
  CsvTable table;
  TableSink sink(table);
  table.error_ = ReadCsvRows(copy, sink, &table.separator_);
  if (table.error_) sink.drop_unended_row();
  return table;
}
