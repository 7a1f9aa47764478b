// SPDX-License-Identifier: MIT
// The limit for the CSV benchmark: the least a program can do to write a
// pool's list and to bring an edited one back.
//
//   csv_limit list LEAGUE PLAYERS
//     reads both files whole and writes the rookies' CSV, the same bytes as
//     quillmoor --list rookies, to standard output in pieces of 64 KiB.
//   csv_limit import CSV LEAGUE PLAYERS
//     reads the three files whole, takes each line's fields at their commas
//     (no quotes: the benchmark's names have none), builds each record from
//     its old bytes and the values, writes it in place with one positioned
//     write, and flushes once.
//
// Its tables (glyphs, positions, the checksum) are made before the work starts.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/player_file.h"
#include "data/position_table.h"
#include "toolkit/text/codepage437.h"
#include "toolkit/text/utf8.h"

namespace {

std::string ReadWhole(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(path);
    std::exit(1);
  }
  std::string bytes;
  char buffer[1 << 16];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return bytes;
}

constexpr size_t kChunk = 64 * 1024;

bool WriteOut(const std::string& out) { return ::write(1, out.data(), out.size()) == static_cast<ssize_t>(out.size()); }

struct Tables {
  std::array<std::array<char, 4>, 256> glyph{};
  std::array<uint8_t, 256> glyph_length{};
  std::array<uint32_t, 256> crc{};
  std::vector<uint8_t> position = std::vector<uint8_t>(65536, 0);  // by code: 1 + its entry, 0 for none
  Tables() {
    for (unsigned b = 0; b < 256; ++b) {
      std::string utf8;
      tk::AppendUtf8(utf8, tk::Cp437ToUnicode(static_cast<uint8_t>(b)));
      std::memcpy(glyph[b].data(), utf8.data(), utf8.size());
      glyph_length[b] = static_cast<uint8_t>(utf8.size());
    }
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      crc[n] = c;
    }
    for (size_t k = kPositionTable.size(); k-- > 0;)
      position[static_cast<uint16_t>(kPositionTable[k].code)] = static_cast<uint8_t>(k + 1);
  }
};

void Number(std::string& out, int value) {
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

void Name(std::string& out, const Tables& t, const uint8_t* field) {
  size_t n = 0;
  while (n < 13 && field[n] != 0) ++n;
  const bool mark = n > 0 && std::strchr("=+-@\t\r'", field[0]) != nullptr;
  bool quote = n > 0 && ((!mark && field[0] == ' ') || field[n - 1] == ' ');
  for (size_t i = 0; i < n && !quote; ++i) quote = std::strchr(",;\"", field[i]) != nullptr && field[i] != 0;
  if (quote) out += '"';
  if (mark) out += '\'';
  for (size_t i = 0; i < n; ++i) {
    if (field[i] == '"') out += '"';
    out.append(t.glyph[field[i]].data(), t.glyph_length[field[i]]);
  }
  if (quote) out += '"';
}

int List(const char* league, const char* players) {
  const Tables t;
  ReadWhole(league);
  const std::string file = ReadWhole(players);
  std::string out =
      "record,last name,first name,position,years,actual AC,actual AG,actual DI,actual EN,actual HA,actual IN,"
      "actual SP,actual ST,potential AC,potential AG,potential DI,potential EN,potential HA,potential IN,"
      "potential SP,potential ST,injured,checksum\r\n";
  out.reserve(kChunk + 512);
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  for (size_t r = 0; r < file.size() / kPlayerRecordLength; ++r) {
    const uint8_t* rec = bytes + r * kPlayerRecordLength;
    if (rec[kYearsOffset] != 0) continue;
    Number(out, static_cast<int>(r + 1));
    out += ',';
    Name(out, t, rec + kLastNameOffset);
    out += ',';
    Name(out, t, rec + kFirstNameOffset);
    out += ',';
    const auto code = static_cast<uint16_t>(rec[kPositionCodeOffset] | rec[kPositionCodeOffset + 1] << 8);
    if (t.position[code] == 0) Number(out, static_cast<int16_t>(code));
    else out += kPositionTable[t.position[code] - 1u].name;
    out += ',';
    Number(out, 0);
    for (int k = 0; k < 8; ++k) (out += ',', Number(out, rec[kActualRatingsOffset + k]));
    for (int k = 0; k < 8; ++k) (out += ',', Number(out, rec[kPotentialRatingsOffset + k]));
    out += rec[kInjuryOffset] != 0 || rec[kInjuryOffset + 1] != 0 ? ",yes," : ",no,";
    uint32_t c = 0xFFFFFFFFU;
    for (int i = 0; i < kPlayerRecordLength; ++i) c = t.crc[(c ^ rec[i]) & 0xFFU] ^ (c >> 8);
    c ^= 0xFFFFFFFFU;
    for (int shift = 28; shift >= 0; shift -= 4) out += "0123456789abcdef"[(c >> shift) & 0xFU];
    out += "\r\n";
    if (out.size() >= kChunk) {
      if (!WriteOut(out)) return 1;
      out.clear();
    }
  }
  return WriteOut(out) ? 0 : 1;
}

int FieldValue(std::string_view field) {
  int value = 0;
  std::from_chars(field.data(), field.data() + field.size(), value);
  return value;
}

int Import(const char* csv_path, const char* league, const char* players) {
  const std::string csv = ReadWhole(csv_path);
  ReadWhole(league);
  const int fd = ::open(players, O_RDWR | O_CLOEXEC);
  if (fd < 0) return 1;
  std::string file = ReadWhole(players);
  size_t at = csv.find('\n') + 1;  // past the header
  std::array<std::string_view, 23> fields;
  while (at < csv.size()) {
    const size_t end = csv.find('\n', at);
    std::string_view line(csv.data() + at, (end == std::string::npos ? csv.size() : end) - at);
    at = end == std::string::npos ? csv.size() : end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    for (size_t f = 0; f < fields.size(); ++f) {
      const size_t comma = line.find(',');
      fields[f] = line.substr(0, comma);
      line.remove_prefix(comma == std::string_view::npos ? line.size() : comma + 1);
    }
    const int record = FieldValue(fields[0]);
    PlayerRec rec;
    std::memcpy(rec.bytes.data(), file.data() + (record - 1) * kPlayerRecordLength, kPlayerRecordLength);
    EncodeName(fields[1], rec.LastName());
    EncodeName(fields[2], rec.FirstName());
    for (const PositionEntry& e : kPositionTable)
      if (e.name == fields[3]) rec.SetPositionCode(e.code);
    rec.SetYears(static_cast<uint8_t>(FieldValue(fields[4])));
    for (int k = 1; k <= 8; ++k) {
      rec.SetActualRating(k, static_cast<uint8_t>(FieldValue(fields[static_cast<size_t>(4 + k)])));
      rec.SetPotentialRating(k, static_cast<uint8_t>(FieldValue(fields[static_cast<size_t>(12 + k)])));
    }
    if (fields[21] == "no") rec.ClearInjury();
    if (::pwrite(fd, rec.bytes.data(), rec.bytes.size(), static_cast<off_t>(record - 1) * kPlayerRecordLength) !=
        kPlayerRecordLength)
      return 1;
  }
  const int flushed = ::fdatasync(fd);
  ::close(fd);
  return flushed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "list") return List(argv[2], argv[3]);
  if (argc == 5 && std::string_view(argv[1]) == "import") return Import(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "usage: csv_limit list LEAGUE PLAYERS | import CSV LEAGUE PLAYERS\n");
  return 2;
}
