// SPDX-License-Identifier: MIT
#pragma once
// The pieces the benchmarks' generated leagues share: the names their
// players are given, and team records whose rosters name the player
// records in turn.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/league_file.h"

namespace bench {

inline constexpr int16_t kFirstPlayerId = 100;  // names record 1

inline constexpr std::array<std::string_view, 12> kFirstNames{"James", "Marcus", "Tyrone",   "Kevin", "Darnell", "Brian",
                                                              "Luis",  "Andre",  "Colt", "Jermaine", "Ty", "Bartholomew"};
inline constexpr std::array<std::string_view, 12> kLastNames{"Johnson",    "Williams",  "O'Brien", "Washington",
                                                             "Lee",        "Young",     "Fitzgerald", "Kowalczyk",
                                                             "Brown",      "Martinez",  "Ng",      "Abernathy-Cole"};

// Writes team record number team (from 0) at start: its tag, a roster that
// names records 1 to rostered in turn across the teams, and the zero bytes
// after the roster. The bytes before the tag are left as they are.
inline void WriteCyclingTeam(std::vector<uint8_t>& bytes, size_t start, int32_t team, int32_t rostered) {
  std::copy(kTeamTag.begin(), kTeamTag.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start + kTeamTagOffset));
  for (int slot = 0; slot < kRosterSlots; ++slot) {
    const int32_t record = (team * kRosterSlots + slot) % rostered + 1;
    const auto id = static_cast<uint16_t>(record - 1 + kFirstPlayerId);
    const size_t at = start + kRosterOffset + static_cast<size_t>(slot * kRosterSlotWidth);
    bytes[at] = static_cast<uint8_t>(id & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(id >> 8);
  }
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(start + kRosterOffset + kRosterSlots * kRosterSlotWidth),
              kTrailingDataWidth, uint8_t{0});
}

}  // namespace bench
