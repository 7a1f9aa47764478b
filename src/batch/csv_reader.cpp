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
  Reader(std::string_view text, std::string& out, std::vector<std::size_t>& field_ends,
         std::vector<std::size_t>& row_ends, std::vector<int64_t>& lines)
      : text_(text), separator_(FindSeparator(text)), out_(out), field_ends_(field_ends), row_ends_(row_ends),
        lines_(lines) {}

  char separator() const { return separator_; }

  // Reads every row; returns the first fault, if any.
  std::optional<CsvError> ReadAll() {
    std::size_t kept_rows = 0, kept_fields = 0;  // up to the last row that is not a blank line
    while (at_ < text_.size()) {
      lines_.push_back(line_);
      const std::size_t first_field = field_ends_.size();
      for (;;) {
        if (auto error = ReadField()) return error;
        if (at_ < text_.size() && text_[at_] == separator_) {
          ++at_;
          if (at_ == text_.size()) field_ends_.push_back(out_.size());  // a last field, empty
          else continue;
        }
        break;
      }
      row_ends_.push_back(field_ends_.size());
      EndLine();
      // A row of one empty field, in quotes or not, is a blank line.
      const bool blank = field_ends_.size() == first_field + 1 &&
                         field_ends_.back() == (first_field == 0 ? 0 : field_ends_[first_field - 1]);
      if (!blank) {
        kept_rows = lines_.size();
        kept_fields = field_ends_.size();
      }
    }
    lines_.resize(kept_rows);
    row_ends_.resize(kept_rows);
    field_ends_.resize(kept_fields);
    out_.resize(kept_fields == 0 ? 0 : field_ends_.back());
    return std::nullopt;
  }

 private:
  // Reads one field up to the separator or line end after it.
  std::optional<CsvError> ReadField() {
    if (at_ < text_.size() && text_[at_] == '"') {
      const int64_t start_line = line_;
      ++at_;
      for (;;) {
        if (at_ >= text_.size())
          return CsvError{start_line, "a field in quotes that starts on this line has no closing quote"};
        const char c = text_[at_++];
        if (c == '"') {
          if (at_ < text_.size() && text_[at_] == '"') {
            out_ += '"';
            ++at_;
            continue;
          }
          break;
        }
        if (c == '\n' || (c == '\r' && (at_ >= text_.size() || text_[at_] != '\n'))) ++line_;
        out_ += c;
      }
      if (at_ < text_.size() && text_[at_] != separator_ && !LineEnd(text_[at_]))
        return CsvError{line_, "text after the closing quote of a field (a quote inside a field is written twice)"};
    } else {
      const std::size_t start = at_;
      while (at_ < text_.size() && text_[at_] != separator_ && !LineEnd(text_[at_])) {
        if (text_[at_] == '"')
          return CsvError{line_, "a quote inside a field that does not start with one (such a field is put in "
                                 "quotes, and its quotes are written twice)"};
        ++at_;
      }
      out_.append(text_.substr(start, at_ - start));
    }
    field_ends_.push_back(out_.size());
    return std::nullopt;
  }

  // Passes over CR LF, LF or CR.
  void EndLine() {
    if (at_ >= text_.size()) return;
    if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    ++line_;
  }

  std::string_view text_;
  char separator_;
  std::size_t at_ = 0;
  int64_t line_ = 1;
  std::string& out_;
  std::vector<std::size_t>& field_ends_;
  std::vector<std::size_t>& row_ends_;
  std::vector<int64_t>& lines_;
};

}  // namespace

std::string_view CsvTable::field(std::size_t row, std::size_t column) const {
  const std::size_t k = row_start(row) + column;
  const std::size_t begin = k == 0 ? 0 : field_ends_[k - 1];
  return std::string_view(text_).substr(begin, field_ends_[k] - begin);
}

CsvTable ReadCsv(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  CsvTable table;
  Reader reader(text, table.text_, table.field_ends_, table.row_ends_, table.lines_);
  table.separator_ = reader.separator();
  table.error_ = reader.ReadAll();
  if (table.error_) {
    // The row the fault is in is not read.
    const std::size_t whole = table.row_ends_.size();
    table.lines_.resize(whole);
    table.field_ends_.resize(whole == 0 ? 0 : table.row_ends_.back());
  }
  return table;
}
