// SPDX-License-Identifier: MIT
#include "bench_league.h"

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "data/league_file.h"
#include "data/player_file.h"
#include "data/position_table.h"
#include "league_parts.h"

namespace bench {
namespace {

constexpr int32_t kRosterLimit = kBenchTeams * kRosterSlots;  // 4,500 slots
constexpr int64_t kLeagueHeaderBytes = 1200;                  // league data before the first team

// League filler: lower-case text, so that no team tag can appear in it.
void FillText(std::vector<uint8_t>& bytes, size_t from, size_t count, std::mt19937& random) {
  std::uniform_int_distribution<int> letter('a', 'z');
  for (size_t i = from; i < from + count; ++i) bytes[i] = static_cast<uint8_t>(letter(random));
}

// Filler covers the whole buffer before the teams go in, because filling afterwards would
// overwrite them; what lies outside the team records stays lower-case text.
std::vector<uint8_t> LeagueBytes(int32_t rostered, std::mt19937& random) {
  std::vector<uint8_t> bytes(static_cast<size_t>(kBenchLeagueBytes), 0);
  FillText(bytes, 0, static_cast<size_t>(kBenchLeagueBytes), random);
  for (int32_t team = 0; team < kBenchTeams; ++team) {
    WriteCyclingTeam(bytes, static_cast<size_t>(kLeagueHeaderBytes + int64_t{team} * kTeamRecordLength), team, rostered);
  }
  // Counts the records the way a reader finds them, so a stray tag or a lost team stops the
  // benchmark before any figure is taken.
  if (FindTeamRecordStarts(bytes).size() != static_cast<size_t>(kBenchTeams))
    throw std::logic_error("the benchmark league's filler holds a team tag");
  return bytes;
}

PlayerRec MakePlayer(int32_t record, std::mt19937& random) {
  std::uniform_int_distribution<int> rating(25, 99);
  std::uniform_int_distribution<int> years(1, 14);
  // One range serves both name tables, so kLastNames must have at least as many entries as
  // kFirstNames.
  std::uniform_int_distribution<size_t> name(0, kFirstNames.size() - 1);
  std::uniform_int_distribution<size_t> position(0, kPositionTable.size() - 1);
  PlayerRec player;
  // The record number goes in low byte first: record 300 is stored as 0x2C, 0x01.
  player.bytes[0] = static_cast<uint8_t>(record & 0xFF);
  player.bytes[1] = static_cast<uint8_t>(record >> 8);
  if (record % 25 == 0) player.bytes[kInjuryOffset] = 3;
  player.bytes[5] = 0x40;
  for (int k = 1; k <= kRatingsPerGroup; ++k) {
    const int actual = rating(random);
    player.SetActualRating(k, static_cast<uint8_t>(actual));
    // Capped at 100: an actual 95 gives a potential 100, not 105.
    player.SetPotentialRating(k, static_cast<uint8_t>(std::min(100, actual + 10)));
  }
  // The draw starts at 1, so only every tenth record has zero years.
  player.SetYears(record % 10 == 0 ? 0 : static_cast<uint8_t>(years(random)));
  player.SetPositionCode(kPositionTable[position(random)].code);
  EncodeName(kFirstNames[name(random)], player.FirstName());
  EncodeName(kLastNames[name(random)], player.LastName());
  return player;
}

}  // namespace

BenchLeague::BenchLeague(int32_t players) : players_(players) {
  // The fixed seed and the order of draws, league first and then the players by record, make
  // repeated runs build the same files.
  std::mt19937 random(20240901);
  // 4,500 players give 3,600 rostered; 32,000 give 25,600, cut to 4,500.
  const int32_t rostered = std::min(players * 4 / 5, kRosterLimit);
  testing_support::WriteFileBytes(league_path(), LeagueBytes(rostered, random));

  std::vector<uint8_t> records;
  records.reserve(static_cast<size_t>(player_bytes()));
  for (int32_t record = 1; record <= players; ++record) {
    const PlayerRec player = MakePlayer(record, random);
    records.insert(records.end(), player.bytes.begin(), player.bytes.end());
    // Rookies are counted first, rostered or not, so none is also a free agent: 4,500 players make
    // 450 rookies and 810 free agents.
    if (player.Years() == 0) ++rookies_;
    else if (record > rostered) ++free_agents_;
  }
  testing_support::WriteFileBytes(player_path(), records);
}

// Widened before multiplying, so the product is worked out in 64 bits.
int64_t BenchLeague::player_bytes() const { return int64_t{players_} * kPlayerRecordLength; }

}  // namespace bench
