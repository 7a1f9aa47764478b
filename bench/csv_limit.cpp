// SPDX-License-Identifier: MIT
// The limit for the CSV benchmark: the least a program can do to write a
// pool's list and to bring an edited one back.
//
//   csv_limit list LEAGUE PLAYERS
//     reads both files whole and writes the rookies' CSV, the same bytes as
//     quillmoor --list rookies, to standard output in pieces of 64 KiB.
//   csv_limit import CSV LEAGUE PLAYERS
//     the same parsing, checking and writing as quillmoor --import, done as
//     plainly as it can be: reads the three files whole; finds the pools
//     (rookies, and players on no team's roster); reads the CSV's fields
//     (quotes and doubled quotes undone) and finds the columns by their
//     header names in any case; passes over empty rows; checks every row (a
//     record of a pool, named once, names that are UTF-8 of code page 437
//     characters and at most 13 long, not emptied nor retyped, positions,
//     years and ratings as the editor takes them, an injury only cleared;
//     the checksum, that of the record, only for a row that changes
//     something); then, under a lock
//     on the records, reads them afresh, writes the rollback journal (one
//     write and a flush, and the folder's flush), writes each record that
//     changes in ascending order with one positioned write (a look at the
//     file's length every 64), flushes once, looks at the file and reads
//     the records back, removes the journal and flushes the folder; and
//     prints the same report, the same bytes, in pieces of 64 KiB. Exits 1
//     at the first fault: it is a limit for a CSV without any.
//   csv_limit import-without-journal CSV LEAGUE PLAYERS
//     the same without the rollback journal, as the import was before it
//     had one: what the journal costs is the ratio of the two.
//
// Its tables (glyphs, numbers, code page 437, positions) are made before the
// work starts; the checksum is zlib's crc32.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/cell_words.h"
#include "batch/import_values.h"
#include "batch/pool_csv.h"
#include "data/league_file.h"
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
  // By character of the first plane: its code page 437 byte, -1 for none.
  std::vector<int16_t> cp437 = std::vector<int16_t>(65536, -1);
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
    for (unsigned b = 0; b < 256; ++b) {
      const char32_t c = tk::Cp437ToUnicode(static_cast<uint8_t>(b));
      if (c < 65536 && tk::UnicodeToCp437(c) == b) cp437[c] = static_cast<int16_t>(b);
    }
  }
};

char* Number(char* out, int value) { return std::to_chars(out, out + 12, value).ptr; }

char* Byte(char* out, const Tables& t, uint8_t value) {
  std::memcpy(out, t.number[value].data(), 4);
  return out + t.number_length[value];
}

