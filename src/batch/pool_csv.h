// SPDX-License-Identifier: MIT
#pragma once
// A pool of players as CSV (RFC 4180) for spreadsheets: a header line, then
// one line per player in pool order, names converted from code page 437 to
// UTF-8, and last the checksum of the record's bytes as listed, which the
// import compares with the record to see whether it changed since.
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/files/file_services.h"

// Appends one field: as it is, or in double quotes (doubled inside) when it
// holds a comma, a semicolon, a quote, a line break or blanks at either end.
void AppendCsvField(std::string& out, std::string_view text);

// Whether a spreadsheet might not keep the name as text: a name that begins
// (after blanks) as a formula does, or with the quote a spreadsheet takes
// for the mark of text; one that holds a digit (every number, date, time,
// fraction, percentage or amount of money does, in any locale's form); and
// a word an office suite reads as a boolean in any locale or pandas or R as
// a missing value (Wahr, Vrai, NA, null), in any case. Such a name is listed
// after one quote, the mark of text, which the import takes off again.
bool NeedsTextMark(std::string_view name);

// The header and the record of every player of the pool, read from the
// open player file. Lines end in CR LF.
void WritePoolCsv(tk::FileServices& files, std::span<const int16_t> pool, std::ostream& out);
