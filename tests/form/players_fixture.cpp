// SPDX-License-Identifier: MIT
#include "players_fixture.h"

#include <array>

namespace players_test {

namespace {
// Box tops (client rows) and lefts of the rating grid, in box order 1 to 16.
constexpr std::array<int, 17> kBoxTop{0, 8, 11, 14, 17, 8, 11, 14, 17, 8, 11, 14, 17, 8, 11, 14, 17};
constexpr std::array<int, 17> kBoxLeft{66, 30, 30, 30, 30, 42, 42, 42, 42, 52, 52, 52, 52, 63, 63, 63, 63};
}  // namespace

int RatingTextRow(int k) { return 1 + kBoxTop[static_cast<size_t>(k)] + 1; }
int RatingTextCol(int k) { return 1 + kBoxLeft[static_cast<size_t>(k)] + 1; }

testing_support::PlayerFields Linebacker(const std::string& first, const std::string& last, uint8_t years) {
  testing_support::PlayerFields p;
  p.years = years;
  p.first = first;
  p.last = last;
  p.position = 0x0A0A;  // LB
  p.actual = {45, 50, 55, 60, 65, 70, 75, 80};
  p.potential = {50, 55, 60, 65, 70, 75, 80, 85};
  p.misc = {0x11, 0x22, 0x33, 0x44};
  return p;
}

LeagueOnDisk::LeagueOnDisk(const std::vector<testing_support::PlayerFields>& records,
                           const std::vector<int16_t>& rostered_records)
    : league(dir / "LEAGUE.LGE"), players(dir / "LEAGUE.PYR") {
  // One team whose 45 slots name the rostered records (the first of them
  // repeated to fill the roster). Without any, the team names the first
  // rookie, who is offered all the same: a league holds a team record, and
  // a rostered rookie changes neither pool.
  std::vector<int16_t> rostered = rostered_records;
  if (rostered.empty())
    for (size_t i = 0; i < records.size() && rostered.empty(); ++i)
      if (records[i].years == 0) rostered.push_back(static_cast<int16_t>(i + 1));
  std::vector<testing_support::PlacedTeam> teams;
  if (!rostered.empty()) {
    testing_support::Roster ids{};
    for (size_t slot = 0; slot < ids.size(); ++slot)
      ids[slot] = static_cast<int16_t>(99 + rostered[slot < rostered.size() ? slot : 0]);
    teams.push_back({100, ids});
  }
  testing_support::WriteFileBytes(league, testing_support::LeagueBytes(700, teams, 'x'));
  testing_support::WriteFileBytes(players, testing_support::PlayerFileBytes(records));
}

std::vector<uint8_t> LeagueOnDisk::PlayerBytes() const { return testing_support::ReadFileBytes(players); }
std::vector<uint8_t> LeagueOnDisk::LeagueBytesOnDisk() const { return testing_support::ReadFileBytes(league); }

}  // namespace players_test
