// SPDX-License-Identifier: MIT
#pragma once
// Fixture bytes for a league: player records given field by field, team
// records given by their roster, and a league file with team records at
// chosen offsets, so that a test shows exactly what its files hold.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/league_file.h"
#include "data/player_file.h"

namespace testing_support {

// One player record. Names are stored as the program stores them (text, a
// zero byte after the last non-blank, blanks behind it).
struct PlayerFields {
  uint8_t years = 1;
  std::array<uint8_t, 2> injury{};     // record bytes 2 and 3
  std::array<uint8_t, 8> actual{};     // AC, AG, DI, EN, HA, IN, SP, ST
  std::array<uint8_t, 8> potential{};  // same order
  int16_t position = 0;
  std::string first;
  std::string last;
  std::array<uint8_t, 4> misc{};  // record bytes 0, 1, 4 and 5
};

std::array<uint8_t, kPlayerRecordLength> PlayerRecordBytes(const PlayerFields& fields);
// The records one after the other, record 1 first.
std::vector<uint8_t> PlayerFileBytes(const std::vector<PlayerFields>& players);

using Roster = std::array<int16_t, kRosterSlots>;
// The ids first, first + 1, ... first + 44.
Roster ConsecutiveRoster(int16_t first);
// Every slot naming the one record (id record + 99).
Roster RosterOf(int16_t record);
// A 294-byte team record: the tag at offset 5, the ids in the slots, every
// other byte 0.
std::vector<uint8_t> TeamRecordBytes(const Roster& ids);

struct PlacedTeam {
  int64_t offset;  // 0-based offset of the record's first byte
  Roster ids;
};
// length bytes of filler with each team record written over them at its
// offset; a record reaching before the start or past the end is cut there.
std::vector<uint8_t> LeagueBytes(std::size_t length, const std::vector<PlacedTeam>& teams, uint8_t filler = 0);

}  // namespace testing_support
