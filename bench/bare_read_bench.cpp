// SPDX-License-Identifier: MIT
// The baseline: the league's two files read with nothing of the program in
// between, each whole in one positioned read, and the years byte of every
// player record looked at.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_league.h"
#include "data/player_file.h"
#include "read_only_file.h"

namespace {

void BM_BareRead(benchmark::State& state) {
  const bench::BenchLeague league(static_cast<int32_t>(state.range(0)));
  std::vector<uint8_t> league_bytes(static_cast<size_t>(bench::kBenchLeagueBytes));
  std::vector<uint8_t> player_bytes(static_cast<size_t>(league.player_bytes()));
  int64_t years = 0;
  for (auto _ : state) {
    const bool complete = bench::ReadOnlyFile(league.league_path()).read_at(league_bytes, 0) &&
                          bench::ReadOnlyFile(league.player_path()).read_at(player_bytes, 0);
    if (!complete) {
      state.SkipWithError("short read of the league's files");
      break;
    }
    for (size_t at = kYearsOffset; at < player_bytes.size(); at += kPlayerRecordLength) years += player_bytes[at];
    benchmark::DoNotOptimize(years);
    benchmark::DoNotOptimize(league_bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * league.players());
  state.SetBytesProcessed(state.iterations() * (bench::kBenchLeagueBytes + league.player_bytes()));
}

}  // namespace

BENCHMARK(BM_BareRead)->Arg(4500)->Arg(32000)->Unit(benchmark::kMicrosecond);
