// SPDX-License-Identifier: MIT
#pragma once
// The bundled demo league, DEMO.LGE and DEMO.PYR: everything in it is
// invented, and it is made by a fixed-seed generator of its own, so the two
// files are identical on every machine.
#include <cstdint>
#include <vector>

inline constexpr int kDemoTeams = 28;
inline constexpr int kDemoFreeAgents = 54;
inline constexpr int kDemoRookies = 42;

struct DemoLeague {
  std::vector<uint8_t> league;
  std::vector<uint8_t> players;
  std::vector<int32_t> team_starts;  // 1-based, as the tag scan must find them
};

// The demo's two files.
DemoLeague MakeDemoLeague();

// What the program will make of the files: the tags found where the teams
// were put, and every slot naming a record of the player file.
bool HoldsTogether(const DemoLeague& demo);
