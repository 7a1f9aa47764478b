// SPDX-License-Identifier: MIT
#include "data/league_scan.h"

#include <algorithm>

#include "data/league_file.h"
#include "toolkit/runtime_error.h"

namespace {

// The size of the file services' read-ahead block: a piece costs one block
// read and a copy, and its buffer, kept from piece to piece, stays small
// (a new buffer's pages each cost the system a fault when first written).
constexpr int64_t kScanPiece = int64_t{64} << 10;

std::string Where(int16_t team, int32_t position) {
  return "team " + std::to_string(team) + ", record at byte " + std::to_string(position);
}

// The ids a roster slot may hold, for the message about one that names no
// record.
std::string ValidIds(int64_t records) {
  if (records == 0) return "(the player file holds no records, so no id is valid)";
  return "(valid ids 100 to " + std::to_string(99 + records) + ")";
}

}  // namespace

LeagueTeams ScanLeagueTeams(tk::FileServices& files, const std::function<void(int64_t scanned)>& after_piece) {
  const int64_t length = files.length(kLeagueFile);
  LeagueTeams teams;
  // Rosters not yet whole: those of the last records found, whose bytes run
  // into the pieces still to come.
  size_t first_open = 0;
  // Pieces overlap by three bytes: a tag that spans two pieces is found
  // once, in the second.
  std::vector<uint8_t> piece;
  for (int64_t start = 0; start < length; start += kScanPiece - 3) {
    piece.assign(static_cast<size_t>(std::min(kScanPiece, length - start)), ' ');
    files.get_bytes(kLeagueFile, start + 1, piece);
    for (const int32_t local : FindTeamRecordStarts(piece)) {
      teams.positions.push_back(static_cast<int32_t>(start + local));
      teams.rosters.emplace_back();
    }
    if (teams.positions.size() > static_cast<size_t>(INT16_MAX))
      throw tk::RuntimeError("Overflow", "the league holds more than 32,767 team records");
    const int64_t end = start + static_cast<int64_t>(piece.size());
    for (size_t k = first_open; k < teams.positions.size(); ++k) {
      // The roster's 0-based offsets in the file; a record's tag lies
      // before its roster, so its first bytes are in this piece or a later one.
      const int64_t from = int64_t{teams.positions[k]} - 1 + kRosterOffset;
      const int64_t copy_from = std::max(from, start);
      const int64_t copy_to = std::min(from + kRosterWidth, end);
      if (copy_from < copy_to)
        std::copy(piece.begin() + (copy_from - start), piece.begin() + (copy_to - start),
                  teams.rosters[k].bytes.begin() + (copy_from - from));
      if (from + kRosterWidth <= end) first_open = k + 1;
    }
    if (after_piece) after_piece(end);
    if (end >= length) break;
  }
  return teams;
}

std::string NoTeamRecordRefusal(const std::string& league_path) {
  return "The file " + league_path + " holds no team record: it is not a league file.";
}

bool TeamRecordBeforeStart(int32_t position) { return position < 1; }

std::string TeamRecordBeforeStartProblem(int16_t team, int32_t position) {
  return Where(team, position) + ": its tag lies in the first 5 bytes of the file";
}

std::string SlotProblem(int16_t team, int32_t position, int slot, int16_t id, int64_t records) {
  return Where(team, position) + ", slot " + std::to_string(slot) + ": player id " + std::to_string(id) +
         " names no record " + ValidIds(records);
}
