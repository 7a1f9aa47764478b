// SPDX-License-Identifier: MIT
// The editor at work, on a league whose rookie pool holds 30,000 players: saving
// the selected player (Alt+S: the record written and flushed, the pool's
// list rebuilt from the file, the player loaded again, the window painted),
// one keystroke's repaint (a digit typed into a rating box, then Tab), and
// a large paste into a name box.
// The program runs once per measurement; the timed loop is driven from the
// terminal each time the editor waits for input.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "bench_league.h"
#include "editor/ed_draft.h"
#include "editor/players.h"
#include "feed_terminal.h"
#include "program_steps.h"
#include "sized_league.h"

namespace {

// The largest player file, with 30,000 rookies.
constexpr bench::LeagueSize kLeague{32767, 700, 30000, 32 * 7700};
constexpr int16_t kRatingBoxes = 16;  // Text3(1) to Text3(16), one after the other in tab order

// Runs the program into the editor and hands every wait for input there to
// step; a failure to get there, or a window that should not come up, skips
// the benchmark with its reason.
void RunEditorBenchmark(benchmark::State& state, const std::function<bool(bench::FeedTerminal&)>& step) {
  const testing_support::TempDir folder;
  bench::WriteSizedLeague(kLeague, folder / bench::kLeagueName, folder / bench::kPlayerName);
  const testing_support::ScopedCurrentDir here(folder.path());
  std::string error;
  try {
    if (bench::RunInEditor(bench::kLeagueName, step) != 0) error = "the program did not end normally";
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty() && !state.error_occurred()) state.SkipWithError(error.c_str());
  state.counters["pool"] = RookieCount;
}

void BM_SavePlayer(benchmark::State& state) {
  RunEditorBenchmark(state, [&state](bench::FeedTerminal& t) {
    if (!state.KeepRunning()) return false;
    t.alt('s');
    return true;
  });
  state.SetItemsProcessed(state.iterations());
}

void BM_EditorKeystroke(benchmark::State& state) {
  int16_t next_box = 0;  // the rating box that has the focus; 0: none does
  bool started = false;
  bool paused = false;
  RunEditorBenchmark(state, [&](bench::FeedTerminal& t) {
    if (next_box == 0) {
      // Untimed: check where the last Tab went, then click the first rating box.
      if (started) {
        state.PauseTiming();
        paused = true;
        const tk::Form& form = Players();
        // Each box after the first was entered by Tab, which marks its
        // text: the typed digit replaced it.
        if (form.focused() != &form.control("Command1") || form.control("Text3", kRatingBoxes).Text() != "7" ||
            t.beeps() != 0) {
          state.SkipWithError("the keystrokes did not do what they should");
          return false;
        }
      }
      const bench::Cell box = bench::EditorCell("Text3", 1);
      t.click(box.col, box.row);
      next_box = 1;
      return true;
    }
    if (paused) {
      state.ResumeTiming();
      paused = false;
    }
    if (!state.KeepRunning()) return false;
    started = true;
    t.type("7").key(tk::Key::Tab);
    if (++next_box > kRatingBoxes) next_box = 0;
    return true;
  });
  // Two keystrokes an iteration, each with its repaint.
  state.SetItemsProcessed(state.iterations() * 2);
}

// 100 KB pasted into the last name box, as the terminal's bytes: decoding
// the bracketed paste, every character through the box's rules (the box
// keeps the 32,767 a text holds), and one repaint. Each paste goes into the
// box entered afresh by Tab, so it replaces the text before it. The limit
// is a second.
void BM_PasteIntoNameBox(benchmark::State& state) {
  const std::string paste = "\033[200~" + std::string(100 * 1000, 'n') + "\033[201~";
  bool clicked = false;
  RunEditorBenchmark(state, [&](bench::FeedTerminal& t) {
    if (!clicked) {
      const bench::Cell box = bench::EditorCell("Text1", 0);
      t.click(box.col, box.row);
      clicked = true;
      return true;
    }
    if (!state.KeepRunning()) return false;
    t.key(tk::Key::BackTab).key(tk::Key::Tab).bytes(paste);
    return true;
  });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(paste.size()));
}

}  // namespace

BENCHMARK(BM_SavePlayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PasteIntoNameBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorKeystroke)->Unit(benchmark::kMicrosecond);
