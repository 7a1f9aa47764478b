// SPDX-License-Identifier: MIT
#pragma once
// editor: the program's windows and their event procedures. Includes the
// toolkit and the data layer, never curses.
// The main module: the program's flow from the opening window to the editor,
// league selection, opening the league's two files and the loading passes
// that build the rookie and free-agent pools.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/league_open.h"
#include "data/player_file.h"

// The pools, 1-based in the sense that entry k of a pool is element k - 1:
// player record numbers in ascending order.
extern std::vector<int16_t> RookieRecs;
extern std::vector<int16_t> FreeAgentRecs;
extern int16_t RookieCount;
extern int16_t FreeAgentCount;
extern int16_t TeamCount;
extern std::vector<int32_t> TeamOffset;  // 1-based byte positions of the team records

// The open reads each file once. What the editor's start needs of the
// player file is kept from that read: per rookie, in pool order, the bytes
// of his record from the position code to its end (his list line is made
// from them), and the whole record of the first rookie, whom the editor
// loads first. The editor takes them at its start.
inline constexpr size_t kRecordTailLength = kPlayerRecordLength - kPositionCodeOffset;
struct RookiesAsRead {
  std::vector<uint8_t> tails;  // kRecordTailLength bytes per rookie
  int16_t first_record = 0;    // 0: no rookie
  std::array<uint8_t, kPlayerRecordLength> first{};
};
RookiesAsRead TakeRookiesAsRead();

// named_league: a league named on the command line, opened without the
// opening window and the dialog; empty to choose one in the dialog.
int16_t Main(const std::string& named_league = {});
void SelectLeagueFile(std::string& name, int16_t& cancel);
// Opens the league file (reading only) and its player file; false, after
// telling the user why, when the league cannot be used.
bool OpenLeagueFiles(const std::string& name);
void LoadTeams();
int16_t FindRookies();
int16_t FindFreeAgents();
