// SPDX-License-Identifier: MIT
#include "sized_league.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "data/league_file.h"
#include "data/player_file.h"
#include "data/position_table.h"
#include "league_parts.h"
#include "support/temp_dir.h"

namespace bench {
namespace {

// Builds both files as byte vectors in memory, then writes them out. LeagueBytes lays team records
// at even steps over filler, and PlayerBytes appends one encoded record after another. Ratings,
// years, positions and names are computed from the record number, with no random source, so equal
// sizes give equal players.
constexpr int64_t kHeaderBytes = 1200;  // league data before the first team

int32_t Rostered(const LeagueSize& size) { return std::min(size.records, size.teams * kRosterSlots); }

std::vector<uint8_t> LeagueBytes(const LeagueSize& size) {
  const int64_t team_bytes = int64_t{size.teams} * kTeamRecordLength;
  if (size.league_bytes < kHeaderBytes + team_bytes) throw std::invalid_argument("the league is too short");
  // Lower-case filler cannot hold a team tag; the teams are spread evenly.
  std::vector<uint8_t> bytes(static_cast<size_t>(size.league_bytes));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('a' + i % 26);
  // The length check above keeps this from going negative, and max avoids dividing by zero when
  // there are no teams. The division's remainder stays as filler at the end.
  const int64_t gap = (size.league_bytes - kHeaderBytes - team_bytes) / std::max(1, size.teams);
  const int32_t rostered = Rostered(size);
  for (int32_t team = 0; team < size.teams; ++team) {
    WriteCyclingTeam(bytes, static_cast<size_t>(kHeaderBytes + team * (kTeamRecordLength + gap)), team, rostered);
  }
  return bytes;
}

std::vector<uint8_t> PlayerBytes(const LeagueSize& size) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(size.records) * kPlayerRecordLength);
  for (int32_t r = 1; r <= size.records; ++r) {
    PlayerRec player;
    for (int k = 1; k <= kRatingsPerGroup; ++k) {
      // Actual ratings run from 30 to 89 and potential ones from 40 to 99: for r = 1 and k = 1
      // they are 30 + 20 = 50 and 40 + 16 = 56.
      player.SetActualRating(k, static_cast<uint8_t>(30 + (r * 7 + k * 13) % 60));
      player.SetPotentialRating(k, static_cast<uint8_t>(40 + (r * 11 + k * 5) % 60));
    }
    player.SetYears(r <= size.rookies ? 0 : static_cast<uint8_t>(1 + r % 12));
    player.SetPositionCode(kPositionTable[static_cast<size_t>(r) % kPositionTable.size()].code);
    EncodeName(kFirstNames[static_cast<size_t>(r - 1) % kFirstNames.size()], player.FirstName());
    // The last name moves on once the first names have all been used, so a pairing of entries
    // repeats only after every pairing has come up.
    EncodeName(kLastNames[static_cast<size_t>(r - 1) / kFirstNames.size() % kLastNames.size()], player.LastName());
    bytes.insert(bytes.end(), player.bytes.begin(), player.bytes.end());
  }
  return bytes;
}

}  // namespace

void WriteSizedLeague(const LeagueSize& size, const std::filesystem::path& league,
                      const std::filesystem::path& players) {
  testing_support::WriteFileBytes(league, LeagueBytes(size));
  testing_support::WriteFileBytes(players, PlayerBytes(size));
}

}  // namespace bench
