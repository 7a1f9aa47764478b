// SPDX-License-Identifier: MIT
// --list: the pool as CSV from the real binary, parsed back as RFC 4180
// says, gives exactly the pool's records in pool order, names in UTF-8,
// each with the checksum of its bytes; a name is in quotes where a
// spreadsheet would split or trim it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/record_checksum.h"
#include "support/league_fixture.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace {

using testing_support::LeagueBytes;
using testing_support::PlayerFileBytes;
using testing_support::PlayerFields;
using testing_support::Roster;
using testing_support::RunProcess;
using testing_support::SnapshotTree;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

using Row = std::vector<std::string>;

// RFC 4180: fields separated by commas, records by CR LF; a quoted field
// may hold commas, line breaks and doubled quotes.
std::vector<Row> ParseCsv(const std::string& text, bool& well_formed) {
  std::vector<Row> rows;
  Row row;
  std::string field;
  well_formed = true;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) return well_formed = false, rows;
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        } else {
          field += text[i];
        }
      }
    }
    while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') field += text[i++];
    if (i < text.size() && text[i] == ',') {
      row.push_back(field);
      field.clear();
      ++i;
      continue;
    }
    if (text.compare(i, 2, "\r\n") != 0) return well_formed = false, rows;
    row.push_back(field);
    field.clear();
    rows.push_back(row);
    row.clear();
    i += 2;
  }
  return rows;
}

struct Player {
  PlayerFields fields;
  std::string last_utf8, first_utf8, position;  // as the list must show them
};

Player Make(uint8_t years, std::string last, std::string first, std::string last_utf8, std::string first_utf8,
            int16_t position, std::string position_name, bool injured, uint8_t base) {
  Player p;
  p.fields.years = years;
  p.fields.last = std::move(last);
  p.fields.first = std::move(first);
  p.fields.position = position;
  p.fields.injury = {static_cast<uint8_t>(injured ? 2 : 0), 0};
  for (uint8_t k = 0; k < 8; ++k) {
    p.fields.actual[k] = static_cast<uint8_t>(base + k);
    p.fields.potential[k] = static_cast<uint8_t>(base + 50 + k);
  }
  p.last_utf8 = std::move(last_utf8);
  p.first_utf8 = std::move(first_utf8);
  p.position = std::move(position_name);
  return p;
}

Row Expected(int record, const Player& p) {
  Row row{std::to_string(record), p.last_utf8, p.first_utf8, p.position, std::to_string(p.fields.years)};
  for (uint8_t v : p.fields.actual) row.push_back(std::to_string(v));
  for (uint8_t v : p.fields.potential) row.push_back(std::to_string(v));
  row.emplace_back(p.fields.injury[0] != 0 ? "yes" : "no");
  std::string checksum;
  AppendChecksum(checksum, RecordChecksum(testing_support::PlayerRecordBytes(p.fields)));
  row.push_back(checksum);
  return row;
}

