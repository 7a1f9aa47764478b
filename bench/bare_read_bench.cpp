// The baseline: the league's two files read with nothing of the program in
// between. The whole league file in one read, then every 51-byte record of
// the player file with a positioned read of its own.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bench_league.h"
#include "data/player_file.h"
#include "read_only_file.h"

namespace {

void BM_BareRead(benchmark::State& state) {
  const bench::BenchLeague league(static_cast<int32_t>(state.range(0)));
  std::vector<uint8_t> league_bytes(static_cast<size_t>(bench::kBenchLeagueBytes));
  std::array<uint8_t, kPlayerRecordLength> record{};
  int64_t years = 0;
  for (auto _ : state) {
    bool complete = bench::ReadOnlyFile(league.league_path()).read_at(league_bytes, 0);
    const bench::ReadOnlyFile players(league.player_path());
    for (int32_t r = 0; complete && r < league.players(); ++r) {
      complete = players.read_at(record, int64_t{r} * kPlayerRecordLength);
      years += record[kYearsOffset];
    }
    if (!complete) {
      state.SkipWithError("short read of the league's files");
      break;
    }
    benchmark::DoNotOptimize(years);
    benchmark::DoNotOptimize(league_bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * league.players());
  state.SetBytesProcessed(state.iterations() * (bench::kBenchLeagueBytes + league.player_bytes()));
}

}  // namespace

BENCHMARK(BM_BareRead)->Arg(4500)->Arg(32000)->Unit(benchmark::kMicrosecond);
