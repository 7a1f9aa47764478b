// SPDX-License-Identifier: MIT
#pragma once
// A league on disk for the editor's form tests, and the screen cells of the
// editor's controls.
#include <filesystem>
#include <string>
#include <vector>

#include "support/league_fixture.h"
#include "support/temp_dir.h"

namespace players_test {

// Screen cells (the editor's client area starts at 1, 1).
inline constexpr int kListTextCol = 2;
inline constexpr int kFirstListRow = 7;
inline constexpr int kRookiesCol = 6, kRookiesRow = 4;
inline constexpr int kFreeAgentsCol = 6, kFreeAgentsRow = 5;
inline constexpr int kSaveCol = 57, kSaveRow = 22;
inline constexpr int kExitCol = 71, kExitRow = 22;
inline constexpr int kClearInjuryCol = 58, kClearInjuryRow = 6;
// The text row and first text column of rating box k (1 to 16) and the years box (0).
int RatingTextRow(int k);
int RatingTextCol(int k);

// A linebacker of the given years: actual ratings 45 to 80 (500 in all),
// potential 50 to 85 (540), and marked bytes in the record's other fields.
testing_support::PlayerFields Linebacker(const std::string& first, const std::string& last, uint8_t years = 0);

// A league in a temporary folder: LEAGUE.LGE with one team and LEAGUE.PYR.
struct LeagueOnDisk {
  testing_support::TempDir dir;
  std::filesystem::path league;
  std::filesystem::path players;
  explicit LeagueOnDisk(const std::vector<testing_support::PlayerFields>& records,
                        const std::vector<int16_t>& rostered_records = {});
  std::vector<uint8_t> PlayerBytes() const;
  std::vector<uint8_t> LeagueBytesOnDisk() const;
};

}  // namespace players_test
