// SPDX-License-Identifier: MIT
#pragma once
// The checksum a pool's CSV carries for each record: CRC-32 (the one of zip
// and PNG) of the record's bytes as they were listed, written as an x and
// eight small hex digits. The import compares it with the record's bytes
// now, to see whether another program changed the record since the list was
// made.
//
// The leading letter keeps the checksum text in every spreadsheet: without
// it, 940034e9 is read as the number 9.4E+14 and 06037300 as 6037300. No
// spreadsheet reads a cell beginning with x as a number, a date, a time, a
// boolean, a fraction, a currency amount or a formula, in any locale.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

uint32_t RecordChecksum(std::span<const uint8_t> bytes);

// The checksum's text is this long: x and eight hex digits.
inline constexpr std::size_t kChecksumLength = 9;

// The x and the eight hex digits in small letters, written at out (which
// has room for kChecksumLength characters); returns the end.
char* WriteChecksum(char* out, uint32_t checksum);
void AppendChecksum(std::string& out, uint32_t checksum);

// What a checksum cell holds.
struct ChecksumCell {
  enum class Kind {
    Checksum,  // the list's form (x or X and eight hex digits, either case) or eight hex digits
    Number,    // a number, such as a spreadsheet makes of eight hex digits (9.40E+14, 6037300)
    Other,
  };
  Kind kind = Kind::Other;
  uint32_t value = 0;  // for Checksum
};
ChecksumCell ReadChecksumCell(std::string_view text);
