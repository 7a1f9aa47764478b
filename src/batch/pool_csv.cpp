// SPDX-License-Identifier: MIT
#include "batch/pool_csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "batch/cell_words.h"
#include "batch/pool_columns.h"
#include "batch/record_checksum.h"
#include "data/player_file.h"
#include "data/position_table.h"
#include "toolkit/text/codepage437.h"
#include "toolkit/text/utf8.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kChunk = 64 * 1024;  // output handed to the stream in pieces of about this size
// More than any line takes: two names of 13 glyphs of at most 3 bytes (a
// quote doubled takes 2), in quotes and after the mark; a record number, a
// position code of at most 6 characters, 17 numbers of at most 3 digits, the
// injury, the checksum, the line end; and the 3 bytes past the end that a
// glyph's or a number's whole entry may be copied over.
constexpr std::size_t kMaxNameBytes = 2 + 1 + 13 * 3;
constexpr std::size_t kMaxLineBytes = 256;
static_assert(5 + 1 + kMaxNameBytes + 1 + kMaxNameBytes + 1 + 6 + 1 + 3 + 16 * 4 + 5 + kChecksumLength + 2 + 3 <=
              kMaxLineBytes);

// Characters that put a field in quotes wherever they stand.
constexpr std::array<bool, 256> MakeQuotedChars() {
  std::array<bool, 256> table{};
  for (const char c : {',', ';', '"', '\r', '\n'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kQuotedChars = MakeQuotedChars();

bool HasQuotedChar(std::string_view text) {
  for (const char c : text)
    if (kQuotedChars[static_cast<unsigned char>(c)]) return true;
  return false;
}

// Quotes for text, after marked text's leading quote when it has one.
bool NeedsQuotes(std::string_view text, bool marked) {
  if (text.empty()) return false;
  return (!marked && text.front() == ' ') || text.back() == ' ' || HasQuotedChar(text);
}

// Every byte's glyph in UTF-8, and every byte's value in decimal digits,
// made once.
struct ByteTexts {
  std::array<std::array<char, 4>, 256> glyph{};
  std::array<uint8_t, 256> glyph_length{};
  std::array<std::array<char, 4>, 256> number{};
  std::array<uint8_t, 256> number_length{};
  ByteTexts() {
    std::string text;
    for (std::size_t b = 0; b < 256; ++b) {
      text.clear();
      tk::AppendUtf8(text, tk::Cp437ToUnicode(static_cast<uint8_t>(b)));
      glyph_length[b] = static_cast<uint8_t>(text.size());
      std::copy(text.begin(), text.end(), glyph[b].begin());
      char* const digits = number[b].data();
      number_length[b] = static_cast<uint8_t>(std::to_chars(digits, digits + 4, b).ptr - digits);
    }
  }
};
const ByteTexts& Texts() {
  static const ByteTexts texts;
  return texts;
}

// Writes a line's fields at a position of its buffer, which has room for the
// longest line.
class LineWriter {
 public:
  LineWriter(char* at, const ByteTexts& texts) : at_(at), texts_(texts) {}
  char* end() const { return at_; }

  void Char(char c) { *at_++ = c; }
  void Text(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void Byte(uint8_t value) {
    // Each entry is copied whole (4 bytes); its length says how many count.
    std::memcpy(at_, texts_.number[value].data(), 4);
    at_ += texts_.number_length[value];
  }
  void Number(int value) { at_ = std::to_chars(at_, at_ + 12, value).ptr; }

  // A name field's bytes (up to its first zero byte) as one CSV field of
  // their glyphs. The bytes decide the quotes and the mark alone: the glyphs
  // of control bytes are no line breaks, and no other glyph is a comma, a
  // semicolon, a quote or a blank.
  void Name(std::span<const uint8_t, kNameWidth> field) {
    std::size_t length = 0;
    while (length < field.size() && field[length] != 0) ++length;
    const std::string_view bytes(reinterpret_cast<const char*>(field.data()), length);
    const bool marked = NeedsTextMark(bytes);
    const bool quoted = NeedsQuotes(bytes, marked);
    if (quoted) Char('"');
    if (marked) Char('\'');
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (c == '"') Char('"');
      std::memcpy(at_, texts_.glyph[b].data(), 4);
      at_ += texts_.glyph_length[b];
    }
    if (quoted) Char('"');
  }

 private:
  char* at_;
  const ByteTexts& texts_;
};

void WritePlayerLine(LineWriter& line, int16_t record, const PlayerRec& player) {
  line.Number(record);
  line.Char(',');
  line.Name(player.LastName());
  line.Char(',');
  line.Name(player.FirstName());
  line.Char(',');
  const int16_t code = player.PositionCode();
  if (const std::string_view name = PositionNameOf(code); !name.empty()) line.Text(name);
  else line.Number(code);
  line.Char(',');
  line.Byte(player.Years());
  for (int k = 0; k < kRatingsPerGroup; ++k) {
    line.Char(',');
    line.Byte(player.bytes[static_cast<std::size_t>(kActualRatingsOffset + k)]);
  }
  for (int k = 0; k < kRatingsPerGroup; ++k) {
    line.Char(',');
    line.Byte(player.bytes[static_cast<std::size_t>(kPotentialRatingsOffset + k)]);
  }
  line.Text(player.Injured() ? ",yes," : ",no,");
  char checksum[kChecksumLength];
  line.Text(std::string_view(checksum, WriteChecksum(checksum, RecordChecksum(player.bytes))));
  line.Text(kLineEnd);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void AppendCsvField(std::string& out, std::string_view text) {
  if (!NeedsQuotes(text, false)) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool NeedsTextMark(std::string_view name) {
  if (name.empty()) return false;
  // A formula, or (for the quote itself) the mark a spreadsheet drops.
  if (std::string_view("=+-@\t\r'").find(name.front()) != std::string_view::npos) return true;
  std::string_view text = name;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && std::string_view("=+-@'").find(text.front()) != std::string_view::npos) return true;
  // Every number, date, time, fraction, percentage and amount of money holds
  // a digit, whatever the words, signs and separators around it in a locale.
  if (std::find_if(text.begin(), text.end(), IsDigit) != text.end()) return true;
  return IsValueWord(text);
}

void WritePoolCsv(tk::FileServices& files, std::span<const int16_t> pool, std::ostream& out) {
  std::vector<char> buffer(kChunk + kMaxLineBytes);
  char* at = buffer.data();
  for (std::size_t c = 0; c < kPoolColumnNames.size(); ++c) {
    if (c > 0) *at++ = ',';
    at = std::copy(kPoolColumnNames[c].begin(), kPoolColumnNames[c].end(), at);
  }
  at = std::copy(kLineEnd.begin(), kLineEnd.end(), at);
  const ByteTexts& texts = Texts();
  PlayerRec player;
  for (const int16_t record : pool) {
    files.get_record(kPlayerFile, record, player.bytes);
    LineWriter line(at, texts);
    WritePlayerLine(line, record, player);
    at = line.end();
    if (static_cast<std::size_t>(at - buffer.data()) >= kChunk) {
      out.write(buffer.data(), at - buffer.data());
      at = buffer.data();
    }
  }
  out.write(buffer.data(), at - buffer.data());
}
