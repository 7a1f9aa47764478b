// SPDX-License-Identifier: MIT
// make_demo_league: writes the bundled demo league, DEMO.LGE and DEMO.PYR,
// into a folder. Everything in it is invented, and it is made by a fixed-seed
// generator of its own, so the two files are identical on every machine.
//
//   make_demo_league [--force] <folder>
//
// Existing files are never overwritten unless --force is given.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/league_file.h"
#include "data/player_file.h"
#include "demo_league.h"

namespace {

namespace fs = std::filesystem;

// Turns the command line into two files on disk, the generated league and its players. main
// settles everything that can stop it before writing: arguments, folder, existing files and the
// HoldsTogether check on the bytes in memory. Only then does WriteFile run, once for each file.
// The exit status is 0 on success, 1 for a failure and 2 for wrong usage.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a disk that fills up at the last moment still shows in the
  // stream's state below.
  out.close();
  return static_cast<bool>(out);
}

int Usage() {
  std::cerr << "usage: make_demo_league [--force] <folder>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool force = false;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Options and folder may come in either order; an unknown option, a second folder or an empty
    // argument before the folder ends in Usage.
    if (arg == "--force") force = true;
    else if (folder.empty() && !arg.starts_with("-")) folder = arg;
    else return Usage();
  }
  if (folder.empty()) return Usage();

  const fs::path dir(folder);
  const fs::path league_path = dir / "DEMO.LGE";
  const fs::path player_path = dir / "DEMO.PYR";
  std::error_code error;
  // A folder that already exists is no error.
  fs::create_directories(dir, error);
  if (error) {
    std::cerr << "make_demo_league: cannot make the folder " << dir.string() << ": " << error.message() << "\n";
    return 1;
  }
  if (!force) {
    // Both paths are checked before either is written. symlink_status doesn't follow links, so a
    // link whose target is gone counts as existing too.
    for (const fs::path& path : {league_path, player_path}) {
      if (fs::exists(fs::symlink_status(path))) {
        std::cerr << "make_demo_league: " << path.string() << " exists; give --force to overwrite it\n";
        return 1;
      }
    }
  }

  const DemoLeague demo = MakeDemoLeague();
  if (!HoldsTogether(demo)) {
    std::cerr << "make_demo_league: the generated league does not hold together; nothing was written\n";
    return 1;
  }
  for (const auto& [path, bytes] : {std::pair{league_path, &demo.league}, std::pair{player_path, &demo.players}}) {
    if (!WriteFile(path, *bytes)) {
      std::cerr << "make_demo_league: cannot write " << path.string() << "\n";
      return 1;
    }
  }
  // Rostered players are what remains: 1356 - 54 - 42 = 1260.
  const int records = static_cast<int>(demo.players.size() / kPlayerRecordLength);
  std::cout << "Wrote " << league_path.string() << ": " << demo.league.size() << " bytes, " << kDemoTeams
            << " teams of " << kRosterSlots << " players\n"
            << "Wrote " << player_path.string() << ": " << demo.players.size() << " bytes, " << records
            << " player records (" << records - kDemoFreeAgents - kDemoRookies << " on rosters, " << kDemoFreeAgents
            << " free agents, " << kDemoRookies << " rookies)\n";
  return 0;
}