TEST(PoolList, CsvParsedBackGivesThePoolsRecordsInPoolOrder) {
  const std::vector<Player> players{
      Make(0, "Smith, \"Ace\"", "Ren\x82", "Smith, \"Ace\"", "René", 0x020F, "HB", true, 10),
      Make(4, "Rostered", "Vet", "Rostered", "Vet", 0, "QB", false, 20),
      Make(0, "M\x81ller", " Lee", "Müller", " Lee", 1, "1", false, 30),
      Make(3, "\x94\x9b\xe1", "Jo,Jo", "ö¢ß", "Jo,Jo", 0x0E0E, "P", false, 40),
      Make(9, "ABCDEFGHIJKLM", "Line\rBreak", "ABCDEFGHIJKLM", "Line♪Break", 0x0D0D, "K", true, 50),
      Make(0, "Last", "", "Last", "", 0x0B13, "CB", false, 60),
  };
  std::vector<PlayerFields> fields;
  for (const Player& p : players) fields.push_back(p.fields);
  Roster roster{};
  roster.fill(101);  // every slot names record 2
  TempDir dir;
  WriteFileBytes(dir / "POOL.LGE", LeagueBytes(400, {{0, roster}}));
  WriteFileBytes(dir / "POOL.PYR", PlayerFileBytes(fields));
  const auto before = SnapshotTree(dir.path());

  const std::vector<std::pair<std::string, std::vector<int>>> pools{{"rookies", {1, 3, 6}},
                                                                    {"free-agents", {4, 5}}};
  for (const auto& [pool, records] : pools) {
    const auto result = RunProcess({QUILLMOOR_BINARY, "--list", pool, "POOL.LGE"}, dir.path());
    EXPECT_EQ(result.status, 0) << pool << ": " << result.err;
    EXPECT_EQ(result.err, "");
    bool well_formed = false;
    const auto rows = ParseCsv(result.out, well_formed);
    EXPECT_TRUE(well_formed) << result.out;
    std::vector<Row> expected{{"record", "last name", "first name", "position", "years", "actual AC", "actual AG",
                               "actual DI", "actual EN", "actual HA", "actual IN", "actual SP", "actual ST",
                               "potential AC", "potential AG", "potential DI", "potential EN", "potential HA",
                               "potential IN", "potential SP", "potential ST", "injured", "checksum"}};
    for (const int r : records) expected.push_back(Expected(r, players[static_cast<size_t>(r - 1)]));
    EXPECT_EQ(rows, expected) << pool;
  }
  EXPECT_EQ(SnapshotTree(dir.path()), before);
}

// A name field is in quotes where a spreadsheet would otherwise split it
// (a comma, or a semicolon in a locale that separates by them) or trim it
// (a blank at its start), and a quote inside is doubled; any other name is
// listed bare.
TEST(PoolList, ANameIsQuotedWhereASpreadsheetWouldSplitOrTrimIt) {
  const struct {
    const char* last;
    std::string listed;  // the last name field as the list writes it
  } cases[] = {
      {" Tarnwick", "\" Tarnwick\""},
      {"Tarn;wick", "\"Tarn;wick\""},
      {"Tarn,wick", "\"Tarn,wick\""},
      {"Tarn\"wick", "\"Tarn\"\"wick\""},
      {"Tarn wick", "Tarn wick"},
      {"Tarnwick", "Tarnwick"},
  };
  std::vector<PlayerFields> players;
  for (const auto& c : cases) {
    PlayerFields p;
    p.years = 0;
    p.last = c.last;
    p.first = "Al";
    players.push_back(p);
  }
  TempDir dir;
  WriteFileBytes(dir / "POOL.LGE", LeagueBytes(400, {{0, testing_support::RosterOf(1)}}));
  WriteFileBytes(dir / "POOL.PYR", PlayerFileBytes(players));
  const auto result = RunProcess({QUILLMOOR_BINARY, "--list", "rookies", "POOL.LGE"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string line_start = "\r\n" + std::to_string(i + 1) + "," + cases[i].listed + ",Al,";
    EXPECT_NE(result.out.find(line_start), std::string::npos) << cases[i].last << " in:\n" << result.out;
  }
}

TEST(PoolList, LeagueThatWouldNotLoadListsNothingAndSaysWhy) {
  TempDir dir;
  Roster roster{};
  roster.fill(101);
  roster[3] = 99;
  WriteFileBytes(dir / "BAD.LGE", LeagueBytes(400, {{0, roster}}));
  WriteFileBytes(dir / "BAD.PYR", PlayerFileBytes(std::vector<PlayerFields>(3)));
  const auto result = RunProcess({QUILLMOOR_BINARY, "--list", "free-agents", "bad.lge"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("Subscript out of range: team 1, record at byte 1, slot 4: player id 99"),
            std::string::npos)
      << result.err;
}

}  // namespace
