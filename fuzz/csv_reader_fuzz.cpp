// SPDX-License-Identifier: MIT
// The CSV reader on any bytes: it never fails but by reporting a fault; a
// table it reads whole, written out again field by field as the list writes
// fields (after a byte-order mark, with commas and CR LF), reads back to the
// same rows of the same fields, and with no fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "batch/csv_reader.h"
#include "batch/pool_csv.h"
#include "require.h"

namespace {

using fuzz::Require;

std::string Rewritten(const CsvTable& table) {
  std::string text = "\xEF\xBB\xBF";
  for (std::size_t r = 0; r < table.rows(); ++r) {
    for (std::size_t f = 0; f < table.fields(r); ++f) {
      if (f > 0) text += ',';
      AppendCsvField(text, table.field(r, f));
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CsvTable table = ReadCsv(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::size_t r = 0; r < table.rows(); ++r) {
    Require(table.fields(r) >= 1, "every row has a field");
    Require(r == 0 || table.line(r) > table.line(r - 1), "rows start on lines further down");
  }
  if (table.error()) {
    Require(table.error()->line >= 1 && !table.error()->message.empty(), "a fault names its line and what it is");
    return 0;
  }
  const CsvTable again = ReadCsv(Rewritten(table));
  Require(!again.error(), "the table written out again reads without a fault");
  Require(again.rows() == table.rows(), "the table written out again has as many rows");
  for (std::size_t r = 0; r < table.rows(); ++r) {
    Require(again.fields(r) == table.fields(r), "each row written out again has as many fields");
    for (std::size_t f = 0; f < table.fields(r); ++f)
      Require(again.field(r, f) == table.field(r, f), "each field written out again reads back the same");
  }
  return 0;
}
