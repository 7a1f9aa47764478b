// SPDX-License-Identifier: MIT
#include "batch/record_checksum.h"

#include "data/crc32.h"

namespace {

// Turns the CRC-32 of a record's bytes into an x and eight lowercase hex digits, and sorts a cell
// read back into checksum, number or other, which the import reports differently.
constexpr std::string_view kHexDigits = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<uint32_t> HexDigits(std::string_view text) {
  // Exactly eight digits fill the 32 bits, so the shifts below push none out.
  if (text.size() != 8) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    const int digit = HexValue(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

// Digits with the signs, points, commas, blanks, exponents and percent a
// spreadsheet writes for a number: 9.40E+14, 940034000000000, 6,037,300.
bool LooksLikeNumber(std::string_view text) {
  bool digit = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digit = true;
    else if (std::string_view("+-.,' %Ee").find(c) == std::string_view::npos) return false;
  }
  // Signs or blanks alone, or an empty text, are no number.
  return digit;
}

}  // namespace

uint32_t RecordChecksum(std::span<const uint8_t> bytes) { return Crc32(bytes); }

// Writes nine characters without a terminating zero and returns the end; out must have room for
// them.
char* WriteChecksum(char* out, uint32_t checksum) {
  *out++ = 'x';
  // Highest four bits first, leading zeros kept: 0x2A gives x0000002a.
  for (int shift = 28; shift >= 0; shift -= 4) *out++ = kHexDigits[(checksum >> shift) & 0xFU];
  return out;
}

void AppendChecksum(std::string& out, uint32_t checksum) {
  char text[kChecksumLength];
  out.append(text, WriteChecksum(text, checksum));
}

ChecksumCell ReadChecksumCell(std::string_view text) {
  const bool lettered = text.size() == kChecksumLength && (text.front() == 'x' || text.front() == 'X');
  // Hex is tried before the number test: 12345678 without its x is a checksum, while 9.40E+14,
  // also eight characters, fails at the point and is a Number.
  if (const std::optional<uint32_t> value = HexDigits(lettered ? text.substr(1) : text))
    return {ChecksumCell::Kind::Checksum, *value};
  return {LooksLikeNumber(text) ? ChecksumCell::Kind::Number : ChecksumCell::Kind::Other, 0};
}
