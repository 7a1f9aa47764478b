// SPDX-License-Identifier: MIT
#pragma once
// Leagues of a chosen size for the terminal benchmark: a league file of a
// given length holding a given number of team records, and a player file
// whose first records are rookies. The rosters name records 1, 2, 3 ... in
// turn, so the free agents are the records past both the rookies and the
// rostered players.
#include <cstdint>
#include <filesystem>

namespace bench {

struct LeagueSize {
  int32_t records;      // player records
  int32_t teams;        // team records in the league file
  int32_t rookies;      // records 1 to rookies have no years
  int64_t league_bytes; // the league file's length; at least the teams' bytes
};

// Writes league (the .LGE) and players (the .PYR). Record 1's names are
// "James" and "Johnson".
void WriteSizedLeague(const LeagueSize& size, const std::filesystem::path& league,
                      const std::filesystem::path& players);

}  // namespace bench
