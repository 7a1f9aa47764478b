// SPDX-License-Identifier: MIT
#include "free_cores.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace bench {
namespace {

// Finds the least loaded cores from the growth of the kernel's per-core tick counters, then
// restricts the process to them. CoreTicks takes one snapshot; PinToFreeCores takes two around a
// sleep, ranks the allowed cores by busy share and sets the affinity last, so an early return
// leaves it as it was.
struct Ticks {
  unsigned long long busy = 0;
  unsigned long long all = 0;
};

// Per core, the time it has spent busy and in all, from /proc/stat.
std::map<int, Ticks> CoreTicks() {
  std::map<int, Ticks> cores;
  std::ifstream stat("/proc/stat");
  std::string line;
  while (std::getline(stat, line)) {
    // The digit test drops the line that sums all cores: its first count would be read as a core
    // number.
    if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
    std::istringstream fields(line.substr(3));
    int core = 0;
    fields >> core;
    unsigned long long value = 0;
    Ticks ticks;
    for (int k = 0; fields >> value; ++k) {
      ticks.all += value;
      if (k != 3 && k != 4) ticks.busy += value;  // idle and iowait are free time
    }
    cores[core] = ticks;
  }
  return cores;
}

}  // namespace

std::string PinToFreeCores(int count) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return "not pinned: the cores allowed are not known";
  const auto before = CoreTicks();
  // The other programs' load, measured over a quarter of a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  const auto after = CoreTicks();
  std::vector<std::pair<double, int>> busy;  // share of the time busy, core
  for (const auto& [core, now] : after) {
    const auto then = before.find(core);
    // A core missing from the first snapshot has no growth to measure.
    if (then == before.end() || !CPU_ISSET(core, &allowed)) continue;
    const unsigned long long all = now.all - then->second.all;
    // No growth counts as free and avoids dividing by zero; 5 busy ticks of 25 give 0.2, shown as
    // 20%.
    busy.emplace_back(all == 0 ? 0.0 : static_cast<double>(now.busy - then->second.busy) / static_cast<double>(all),
                      core);
  }
  if (static_cast<int>(busy.size()) < count) return "not pinned: fewer cores than wanted";
  // Sorts by share, then by core number, so ties go to the lower core.
  std::sort(busy.begin(), busy.end());
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  std::string line = "pinned to cores";
  for (int k = 0; k < count; ++k) {
    CPU_SET(busy[static_cast<size_t>(k)].second, &chosen);
    char part[64];
    std::snprintf(part, sizeof part, " %d (%.0f%% busy)", busy[static_cast<size_t>(k)].second,
                  100 * busy[static_cast<size_t>(k)].first);
    line += part;
  }
  // Pid 0 is the calling thread; threads and programs it starts later inherit the mask.
  if (sched_setaffinity(0, sizeof chosen, &chosen) != 0) return "not pinned: the system refused";
  return line;
}

}  // namespace bench
