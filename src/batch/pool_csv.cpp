// SPDX-License-Identifier: MIT
#include "batch/pool_csv.h"

#include <array>
#include <charconv>

#include "batch/pool_columns.h"
#include "batch/record_checksum.h"
#include "data/player_file.h"
#include "data/position_table.h"
#include "toolkit/text/codepage437.h"
#include "toolkit/text/utf8.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kChunk = 64 * 1024;  // output handed to the stream in pieces of about this size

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

// Every byte's glyph in UTF-8, made once.
struct GlyphUtf8 {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<uint8_t, 256> length{};
  GlyphUtf8() {
    std::string glyph;
    for (std::size_t b = 0; b < 256; ++b) {
      glyph.clear();
      tk::AppendUtf8(glyph, tk::Cp437ToUnicode(static_cast<uint8_t>(b)));
      length[b] = static_cast<uint8_t>(glyph.size());
      std::copy(glyph.begin(), glyph.end(), bytes[b].begin());
    }
  }
};
const GlyphUtf8& Glyphs() {
  static const GlyphUtf8 glyphs;
  return glyphs;
}

void AppendNumber(std::string& out, int value) {
  std::array<char, 12> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

// A name field's bytes (up to its first zero byte) as one CSV field of
// their glyphs. The bytes decide the quotes and the mark alone: the glyphs
// of control bytes are no line breaks, and no other glyph is a comma, a
// semicolon, a quote or a blank.
void AppendName(std::string& out, std::span<const uint8_t, kNameWidth> field) {
  std::size_t length = 0;
  while (length < field.size() && field[length] != 0) ++length;
  const std::string_view bytes(reinterpret_cast<const char*>(field.data()), length);
  const bool marked = NeedsTextMark(bytes);
  const bool quoted = NeedsQuotes(bytes, marked);
  if (quoted) out += '"';
  if (marked) out += '\'';
  const GlyphUtf8& glyphs = Glyphs();
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"') out += '"';
    out.append(glyphs.bytes[b].data(), glyphs.length[b]);
  }
  if (quoted) out += '"';
}

void AppendPlayerLine(std::string& out, int16_t record, const PlayerRec& player) {
  AppendNumber(out, record);
  out += ',';
  AppendName(out, player.LastName());
  out += ',';
  AppendName(out, player.FirstName());
  out += ',';
  const int16_t code = player.PositionCode();
  if (const std::string_view name = PositionNameOf(code); !name.empty()) out += name;
  else AppendNumber(out, code);
  out += ',';
  AppendNumber(out, player.Years());
  for (int k = 1; k <= kRatingsPerGroup; ++k) {
    out += ',';
    AppendNumber(out, player.ActualRating(k));
  }
  for (int k = 1; k <= kRatingsPerGroup; ++k) {
    out += ',';
    AppendNumber(out, player.PotentialRating(k));
  }
  out += player.Injured() ? ",yes," : ",no,";
  AppendChecksum(out, RecordChecksum(player.bytes));
  out += kLineEnd;
}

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
  return !name.empty() && std::string_view("=+-@\t\r'").find(name.front()) != std::string_view::npos;
}

void WritePoolCsv(tk::FileServices& files, std::span<const int16_t> pool, std::ostream& out) {
  std::string text;
  text.reserve(kChunk + 512);
  for (std::size_t c = 0; c < kPoolColumnNames.size(); ++c) {
    if (c > 0) text += ',';
    text += kPoolColumnNames[c];
  }
  text += kLineEnd;
  PlayerRec player;
  for (const int16_t record : pool) {
    files.get_record(kPlayerFile, record, player.bytes);
    AppendPlayerLine(text, record, player);
    if (text.size() >= kChunk) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}
