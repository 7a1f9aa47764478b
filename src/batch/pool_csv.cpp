#include "batch/pool_csv.h"

#include <array>
#include <string_view>

#include "data/player_file.h"
#include "data/position_table.h"
#include "toolkit/codepage437.h"

namespace {

constexpr std::array<std::string_view, kRatingsPerGroup> kRatingNames{"AC", "AG", "DI", "EN", "HA", "IN", "SP", "ST"};
constexpr std::string_view kLineEnd = "\r\n";

// The position's name, or its code as a number when the table has none.
std::string PositionText(int16_t code) {
  const std::string_view name = PositionNameOf(code);
  return name.empty() ? std::to_string(code) : std::string(name);
}

std::string PlayerLine(int16_t record, const PlayerRec& player) {
  std::string line = std::to_string(record);
  const auto add = [&line](std::string_view field) {
    line += ',';
    line += CsvField(field);
  };
  add(tk::GlyphText(DecodeName(player.LastName())));
  add(tk::GlyphText(DecodeName(player.FirstName())));
  add(PositionText(player.PositionCode()));
  add(std::to_string(player.Years()));
  for (int k = 1; k <= kRatingsPerGroup; ++k) add(std::to_string(player.ActualRating(k)));
  for (int k = 1; k <= kRatingsPerGroup; ++k) add(std::to_string(player.PotentialRating(k)));
  add(player.Injured() ? "yes" : "no");
  return line;
}

}  // namespace

std::string PoolCsvHeader() {
  std::string header = "record,last name,first name,position,years";
  for (const std::string_view name : kRatingNames) (header += ",actual ") += name;
  for (const std::string_view name : kRatingNames) (header += ",potential ") += name;
  return header + ",injured";
}

std::string CsvField(std::string_view text) {
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

void WritePoolCsv(tk::FileServices& files, std::span<const int16_t> pool, std::ostream& out) {
  out << PoolCsvHeader() << kLineEnd;
  PlayerRec player;
  for (const int16_t record : pool) {
    files.get_record(kPlayerFile, record, player.bytes);
    out << PlayerLine(record, player) << kLineEnd;
  }
}
