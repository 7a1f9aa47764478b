// SPDX-License-Identifier: MIT
// Reading every record of a player file: through the file services'
// get_record, which serves records from an aligned read-ahead block, against
// one positioned read per record.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "bench_league.h"
#include "data/player_file.h"
#include "read_only_file.h"
#include "toolkit/files/file_services.h"

namespace {

void BM_GetRecordEveryRecord(benchmark::State& state) {
  const bench::BenchLeague league(static_cast<int32_t>(state.range(0)));
  tk::FileServices files;
  if (!files.open(kPlayerFile, league.player_path().string(), tk::FileAccess::Random, kPlayerRecordLength, true).ok()) {
    state.SkipWithError("cannot open the player file");
    return;
  }
  std::array<uint8_t, kPlayerRecordLength> record{};
  int64_t years = 0;
  for (auto _ : state) {
    // As at the start of every event: the next read goes to the disk.
    files.drop_read_ahead();
    for (int64_t r = 1; r <= league.players(); ++r) {
      files.get_record(kPlayerFile, r, record);
      years += record[kYearsOffset];
    }
    benchmark::DoNotOptimize(years);
  }
  state.SetItemsProcessed(state.iterations() * league.players());
  state.SetBytesProcessed(state.iterations() * league.player_bytes());
}

void BM_PreadEveryRecord(benchmark::State& state) {
  const bench::BenchLeague league(static_cast<int32_t>(state.range(0)));
  const bench::ReadOnlyFile file(league.player_path());
  std::array<uint8_t, kPlayerRecordLength> record{};
  int64_t years = 0;
  for (auto _ : state) {
    for (int64_t r = 0; r < league.players(); ++r) {
      if (!file.read_at(record, r * kPlayerRecordLength)) {
        state.SkipWithError("short read of the player file");
        break;
      }
      years += record[kYearsOffset];
    }
    benchmark::DoNotOptimize(years);
  }
  state.SetItemsProcessed(state.iterations() * league.players());
  state.SetBytesProcessed(state.iterations() * league.player_bytes());
}

}  // namespace

BENCHMARK(BM_GetRecordEveryRecord)->Arg(4500)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreadEveryRecord)->Arg(4500)->Arg(32000)->Unit(benchmark::kMicrosecond);
