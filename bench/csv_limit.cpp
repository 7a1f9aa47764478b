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
// Its tables (glyphs, numbers, positions) are made before the work starts;
// the checksum is zlib's crc32.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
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

bool WriteOut(const char* from, const char* to) {
  return ::write(1, from, static_cast<size_t>(to - from)) == to - from;
}

struct Tables {
  std::array<std::array<char, 4>, 256> glyph{};
  std::array<uint8_t, 256> glyph_length{};
  std::array<std::array<char, 4>, 256> number{};  // each byte's value in digits
  std::array<uint8_t, 256> number_length{};
  std::array<bool, 256> quoted{};  // the bytes that put a name in quotes
  std::vector<uint8_t> position = std::vector<uint8_t>(65536, 0);  // by code: 1 + its entry, 0 for none
  Tables() {
    for (unsigned b = 0; b < 256; ++b) {
      std::string utf8;
      tk::AppendUtf8(utf8, tk::Cp437ToUnicode(static_cast<uint8_t>(b)));
      std::memcpy(glyph[b].data(), utf8.data(), utf8.size());
      glyph_length[b] = static_cast<uint8_t>(utf8.size());
      number_length[b] = static_cast<uint8_t>(std::snprintf(number[b].data(), 4, "%u", b));
    }
    quoted[','] = quoted[';'] = quoted['"'] = true;
    for (size_t k = kPositionTable.size(); k-- > 0;)
      position[static_cast<uint16_t>(kPositionTable[k].code)] = static_cast<uint8_t>(k + 1);
  }
};

char* Number(char* out, int value) { return std::to_chars(out, out + 12, value).ptr; }

char* Byte(char* out, const Tables& t, uint8_t value) {
  std::memcpy(out, t.number[value].data(), 4);
  return out + t.number_length[value];
}

// The list's mark of text: a formula's first character, a leading quote, a
// digit anywhere, TRUE or FALSE.
bool Marked(const uint8_t* name, size_t n) {
  if (n == 0) return false;
  if (std::strchr("=+-@\t\r'", name[0]) != nullptr) return true;
  size_t from = 0, to = n;
  while (from < to && name[from] == ' ') ++from;
  while (to > from && name[to - 1] == ' ') --to;
  if (from < to && std::strchr("=+-@'", name[from]) != nullptr) return true;
  for (size_t i = from; i < to; ++i)
    if (name[i] >= '0' && name[i] <= '9') return true;
  const auto is = [&](const char* word) {
    return to - from == std::strlen(word) &&
           strncasecmp(reinterpret_cast<const char*>(name + from), word, to - from) == 0;
  };
  return is("TRUE") || is("FALSE");
}

char* Name(char* out, const Tables& t, const uint8_t* field) {
  size_t n = 0;
  while (n < 13 && field[n] != 0) ++n;
  const bool mark = Marked(field, n);
  bool quote = n > 0 && ((!mark && field[0] == ' ') || field[n - 1] == ' ');
  for (size_t i = 0; i < n && !quote; ++i) quote = t.quoted[field[i]];
  if (quote) *out++ = '"';
  if (mark) *out++ = '\'';
  for (size_t i = 0; i < n; ++i) {
    if (field[i] == '"') *out++ = '"';
    std::memcpy(out, t.glyph[field[i]].data(), 4);
    out += t.glyph_length[field[i]];
  }
  if (quote) *out++ = '"';
  return out;
}

int List(const char* league, const char* players) {
  const Tables t;
  ReadWhole(league);
  const std::string file = ReadWhole(players);
  static constexpr char kHeader[] =
      "record,last name,first name,position,years,actual AC,actual AG,actual DI,actual EN,actual HA,actual IN,"
      "actual SP,actual ST,potential AC,potential AG,potential DI,potential EN,potential HA,potential IN,"
      "potential SP,potential ST,injured,checksum\r\n";
  std::vector<char> buffer(kChunk + 512);
  char* const start = buffer.data();
  char* out = std::copy(kHeader, kHeader + sizeof kHeader - 1, start);
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  for (size_t r = 0; r < file.size() / kPlayerRecordLength; ++r) {
    const uint8_t* rec = bytes + r * kPlayerRecordLength;
    if (rec[kYearsOffset] != 0) continue;
    out = Number(out, static_cast<int>(r + 1));
    *out++ = ',';
    out = Name(out, t, rec + kLastNameOffset);
    *out++ = ',';
    out = Name(out, t, rec + kFirstNameOffset);
    *out++ = ',';
    const auto code = static_cast<uint16_t>(rec[kPositionCodeOffset] | rec[kPositionCodeOffset + 1] << 8);
    if (t.position[code] == 0) {
      out = Number(out, static_cast<int16_t>(code));
    } else {
      const std::string_view name = kPositionTable[t.position[code] - 1u].name;
      out = std::copy(name.begin(), name.end(), out);
    }
    *out++ = ',';
    *out++ = '0';
    for (int k = 0; k < 8; ++k) (*out++ = ',', out = Byte(out, t, rec[kActualRatingsOffset + k]));
    for (int k = 0; k < 8; ++k) (*out++ = ',', out = Byte(out, t, rec[kPotentialRatingsOffset + k]));
    const std::string_view injury = rec[kInjuryOffset] != 0 || rec[kInjuryOffset + 1] != 0 ? ",yes,x" : ",no,x";
    out = std::copy(injury.begin(), injury.end(), out);
    const auto c = static_cast<uint32_t>(::crc32(0L, rec, kPlayerRecordLength));
    for (int shift = 28; shift >= 0; shift -= 4) *out++ = "0123456789abcdef"[(c >> shift) & 0xFU];
    *out++ = '\r';
    *out++ = '\n';
    if (static_cast<size_t>(out - start) >= kChunk) {
      if (!WriteOut(start, out)) return 1;
      out = start;
    }
  }
  return WriteOut(start, out) ? 0 : 1;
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
