#pragma once
// A pool of players as CSV (RFC 4180) for spreadsheets: a header line, then
// one line per player in pool order, names converted from code page 437 to
// UTF-8.
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/files/file_services.h"

// The header line's fields.
std::string PoolCsvHeader();

// One field: as it is, or in double quotes (doubled inside) when it holds a
// comma, a quote, a line break or blanks at either end.
std::string CsvField(std::string_view text);

// The header and the record of every player of the pool, read from the
// open player file. Lines end in CR LF.
void WritePoolCsv(tk::FileServices& files, std::span<const int16_t> pool, std::ostream& out);