// The list's mark of text: a formula's first character, a leading quote, a
// digit anywhere, a boolean or missing-value word (the program's own table).
bool Marked(const uint8_t* name, size_t n) {
  if (n == 0) return false;
  if (std::strchr("=+-@\t\r'", name[0]) != nullptr) return true;
  size_t from = 0, to = n;
  while (from < to && name[from] == ' ') ++from;
  while (to > from && name[to - 1] == ' ') --to;
  if (from < to && std::strchr("=+-@'", name[from]) != nullptr) return true;
  for (size_t i = from; i < to; ++i)
    if (name[i] >= '0' && name[i] <= '9') return true;
  return IsValueWord(std::string_view(reinterpret_cast<const char*>(name + from), to - from));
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

constexpr std::array<std::string_view, 23> kColumns{
    "record",       "last name",    "first name",   "position",     "years",        "actual AC",
    "actual AG",    "actual DI",    "actual EN",    "actual HA",    "actual IN",    "actual SP",
    "actual ST",    "potential AC", "potential AG", "potential DI", "potential EN", "potential HA",
    "potential IN", "potential SP", "potential ST", "injured",      "checksum"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A whole number of at most nine digits, blanks around it; -1 for none.
int64_t Whole(std::string_view text) {
  text = Trim(text);
  if (text.empty() || text.size() > 9) return -1;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Reads the fields of one row from csv at at (quotes undone in place);
// false at a fault.
bool ReadRow(std::string& csv, size_t& at, char separator, std::vector<std::string_view>& fields) {
  fields.clear();
  for (;;) {
    if (at < csv.size() && csv[at] == '"') {
      size_t out = ++at;
      const size_t start = out;
      for (;;) {
        if (at >= csv.size()) return false;
        const char c = csv[at++];
        if (c == '"') {
          if (at < csv.size() && csv[at] == '"') {
            csv[out++] = '"';
            ++at;
            continue;
          }
          break;
        }
        csv[out++] = c;
      }
      fields.emplace_back(csv.data() + start, out - start);
    } else {
      const size_t start = at;
      while (at < csv.size() && csv[at] != separator && csv[at] != '\r' && csv[at] != '\n') {
        if (csv[at] == '"') return false;
        ++at;
      }
      fields.emplace_back(csv.data() + start, at - start);
    }
    if (at < csv.size() && csv[at] == separator) {
      ++at;
      continue;
    }
    if (at < csv.size() && csv[at] == '\r') ++at;
    if (at < csv.size() && csv[at] == '\n') ++at;
    return true;
  }
}

struct Row {
  std::string text;  // the report's line for the record
  bool changed = false;
};

void Change(std::string& line, bool& any, std::string_view field, std::string_view before, std::string_view after) {
  ((line += any ? "; " : " ") += field) += ' ';
  ((line += before) += " -> ") += after;
  any = true;
}

void AppendGlyphs(std::string& out, const Tables& t, std::string_view bytes) {
  for (const char c : bytes) out.append(t.glyph[static_cast<uint8_t>(c)].data(), t.glyph_length[static_cast<uint8_t>(c)]);
}

// The code page 437 bytes of a name's UTF-8 text, trailing blanks off;
// false when it is not code page 437.
bool NameBytes(const Tables& t, std::string_view text, std::string& bytes) {
  bytes.clear();
  for (size_t i = 0; i < text.size();) {
    const tk::Utf8Character next = tk::ReadUtf8(text.substr(i));
    if (next.kind != tk::Utf8Character::Kind::Valid || next.ch >= 65536 || t.cp437[next.ch] < 0) return false;
    bytes += static_cast<char>(t.cp437[next.ch]);
    i += next.length;
  }
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  return true;
}

// A name as the import takes it: the record's own name changes nothing;
// the list's mark of text taken off where it stands before a name that
// needs one; at most 13 characters.
bool StoreName(const Tables& t, std::string_view field_name, std::string_view text, std::span<uint8_t, 13> field,
               std::string& line, bool& any, std::string& bytes) {
  if (!NameBytes(t, text, bytes)) return false;
  size_t n = 0;
  while (n < 13 && field[n] != 0) ++n;
  std::string_view before(reinterpret_cast<const char*>(field.data()), n);
  while (!before.empty() && before.back() == ' ') before.remove_suffix(1);
  if (before == bytes) return true;
  std::string_view name = bytes;
  const bool marked = name.starts_with('\'') && NeedsTextMark(name.substr(1));
  if (marked) name.remove_prefix(1);
  if (name.size() > 13) return false;
  if (before == name) return true;
  if (name.empty() || (!marked && RetypedForm(name))) return false;
  std::string old_shown = "\"", new_shown = "\"";
  AppendGlyphs(old_shown, t, std::string_view(reinterpret_cast<const char*>(field.data()), n));
  AppendGlyphs(new_shown, t, name);
  Change(line, any, field_name, old_shown + '"', new_shown + '"');
  EncodeName(name, field);
  return true;
}

bool StoreNumber(std::string_view field_name, std::string_view text, uint8_t& stored, std::string& line, bool& any) {
  const int64_t value = Whole(text);
  if (value < 0 || (value > 100 && value != stored)) return false;
  if (value == stored) return true;
  char before[4], after[12];
  Change(line, any, field_name, std::string_view(before, static_cast<size_t>(std::to_chars(before, before + 4, stored).ptr - before)),
         std::string_view(after, static_cast<size_t>(std::to_chars(after, after + 12, value).ptr - after)));
  stored = static_cast<uint8_t>(value);
  return true;
}

int Fail(const char* what) {
  std::fprintf(stderr, "csv_limit: %s\n", what);
  return 1;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

int SyncFolder(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int result = fd < 0 ? -1 : ::fsync(fd);
  if (fd >= 0) ::close(fd);
  return result;
}

int Import(const char* csv_path, const char* league_path, const char* players, bool journaled) {
  const Tables t;
  std::string csv = ReadWhole(csv_path);
  const std::string league = ReadWhole(league_path);
  const int fd = ::open(players, O_RDWR | O_CLOEXEC);
  if (fd < 0) return Fail("cannot open the player file");
  struct stat read_stat {};
  ::fstat(fd, &read_stat);
  const std::string file = ReadWhole(players);
  const size_t records = file.size() / kPlayerRecordLength;

  // The pools: rookies, and the players no roster names.
  std::vector<uint8_t> on_roster(records + 1, 0), in_pool(records + 1, 0), named(records + 1, 0);
  for (size_t at = league.find(kTeamTag); at != std::string::npos; at = league.find(kTeamTag, at + 1)) {
    if (at < static_cast<size_t>(kTeamTagOffset) || at - kTeamTagOffset + kTeamRecordLength > league.size()) continue;
    const auto* roster = reinterpret_cast<const uint8_t*>(league.data()) + at - kTeamTagOffset + kRosterOffset;
    for (int slot = 0; slot < kRosterSlots; ++slot) {
      const auto id = static_cast<int16_t>(roster[2 * slot] | roster[2 * slot + 1] << 8);
      const int16_t record = SlotRecordNumber(id);
      if (record >= 1 && static_cast<size_t>(record) <= records) on_roster[static_cast<size_t>(record)] = 1;
    }
  }
  for (size_t r = 1; r <= records; ++r)
    in_pool[r] = file[(r - 1) * kPlayerRecordLength + kYearsOffset] == 0 || on_roster[r] == 0 ? 1 : 0;

  if (csv.starts_with("\xEF\xBB\xBF")) csv.erase(0, 3);
  const size_t line_end = csv.find_first_of("\r\n");
  const std::string_view first_line(csv.data(), line_end == std::string::npos ? csv.size() : line_end);
  const char separator = first_line.find(',') == std::string_view::npos && first_line.find(';') != std::string_view::npos ? ';' : ',';
  size_t at = 0;
  std::vector<std::string_view> fields;
  fields.reserve(kColumns.size());
  if (!ReadRow(csv, at, separator, fields)) return Fail("no header");
  std::vector<int> column_of(fields.size(), -1);
  for (size_t f = 0; f < fields.size(); ++f)
    for (size_t c = 0; c < kColumns.size(); ++c)
      if (SameWithoutCase(Trim(fields[f]), kColumns[c])) column_of[f] = static_cast<int>(c);
  if (std::find(column_of.begin(), column_of.end(), 0) == column_of.end()) return Fail("no record column");
  const bool checksums = std::find(column_of.begin(), column_of.end(), 22) != column_of.end();

  struct Write {
    size_t record;
    PlayerRec before, after;
  };
  std::vector<Write> writes;
  writes.reserve(records);
  std::string report, bytes;
  report.reserve(kChunk + 512);
  std::vector<std::string> lines;
  lines.reserve(records);
  int64_t unchanged = 0, unchecked = 0, empty_rows = 0;
  while (at < csv.size()) {
    if (!ReadRow(csv, at, separator, fields)) return Fail("a fault in the CSV's form");
    if (std::all_of(fields.begin(), fields.end(), [](std::string_view f) { return f.empty(); })) {
      ++empty_rows;
      continue;
    }
    if (fields.size() != column_of.size()) return Fail("a row of another length");
    size_t record = 0;
    for (size_t f = 0; f < fields.size(); ++f)
      if (column_of[f] == 0) record = static_cast<size_t>(std::max<int64_t>(0, Whole(fields[f])));
    if (record < 1 || record > records || in_pool[record] == 0 || named[record] != 0) return Fail("a record refused");
    named[record] = 1;
    Write w;
    w.record = record;
    std::memcpy(w.before.bytes.data(), file.data() + (record - 1) * kPlayerRecordLength, kPlayerRecordLength);
    w.after = w.before;
    std::string line;
    bool any = false;
    std::string_view checksum;
    for (size_t f = 0; f < fields.size(); ++f) {
      const int c = column_of[f];
      const std::string_view value = fields[f];
      bool ok = true;
      if (c <= 0) continue;
      if (c == 1) ok = StoreName(t, kColumns[1], value, w.after.LastName(), line, any, bytes);
      else if (c == 2) ok = StoreName(t, kColumns[2], value, w.after.FirstName(), line, any, bytes);
      else if (c == 3) {
        const std::string_view name = Trim(value);
        const int16_t code = w.after.PositionCode();
        const PositionEntry* found = nullptr;
        for (const PositionEntry& e : kPositionTable)
          if (SameWithoutCase(e.name, name)) found = &e;
        if (found == nullptr) ok = t.position[static_cast<uint16_t>(code)] == 0 && (name.empty() || Whole(name) == code);
        else if (found->code != code) {
          const uint8_t entry = t.position[static_cast<uint16_t>(code)];
          Change(line, any, "position", entry == 0 ? std::to_string(code) : std::string(kPositionTable[entry - 1u].name),
                 found->name);
          w.after.SetPositionCode(found->code);
        }
      } else if (c == 4) ok = StoreNumber(kColumns[4], value, w.after.bytes[kYearsOffset], line, any);
      else if (c <= 12) ok = StoreNumber(kColumns[static_cast<size_t>(c)], value, w.after.bytes[static_cast<size_t>(kActualRatingsOffset + c - 5)], line, any);
      else if (c <= 20) ok = StoreNumber(kColumns[static_cast<size_t>(c)], value, w.after.bytes[static_cast<size_t>(kPotentialRatingsOffset + c - 13)], line, any);
      else if (c == 21) {
        const std::string_view v = Trim(value);
        if (SameWithoutCase(v, "no")) {
          if (w.after.Injured()) {
            w.after.ClearInjury();
            Change(line, any, "injured", "yes", "no");
          }
        } else ok = SameWithoutCase(v, "yes") && w.after.Injured();
      } else {
        checksum = value;
      }
      if (!ok) return Fail("a value refused");
    }
    if (w.after.bytes == w.before.bytes) {
      ++unchanged;
      continue;
    }
    // Only a row that changes something is held against its checksum.
    if (checksums) {
      const std::string_view v = Trim(checksum);
      if (v.empty()) {
        ++unchecked;
      } else {
        // The list's x and eight hex digits, or the eight digits alone.
        const std::string_view digits = v.size() == 9 && (v[0] == 'x' || v[0] == 'X') ? v.substr(1) : v;
        uint32_t listed = 0;
        if (digits.size() != 8 || std::from_chars(digits.data(), digits.data() + 8, listed, 16).ptr != digits.data() + 8 ||
            listed != static_cast<uint32_t>(::crc32(0L, w.before.bytes.data(), kPlayerRecordLength)))
          return Fail("a checksum refused");
      }
    }
    std::string head = "record " + std::to_string(record) + " ";
    AppendGlyphs(head, t, DecodeName(w.after.FirstName()));
    head += ' ';
    AppendGlyphs(head, t, DecodeName(w.after.LastName()));
    lines.push_back(head + ":" + line + "\n");
    writes.push_back(w);
  }

  // Under the lock: the records afresh, the journal, the writes, the checks.
  const size_t first = writes.empty() ? 1 : std::min_element(writes.begin(), writes.end(), [](auto& a, auto& b) { return a.record < b.record; })->record;
  const size_t last = writes.empty() ? 1 : std::max_element(writes.begin(), writes.end(), [](auto& a, auto& b) { return a.record < b.record; })->record;
  if (!writes.empty()) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>((first - 1) * kPlayerRecordLength);
    lock.l_len = static_cast<off_t>((last - first + 1) * kPlayerRecordLength);
    if (::fcntl(fd, F_SETLK, &lock) != 0) return Fail("locked");
    struct stat now_stat {}, path_stat {};
    if (::fstat(fd, &now_stat) != 0 || ::stat(players, &path_stat) != 0 || now_stat.st_size != read_stat.st_size)
      return Fail("changed");
    std::vector<uint8_t> now((last - first + 1) * kPlayerRecordLength);
    if (::pread(fd, now.data(), now.size(), static_cast<off_t>((first - 1) * kPlayerRecordLength)) != static_cast<ssize_t>(now.size()))
      return Fail("cannot read");
    for (const Write& w : writes)
      if (std::memcmp(w.before.bytes.data(), now.data() + (w.record - first) * kPlayerRecordLength, kPlayerRecordLength) != 0)
        return Fail("changed");
    std::sort(writes.begin(), writes.end(), [](const Write& a, const Write& b) { return a.record < b.record; });

    // The journal lies beside the player file's real path, and its header
    // names the file's device and inode, as the import's does.
    char real[PATH_MAX];
    if (journaled && ::realpath(players, real) == nullptr) return Fail("no real path");
    const std::string journal_path = std::string(journaled ? real : players) + "-journal";
    std::string journal = "QMJRNL02";
    if (journaled) {
      journal.reserve(64 + writes.size() * (2 + kPlayerRecordLength));
      journal.append(36, '\0');
      for (const Write& w : writes) {
        journal += static_cast<char>(w.record & 0xFF);
        journal += static_cast<char>(w.record >> 8);
        journal.append(reinterpret_cast<const char*>(w.before.bytes.data()), kPlayerRecordLength);
      }
      const auto crc = static_cast<uint32_t>(
          ::crc32(0L, reinterpret_cast<const Bytef*>(journal.data()), static_cast<uInt>(journal.size())));
      journal.append(reinterpret_cast<const char*>(&crc), 4);
    }
    const int jfd = journaled ? ::open(journal_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
    if (journaled && jfd < 0) return Fail("no journal");
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    struct stat held {}, named {};
    if (journaled && (::fcntl(jfd, F_SETLK, &whole) != 0 || ::fstat(jfd, &held) != 0 ||
                      ::lstat(journal_path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
                      ::pwrite(jfd, journal.data(), journal.size(), 0) != static_cast<ssize_t>(journal.size()) ||
                      ::fdatasync(jfd) != 0 || SyncFolder(journal_path) != 0))
      return Fail("journal not written");
    ::fstat(fd, &now_stat);
    ::stat(players, &path_stat);
    for (size_t k = 0; k < writes.size(); ++k) {
      const Write& w = writes[k];
      const off_t offset = static_cast<off_t>((w.record - 1) * kPlayerRecordLength);
      if ((k % 64 == 0 || offset + kPlayerRecordLength >= read_stat.st_size) &&
          (::fstat(fd, &now_stat) != 0 || now_stat.st_size < read_stat.st_size))
        return Fail("changed");
      if (::pwrite(fd, w.after.bytes.data(), kPlayerRecordLength, offset) != kPlayerRecordLength) return Fail("write");
    }
    if (::fdatasync(fd) != 0) return Fail("flush");
    if (::fstat(fd, &now_stat) != 0 || ::stat(players, &path_stat) != 0 || now_stat.st_ino != path_stat.st_ino ||
        now_stat.st_size != read_stat.st_size)
      return Fail("changed");
    if (::pread(fd, now.data(), now.size(), static_cast<off_t>((first - 1) * kPlayerRecordLength)) != static_cast<ssize_t>(now.size()))
      return Fail("cannot read");
    for (const Write& w : writes)
      if (std::memcmp(w.after.bytes.data(), now.data() + (w.record - first) * kPlayerRecordLength, kPlayerRecordLength) != 0)
        return Fail("changed");
    if (journaled) {
      if (::unlink(journal_path.c_str()) != 0) return Fail("journal not removed");
      ::close(jfd);
      SyncFolder(journal_path);
    }
  }
  ::close(fd);

  for (const std::string& line : lines) {
    report += line;
    if (report.size() >= kChunk) {
      if (!WriteOut(report.data(), report.data() + report.size())) return 1;
      report.clear();
    }
  }
  if (!checksums) report += "no checksum column: the records were not compared with the list the CSV was made from\n";
  else if (unchecked > 0) report += "rows without a checksum: " + std::to_string(unchecked) + " (not compared with the list)\n";
  if (empty_rows > 0) report += "empty rows: " + std::to_string(empty_rows) + " (passed over)\n";
  report += "changed: " + std::to_string(writes.size()) + (writes.size() == 1 ? " record" : " records") +
            ", unchanged: " + std::to_string(unchanged) + "\n";
  if (writes.empty()) report += "nothing to change\n";
  return WriteOut(report.data(), report.data() + report.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "list") return List(argv[2], argv[3]);
  if (argc == 5 && std::string_view(argv[1]) == "import") return Import(argv[2], argv[3], argv[4], true);
  if (argc == 5 && std::string_view(argv[1]) == "import-without-journal")
    return Import(argv[2], argv[3], argv[4], false);
  std::fprintf(stderr, "usage: csv_limit list LEAGUE PLAYERS | import[-without-journal] CSV LEAGUE PLAYERS\n");
  return 2;
}
