// SPDX-License-Identifier: MIT
#include "data/league_open.h"

#include <unistd.h>

#include <climits>
#include <cstdint>

#include "data/league_file.h"
#include "data/player_file.h"
#include "toolkit/files/paths.h"
#include "toolkit/text/ascii_case.h"

namespace {

// Record numbers are 16-bit: a larger player file cannot be addressed.
constexpr int64_t kMaxPlayerRecords = 32767;
// Team positions are 32-bit byte positions.
constexpr int64_t kMaxLeagueBytes = INT32_MAX;

}  // namespace

std::string ResolveLeagueName(tk::OsFiles& os, const std::string& given) {
  std::string absolute = given;
  // An empty name is tested first, since front() needs a character; it then stands for the current
  // folder.
  if (given.empty() || given.front() != '/') {
    char here[PATH_MAX];
    // With /games as the current folder, "old/a.lge" becomes "/games/old/a.lge". When getcwd
    // fails, the name is taken from the root, so the result is absolute either way.
    absolute = tk::JoinPath(::getcwd(here, sizeof here) ? here : "/", given);
  }
  return tk::ResolvePathCaseInsensitive(os, tk::NormalisePath(absolute));
}

bool IsLeagueFileName(const std::string& name) {
  const std::string own = tk::BaseName(name);
  // The length test comes first because size() - 4 is unsigned and would wrap for a shorter name.
  // Only the last path component counts, so a folder ending in ".LGE" does not qualify a file
  // inside it.
  return own.size() >= 4 && tk::UpperCase(own.substr(own.size() - 4)) == ".LGE";
}

std::string PlayerFileName(const std::string& league_name) {
  // Cuts the last four characters unseen, so the name must already have passed IsLeagueFileName.
  // "/games/a.lge" gives "/games/a.PYR": the new ending is upper case whatever the old one was.
  return league_name.substr(0, league_name.size() - 4) + ".PYR";
}

std::string OpenLeague(tk::FileServices& files, const std::string& league_name, PlayerFileAccess access) {
  const tk::OpenResult league = files.open(kLeagueFile, league_name, tk::FileAccess::Binary, 0, true);
  if (!league.ok()) return league.message;
  if (files.length(kLeagueFile) > kMaxLeagueBytes) {
    files.close({kLeagueFile});
    return "The league file " + league.path + " is larger than 2 GiB; it is not a league Quillmoor can read.";
  }
  const std::string player_name = PlayerFileName(league_name);
  const tk::OpenResult players = files.open(kPlayerFile, player_name, tk::FileAccess::Random, kPlayerRecordLength,
                                            access == PlayerFileAccess::ReadOnly);
  if (!players.ok()) {
    // Only the league file is open at this point; the later refusals have two files to close.
    files.close({kLeagueFile});
    if (players.failure == tk::OpenFailure::NotFound)
      return "The league " + tk::BaseName(league_name) + " has no player file " + tk::BaseName(player_name) +
             " beside it.";
    return players.message;
  }
  // A player file that is the league file under another name would have
  // the league written over when a player is saved.
  if (files.same_file(kLeagueFile, kPlayerFile)) {
    files.close({kLeagueFile, kPlayerFile});
    return "The player file " + players.path + " is the league file " + league.path +
           " under another name; Quillmoor will not write to it.";
  }
  // The division drops a partial record at the end. 32,767 records take 1,671,117 bytes, so a file
  // of up to 1,671,167 bytes passes and one byte more is refused.
  if (files.length(kPlayerFile) / kPlayerRecordLength > kMaxPlayerRecords) {
    files.close({kLeagueFile, kPlayerFile});
    return "The player file " + players.path + " holds more than 32,767 players; Quillmoor cannot address it.";
  }
  return {};
}
