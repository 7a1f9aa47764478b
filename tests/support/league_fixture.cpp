// SPDX-License-Identifier: MIT
#include "support/league_fixture.h"

#include <algorithm>

namespace testing_support {

// Builds the bytes of player and league files in memory and writes nothing to disk. Player fields
// pass through PlayerRec and EncodeName into fixed-length records, which are joined in list order.
// Rosters become tagged team records, which are then laid over a league of filler bytes. The
// functions share no state, so they can be called in any order.
std::array<uint8_t, kPlayerRecordLength> PlayerRecordBytes(const PlayerFields& fields) {
  PlayerRec rec;
  rec.bytes[0] = fields.misc[0];
  rec.bytes[1] = fields.misc[1];
  rec.bytes[kInjuryOffset] = fields.injury[0];
  rec.bytes[kInjuryOffset + 1] = fields.injury[1];
  rec.bytes[4] = fields.misc[2];
  rec.bytes[5] = fields.misc[3];
  // The rating setters count from 1 and the fixture arrays from 0, so k = 1 takes element 0.
  for (int k = 1; k <= kRatingsPerGroup; ++k) {
    rec.SetActualRating(k, fields.actual[static_cast<std::size_t>(k - 1)]);
    rec.SetPotentialRating(k, fields.potential[static_cast<std::size_t>(k - 1)]);
  }
  rec.SetYears(fields.years);
  rec.SetPositionCode(fields.position);
  EncodeName(fields.first, rec.FirstName());
  EncodeName(fields.last, rec.LastName());
  return rec.bytes;
}

std::vector<uint8_t> PlayerFileBytes(const std::vector<PlayerFields>& players) {
  std::vector<uint8_t> bytes;
  for (const auto& player : players) {
    const auto record = PlayerRecordBytes(player);
    // Without padding or a header, record n starts at (n - 1) * kPlayerRecordLength; an empty list
    // gives an empty file.
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

Roster RosterOf(int16_t record) {
  Roster ids{};
  ids.fill(static_cast<int16_t>(99 + record));
  return ids;
}

Roster ConsecutiveRoster(int16_t first) {
  Roster ids{};
  for (std::size_t j = 0; j < ids.size(); ++j) ids[j] = static_cast<int16_t>(first + static_cast<int>(j));
  return ids;
}

std::vector<uint8_t> TeamRecordBytes(const Roster& ids) {
  std::vector<uint8_t> bytes(kTeamRecordLength, 0);
  std::copy(kTeamTag.begin(), kTeamTag.end(), bytes.begin() + kTeamTagOffset);
  for (std::size_t j = 0; j < ids.size(); ++j) {
    // Ids are stored low byte first: 300 (0x012C) becomes 2C 01, and -1 becomes FF FF.
    const auto id = static_cast<uint16_t>(ids[j]);
    const std::size_t at = kRosterOffset + j * kRosterSlotWidth;
    bytes[at] = static_cast<uint8_t>(id & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(id >> 8);
  }
  return bytes;
}

std::vector<uint8_t> LeagueBytes(std::size_t length, const std::vector<PlacedTeam>& teams, uint8_t filler) {
  std::vector<uint8_t> league(length, filler);
  for (const auto& team : teams) {
    const auto record = TeamRecordBytes(team.ids);
    for (std::size_t i = 0; i < record.size(); ++i) {
      // Signed, so that a negative offset stays negative: at -5, record byte 5 lands on league[0].
      // Where records overlap, the later team overwrites the earlier.
      const int64_t at = team.offset + static_cast<int64_t>(i);
      if (at >= 0 && at < static_cast<int64_t>(league.size())) league[static_cast<std::size_t>(at)] = record[i];
    }
  }
  return league;
}

}  // namespace testing_support
