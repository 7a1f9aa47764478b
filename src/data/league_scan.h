// SPDX-License-Identifier: MIT
#pragma once
// Finding a league's team records and checking their rosters against the
// player file. The loading passes stop at the first problem, the batch check
// lists them all; both word them through here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/league_file.h"
#include "toolkit/files/file_services.h"

// The team records of the open league file: their 1-based byte positions,
// in file order, and the roster of each.
struct LeagueTeams {
  std::vector<int32_t> positions;
  std::vector<TeamRoster> rosters;  // rosters[k] is the record at positions[k]
};

// Finds every team record and keeps its roster in one read of the file: a
// piece at a time, so that a large league needs no buffer of its size, and
// the rosters come from the same pieces, so that no byte is read twice.
// after_piece, when given, runs after each piece with the number of bytes
// scanned so far, so that a caller can show how far a slow read has come.
// More than 32,767 records is the runtime error "Overflow".
LeagueTeams ScanLeagueTeams(tk::FileServices& files, const std::function<void(int64_t scanned)>& after_piece = {});

// Why a league file without a single team record is refused: it is no
// league file, and every rostered player would be offered as a free agent.
std::string NoTeamRecordRefusal(const std::string& league_path);

// The team record at position cannot be read: its tag lies in the first
// 5 bytes ("Bad record number").
bool TeamRecordBeforeStart(int32_t position);
std::string TeamRecordBeforeStartProblem(int16_t team, int32_t position);

// Whether a roster slot's record number names one of the player file's
// records; a slot that does not is "Subscript out of range".
inline bool SlotNamesRecord(int16_t record, int64_t records) { return record >= 1 && record <= records; }
std::string SlotProblem(int16_t team, int32_t position, int slot, int16_t id, int64_t records);

// Marks on_roster[record] (records + 1 entries) for each slot of team (a
// TeamRec or a TeamRoster) that names one of the player file's records, in
// slot order; a slot that names none goes to bad_slot(slot, id) instead.
template <typename Team, typename BadSlot>
void MarkRoster(const Team& team, int64_t records, std::vector<uint8_t>& on_roster, BadSlot bad_slot) {
  for (int slot = 1; slot <= kRosterSlots; ++slot) {
    const int16_t id = team.PlayerId(slot);
    const int16_t record = SlotRecordNumber(id);
    if (SlotNamesRecord(record, records))
      on_roster[static_cast<size_t>(record)] = 1;
    else
      bad_slot(slot, id);
  }
}
