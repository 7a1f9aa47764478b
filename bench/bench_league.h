// SPDX-License-Identifier: MIT
#pragma once
// A league of realistic size for the benchmarks, written into a private
// temporary folder that is removed with it: a league file of 32,000 bytes
// holding 100 team records of 45 roster slots among other data, and a player
// file of a given number of records.
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace bench {

inline constexpr int16_t kBenchTeams = 100;
inline constexpr int64_t kBenchLeagueBytes = 32000;
inline constexpr const char* kLeagueName = "LEAGUE.LGE";
inline constexpr const char* kPlayerName = "LEAGUE.PYR";

// Every tenth record is a rookie (no years). The rosters name the first four
// fifths of the records, or the first 4,500 when there are more; a short file
// has some players on two rosters. Everyone else with years is a free agent.
class BenchLeague {
 public:
  explicit BenchLeague(int32_t players);
  BenchLeague(const BenchLeague&) = delete;
  BenchLeague& operator=(const BenchLeague&) = delete;

  const std::filesystem::path& folder() const { return folder_.path(); }
  std::filesystem::path league_path() const { return folder_ / kLeagueName; }
  std::filesystem::path player_path() const { return folder_ / kPlayerName; }
  int32_t players() const { return players_; }
  int64_t player_bytes() const;
  // The pool sizes the program should find.
  int32_t rookies() const { return rookies_; }
  int32_t free_agents() const { return free_agents_; }

 private:
  testing_support::TempDir folder_;
  int32_t players_;
  int32_t rookies_ = 0;
  int32_t free_agents_ = 0;
};

}  // namespace bench
