// SPDX-License-Identifier: MIT
// Opening a league as the program does it: the whole program on the scripted
// terminal, through the opening window and the file dialog. Timed is what
// follows the Enter on the league's name until the editor waits for input:
// both files opened, the four loading passes (teams, rookies, rosters, free
// agents) with their progress window, and the editor filled and painted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "bench_league.h"
#include "editor/ed_draft.h"
#include "program.h"
#include "program_steps.h"
#include "toolkit/forms/session.h"
#include "toolkit/terminal/scripted_terminal.h"

namespace {

struct LoadRun {
  std::string error;  // empty when the editor came up
  int64_t screens = 0;  // presented while loading
};

// One run of the program, entered with the timer paused; the timer runs only
// while the league loads.
LoadRun LoadOnce(benchmark::State& state) {
  LoadRun run;
  bool timing = false;
  bool name_typed = false;
  int64_t screens_before = 0;
  tk::ScriptedTerminal terminal;
  terminal.on_script_end([&](tk::ScriptedTerminal& t) {
    switch (bench::CurrentStage()) {
      case bench::Stage::Opening:
        t.key(tk::Key::Enter);
        return;
      case bench::Stage::Dialog:
        if (timing) throw std::runtime_error("the program did not open the league");
        if (!name_typed) {
          bench::TypeInNameBox(t, bench::kLeagueName);
          name_typed = true;
          return;
        }
        screens_before = static_cast<int64_t>(t.screens().size());
        timing = true;
        state.ResumeTiming();
        t.key(tk::Key::Enter);
        return;
      case bench::Stage::Editor:
        state.PauseTiming();
        timing = false;
        run.screens = static_cast<int64_t>(t.screens().size()) - screens_before;
        tk::Session::Current().End(tk::kExitNormal);
      case bench::Stage::Other:
        throw std::runtime_error("an unexpected window waits for input");
    }
  });
  try {
    if (RunQuillmoor(terminal) != tk::kExitNormal) run.error = "the program failed while loading";
  } catch (const std::exception& e) {
    run.error = e.what();
  } catch (const tk::ScriptExhausted&) {
    run.error = "the program still wanted input";
  }
  if (timing) state.PauseTiming();
  return run;
}

void BM_LoadLeague(benchmark::State& state) {
  const bench::BenchLeague league(static_cast<int32_t>(state.range(0)));
  const testing_support::ScopedCurrentDir here(league.folder());
  int64_t screens = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const LoadRun run = LoadOnce(state);
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    if (RookieCount != league.rookies() || FreeAgentCount != league.free_agents()) {
      state.SkipWithError("the pools are not the ones the league holds");
      break;
    }
    screens += run.screens;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * league.players());
  state.SetBytesProcessed(state.iterations() * (bench::kBenchLeagueBytes + league.player_bytes()));
  state.counters["screens"] = benchmark::Counter(static_cast<double>(screens), benchmark::Counter::kAvgIterations);
  state.counters["rookies"] = RookieCount;
  state.counters["free_agents"] = FreeAgentCount;
}

}  // namespace

BENCHMARK(BM_LoadLeague)->Arg(4500)->Arg(32000)->Unit(benchmark::kMillisecond);
