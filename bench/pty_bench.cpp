// SPDX-License-Identifier: MIT
// What a user feels, measured on the real program: quillmoor runs on a
// pseudo-terminal of 80 x 25 cells (TERM=xterm-256color) and each step is
// timed from the keys or click that ask for it to the last byte of the frame
// that answers, when the output goes quiet. Each step is timed, in the same
// run, on a limit program that does the same reads whole and draws the same
// frame with ncurses. A run is made of rounds (--rounds, at least 5), each
// of --samples samples of the program and the limit taken in turn; each
// figure is the median over the rounds of the ratio of the program's median
// to the limit's, with the range of those ratios, and its goal is judged on
// that median, so that one busy moment of the machine does not decide it.
// The leagues are made afresh in a temporary folder. The file dialog on
// large folders has a benchmark of its own, dialog_bench.
//
//   pty_bench [--rounds R] [--samples N] [--program PATH] [--pin] [--start-up]
//
// --program times another build of quillmoor (an older one, say) against
// the same limits. --pin keeps the benchmark and the programs it runs on the
// two cores that are least busy when it starts, for a machine that does
// other work meanwhile.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/player_file.h"
#include "free_cores.h"
#include "pty_program.h"
#include "sized_league.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using bench::PtyProgram;

// The editor's controls, as 1-based terminal cells for a mouse report.
struct Cell {
  int col;
  int row;
};
constexpr Cell kLastNameBox{48, 3};
constexpr Cell kRookiesOption{8, 5};
constexpr Cell kFreeAgentsOption{8, 6};
constexpr Cell kFirstActualRating{36, 11};  // at the end of its text

// SGR mouse reports of the left button at a cell.
std::string Press(Cell at) { return "\x1b[<0;" + std::to_string(at.col) + ";" + std::to_string(at.row) + "M"; }
std::string Release(Cell at) { return "\x1b[<0;" + std::to_string(at.col) + ";" + std::to_string(at.row) + "m"; }

// Presses the button on a cell of a control without the focus and lets the
// program answer; the release, which makes the click, is left to the
// caller. Press and release go in two pieces, as they come from a user's
// hand.
void PressOn(PtyProgram& p, Cell at, const char* what) {
  p.send(Press(at));
  p.settle(what);
}

// A click on a text box, which answers the press only.
void ClickInBox(PtyProgram& p, Cell at, const char* what) {
  PressOn(p, at, what);
  p.send(Release(at));
  p.drain(what);
}

const std::string kEnter = "\r";
const std::string kAltS = "\x1bs";
const std::string kAltX = "\x1bx";
const std::string kEnd = "\x1bOF";
const std::string kBackspace = "\x7f";

bool AnyOutput(std::string_view output) { return !output.empty(); }

struct League {
  fs::path folder;
  std::string name;  // the league file's name in the folder
  fs::path league() const { return folder / name; }
  fs::path players() const { return folder / (name.substr(0, name.size() - 4) + ".PYR"); }
};

// Every sample of one step, for the program and for the limit.
struct Step {
  std::vector<double> program;
  std::vector<double> limit;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string LastNameOnDisk(const League& league) {
  const std::vector<uint8_t> bytes = testing_support::ReadFileBytes(league.players());
  std::string name(bytes.begin() + kLastNameOffset, bytes.begin() + kLastNameOffset + kNameWidth);
  return name.substr(0, name.find_first_of(std::string("\0 ", 2)));
}

// The editor's figures of one league, sampled once per run of the program.
struct EditorSteps {
  Step start, save, to_free_agents, to_rookies, digit;
  std::vector<long> program_rss_kb, limit_rss_kb;
};

// One run of quillmoor: into the editor on the league; when editing, a
// switch to the free agents and back, a digit typed into a rating box and a
// save under a new last name; then the exit command.
void SampleProgram(const char* quillmoor, const League& league, int sample, EditorSteps& steps, bool editing) {
  PtyProgram p({quillmoor}, league.folder);
  p.settle("the opening window");
  p.send(kEnter);
  p.settle("the file dialog");
  p.send(league.name);
  p.settle("the league's name typed");
  const auto asked = p.send(kEnter);
  steps.start.program.push_back(
      p.await(asked, [](std::string_view out) { return bench::Shows(out, "Free Agents"); }, "the editor"));
  if (editing) {
    PressOn(p, kFreeAgentsOption, "the press on the free agents");
    const auto left = p.send(Release(kFreeAgentsOption));
    steps.to_free_agents.program.push_back(p.await(left, AnyOutput, "the free agents listed"));
    PressOn(p, kRookiesOption, "the press on the rookies");
    const auto clicked = p.send(Release(kRookiesOption));
    steps.to_rookies.program.push_back(p.await(clicked, AnyOutput, "the rookies listed again"));

    ClickInBox(p, kFirstActualRating, "the rating box focused");
    const auto typed = p.send("7");
    steps.digit.program.push_back(p.await(typed, AnyOutput, "the digit echoed"));
    p.send(kBackspace);
    p.settle("the digit taken back");

    // A new last name for the first rookie, so the save changes his line.
    const std::string name = std::string("Zed") + static_cast<char>('a' + sample % 26) +
                             static_cast<char>('a' + sample / 26 % 26);
    ClickInBox(p, kLastNameBox, "the last name box focused");
    std::string clear = kEnd;
    for (int i = 0; i < kNameWidth + 2; ++i) clear += kBackspace;
    p.send(clear + name);
    p.settle("the new last name typed");
    const auto saved = p.send(kAltS);
    steps.save.program.push_back(p.await(saved, AnyOutput, "the save"));
    if (LastNameOnDisk(league) != name) throw std::runtime_error("the save did not write the new name");
  }
  p.send(kAltX);
  const PtyProgram::Ending end = p.wait_for_end();
  if (end.status != 0) throw std::runtime_error("quillmoor ended with status " + std::to_string(end.status));
  steps.program_rss_kb.push_back(end.peak_rss_kb);
}

void SampleLimit(const char* limit, const League& league, EditorSteps& steps, bool editing) {
  PtyProgram p({limit, "editor", league.league().string(), league.players().string()}, league.folder);
  p.settle("the limit's start");
  const auto asked = p.send(kEnter);
  steps.start.limit.push_back(
      p.await(asked, [](std::string_view out) { return bench::Shows(out, "Free Agents"); }, "the limit's frame"));
  if (editing) {
    for (Step* to : {&steps.to_free_agents, &steps.to_rookies}) {
      const auto switched = p.send("p");
      to->limit.push_back(p.await(switched, AnyOutput, "the limit's redraw"));
    }
    const auto typed = p.send("7");
    steps.digit.limit.push_back(p.await(typed, AnyOutput, "the limit's echo"));
    p.send(kBackspace);
    p.settle("the limit's echo taken back");
    const auto saved = p.send("s");
    steps.save.limit.push_back(p.await(saved, AnyOutput, "the limit's save"));
  }
  p.send("q");
  const PtyProgram::Ending end = p.wait_for_end();
  if (end.status != 0) throw std::runtime_error("the limit program failed");
  steps.limit_rss_kb.push_back(end.peak_rss_kb);
}

EditorSteps SampleEditor(const char* quillmoor, const char* limit, const League& league, int samples, bool editing) {
  EditorSteps steps;
  for (int i = 0; i < samples; ++i) {
    SampleProgram(quillmoor, league, i, steps, editing);
    SampleLimit(limit, league, steps, editing);
  }
  return steps;
}

// Writes a league of that size into its own folder below root.
League MakeLeague(const fs::path& root, const std::string& folder, const std::string& name,
                  const bench::LeagueSize& size) {
  League league{root / folder, name};
  fs::create_directories(league.folder);
  bench::WriteSizedLeague(size, league.league(), league.players());
  return league;
}

int g_failures = 0;

using bench::Clock;
void Row(const char* what, const std::vector<Step>& rounds, double goal);

const std::string kDown = "\x1bOB";

// The first line of the pool list, as a 1-based terminal cell.
constexpr Cell kFirstListLine{3, 7};

// Over a slow link: the editor on the league, a click on the list's first
// line, then Down held for 150 keys at 30 a second while the output drains at
// the link's rate. The time from the last key until the screen is final,
// next to the time the final frame needs on that link: the bytes of one
// Down where the held key ends, counted on a fast link in the same run.
struct SlowLink {
  double final_ms = 0;
  double frame_ms = 0;
};

size_t OneDownFrameBytes(const char* quillmoor, const League& league) {
  PtyProgram p({quillmoor, league.name}, league.folder);
  p.await(Clock::now(), [](std::string_view out) { return bench::Shows(out, "Free Agents"); }, "the editor");
  p.send(Press(kFirstListLine) + Release(kFirstListLine));
  p.drain("the first line selected");
  // Where the held key ends, the list scrolls with every Down.
  for (int k = 0; k < 150; ++k) p.send(kDown);
  p.drain("150 Downs");
  const size_t before = p.bytes_read();
  p.send(kDown);
  p.settle("one line down");
  const size_t bytes = p.bytes_read() - before;
  p.send(kAltX);
  p.wait_for_end();
  return bytes;
}

SlowLink SampleSlowLink(const char* quillmoor, const League& league, int rate, size_t frame_bytes) {
  PtyProgram p({quillmoor, league.name}, league.folder);
  p.set_link_rate(rate);
  p.await(Clock::now(), [](std::string_view out) { return bench::Shows(out, "Free Agents"); }, "the editor",
          std::chrono::milliseconds(300), std::chrono::milliseconds(60000));
  p.send(Press(kFirstListLine) + Release(kFirstListLine));
  p.await(Clock::now(), [](std::string_view) { return true; }, "the first line selected",
          std::chrono::milliseconds(300), std::chrono::milliseconds(60000));
  constexpr int kKeys = 150;
  const Clock::time_point start = Clock::now();
  Clock::time_point last_key;
  for (int k = 0; k < kKeys; ++k) {
    p.read_until(start + std::chrono::microseconds(k * 1000000 / 30));
    last_key = p.send(kDown);
  }
  p.await(last_key, [](std::string_view) { return true; }, "the screen final", std::chrono::milliseconds(500),
          std::chrono::milliseconds(300000));
  SlowLink result;
  result.final_ms = std::chrono::duration<double, std::milli>(p.link_done() - last_key).count();
  result.frame_ms = 1000.0 * static_cast<double>(frame_bytes) / rate;
  p.send(kAltX);
  p.wait_for_end();
  return result;
}

// Start-up on a named league, from the program's start to the last byte of
// the editor's frame, over a link whose position answers take round_trip
// (or on a terminal that never answers), next to the limit program started
// with Enter typed ahead. The output's one-way delay, half the round trip,
// is the same for both and added to both.
Step SampleStartUp(const char* quillmoor, const char* limit, const League& league, int samples,
                   std::chrono::milliseconds round_trip, bool answers) {
  Step step;
  const auto shows_editor = [](std::string_view out) { return bench::Shows(out, "Free Agents"); };
  // A frame waiting for an answer comes up to a round trip after the one
  // before: the output is quiet only after longer than that.
  const auto quiet = round_trip + std::chrono::milliseconds(100);
  const double one_way_ms = static_cast<double>(round_trip.count()) / 2;
  for (int i = 0; i < samples; ++i) {
    {
      const auto started = Clock::now();
      PtyProgram p({quillmoor, league.name}, league.folder);
      p.set_round_trip(round_trip);
      p.set_answers(answers);
      step.program.push_back(p.await(started, shows_editor, "the editor", quiet) + one_way_ms);
      p.send(kAltX);
      p.wait_for_end();
    }
    {
      const auto started = Clock::now();
      PtyProgram p({limit, "editor", league.league().string(), league.players().string()}, league.folder);
      p.send(kEnter);
      step.limit.push_back(p.await(started, shows_editor, "the limit's frame", quiet) + one_way_ms);
      p.send("q");
      p.wait_for_end();
    }
  }
  return step;
}

// What the slowed reads' log says of one file: the most times one byte of
// it was read, and the reads made.
struct FileReads {
  int most = 0;
  int calls = 0;
};

// The program started on a league whose every read takes 0.1 s longer (a
// network share, a USB stick): the longest time the screen stands still
// until the editor is drawn, which passes' titles were drawn, in order, and
// how many times the most read byte of each file was read.
struct SlowLoading {
  double longest_still_ms = 0;
  std::string titles;  // those drawn, in the order drawn
  FileReads league, players;
};

FileReads ReadsOf(const fs::path& log, const fs::path& file) {
  const auto length = static_cast<int64_t>(fs::file_size(file));
  std::map<int64_t, int> edges;  // +1 where a read starts, -1 where it ends (within the file)
  FileReads reads;
  std::ifstream in(log);
  std::string name;
  int64_t offset = 0, count = 0;
  while (in >> name >> offset >> count) {
    if (name != file.filename().string()) continue;
    ++reads.calls;
    const int64_t end = std::min(length, offset + count);
    if (offset >= end) continue;
    ++edges[offset];
    --edges[end];
  }
  int now = 0;
  for (const auto& [where, change] : edges) reads.most = std::max(reads.most, now += change);
  return reads;
}

SlowLoading SampleSlowLoading(const char* quillmoor, const League& league) {
  SlowLoading result;
  const fs::path log = league.folder / "reads.log";
  PtyProgram p({quillmoor, league.name}, league.folder,
               {{"LD_PRELOAD", SLOW_READS_LIBRARY}, {"SLOW_READS_MS", "100"}, {"SLOW_READS_LOG", log.string()}});
  Clock::time_point last_change = Clock::now();
  size_t bytes = 0;
  const Clock::time_point give_up = last_change + std::chrono::seconds(300);
  while (!bench::Shows(p.output(), "Free Agents")) {
    if (Clock::now() > give_up) throw std::runtime_error("the editor did not come on slow reads");
    p.read_until(Clock::now() + std::chrono::milliseconds(2));
    if (p.bytes_read() != bytes) {
      const Clock::time_point now = Clock::now();
      result.longest_still_ms =
          std::max(result.longest_still_ms, std::chrono::duration<double, std::milli>(now - last_change).count());
      last_change = now;
      bytes = p.bytes_read();
    }
  }
  result.league = ReadsOf(log, league.league());
  result.players = ReadsOf(log, league.players());
  const std::string shown = bench::VisibleText(p.output());
  size_t at = 0;
  for (const char* title : {"LoadingTeams", "LookingForRookies", "ProcessingRosters", "LookingForFreeAgents"}) {
    const size_t found = shown.find(title, at);
    if (found == std::string::npos) continue;
    result.titles += (result.titles.empty() ? "" : ", ") + std::string(title);
    at = found;
  }
  p.send(kAltX);
  p.wait_for_end();
  return result;
}

// A flood in the editor: 96 MB of one control string of random printable
// bytes, then 4 MB of letters typed into a name box, then Ctrl+C: the peak
// resident set over the idle one, and the time from Ctrl+C to the end.
struct Flood {
  long idle_kb = 0;
  long peak_kb = 0;
  double interrupt_ms = 0;
};

Flood SampleFlood(const char* quillmoor, const League& league) {
  Flood flood;
  PtyProgram p({quillmoor, league.name}, league.folder);
  p.await(Clock::now(), [](std::string_view out) { return bench::Shows(out, "Free Agents"); }, "the editor");
  p.send("\t");
  p.drain("the name box focused");
  flood.idle_kb = p.rss_kb();
  std::string chunk(1 << 20, 'q');
  uint32_t seed = 1;
  p.send("\x1b]");
  for (int mb = 0; mb < 96; ++mb) {
    for (char& c : chunk) {
      seed = seed * 1103515245u + 12345u;
      c = static_cast<char>(0x20 + (seed >> 16) % 0x5F);
    }
    p.send(chunk);
  }
  p.send("\a");
  const std::string letters(64 * 1024, 'a');
  for (int k = 0; k < 64; ++k) p.send(letters);
  const auto interrupted = p.send("\x03");
  const PtyProgram::Ending end = p.wait_for_end();
  flood.interrupt_ms = std::chrono::duration<double, std::milli>(Clock::now() - interrupted).count();
  if (end.status != 130) throw std::runtime_error("Ctrl+C after the flood ended with status " + std::to_string(end.status));
  flood.peak_kb = end.peak_rss_kb;
  return flood;
}

void FloodRows(const char* quillmoor, const League& league) {
  const Flood flood = SampleFlood(quillmoor, league);
  const double growth_mb = static_cast<double>(flood.peak_kb - flood.idle_kb) / 1024;
  const bool rss_ok = growth_mb <= 4;
  const bool interrupt_ok = flood.interrupt_ms <= 100;
  if (!rss_ok) ++g_failures;
  if (!interrupt_ok) ++g_failures;
  std::printf("%-52s %9.2f MB %9.2f MB %15s   <= 4 MB %s\n", "flood of 100 MB: peak RSS over idle (idle)", growth_mb,
              static_cast<double>(flood.idle_kb) / 1024, "", rss_ok ? "ok" : "OVER");
  std::printf("%-52s %9.0f ms %12s %15s   <= 100 ms %s\n", "flood of 100 MB: Ctrl+C -> ended", flood.interrupt_ms, "", "",
              interrupt_ok ? "ok" : "OVER");
}

// Bytes sent for an action, next to the bytes of the same change drawn in
// one step.
struct Bytes {
  size_t program = 0;
  size_t limit = 0;
};

// Keys typed before the program has drawn anything (OK, the league's name,
// Enter) against the program started on the league, which draws only the
// editor.
Bytes SampleTypedAhead(const char* quillmoor, const League& league) {
  Bytes bytes;
  const auto shows_editor = [](std::string_view out) { return bench::Shows(out, "Free Agents"); };
  {
    PtyProgram p({quillmoor}, league.folder);
    p.send(kEnter + league.name + kEnter);
    p.await(Clock::now(), shows_editor, "the editor after keys typed ahead");
    bytes.program = p.bytes_read();
    p.send(kAltX);
    p.wait_for_end();
  }
  {
    PtyProgram p({quillmoor, league.name}, league.folder);
    p.await(Clock::now(), shows_editor, "the editor alone");
    bytes.limit = p.bytes_read();
    p.send(kAltX);
    p.wait_for_end();
  }
  return bytes;
}

// Ten digits typed fast into the emptied last name box, against the same
// ten pasted at once (one event, one frame).
Bytes SampleFastDigits(const char* quillmoor, const League& league) {
  Bytes bytes;
  PtyProgram p({quillmoor, league.name}, league.folder);
  p.await(Clock::now(), [](std::string_view out) { return bench::Shows(out, "Free Agents"); }, "the editor");
  ClickInBox(p, kLastNameBox, "the last name box focused");
  std::string clear = kEnd;
  for (int i = 0; i < kNameWidth + 2; ++i) clear += kBackspace;
  p.send(clear);
  p.drain("the box emptied");
  size_t before = p.bytes_read();
  p.send("1234567890");
  p.drain("ten digits typed");
  bytes.program = p.bytes_read() - before;
  p.send(clear);
  p.drain("the box emptied again");
  before = p.bytes_read();
  p.send("\x1b[200~1234567890\x1b[201~");
  p.drain("ten digits pasted");
  bytes.limit = p.bytes_read() - before;
  // Ctrl+C leaves at once, writing nothing; Exit would ask about the change.
  p.send("\x03");
  p.wait_for_end();
  return bytes;
}

void BytesRow(const char* what, const std::vector<Bytes>& samples, double goal) {
  std::vector<double> program, limit;
  for (const Bytes& b : samples) {
    program.push_back(static_cast<double>(b.program));
    limit.push_back(static_cast<double>(b.limit));
  }
  const double ratio = Median(limit) > 0 ? Median(program) / Median(limit) : 0;
  const bool ok = ratio <= goal;
  if (!ok) ++g_failures;
  std::printf("%-52s %9.0f B  %9.0f B  %6.2f %8s   <= %-4g %s\n", what, Median(program), Median(limit), ratio, "", goal,
              ok ? "ok" : "OVER");
}

// Loading a 20,000-record league on reads slowed to 0.1 s: the screen is
// never still for more than a second, each file is read once, and the
// titles of the passes that read come in order.
void SlowLoadingRow(const char* quillmoor, const fs::path& root) {
  const League league = MakeLeague(root, "slow", "SLOW.LGE", {20000, 400, 2000, 400 * 7700 / 22});
  const SlowLoading loading = SampleSlowLoading(quillmoor, league);
  const bool ok = loading.longest_still_ms <= 1000;
  if (!ok) ++g_failures;
  std::printf("%-52s %9.0f ms %12s %15s   <= 1 s %s\n", "reads slowed to 0.1 s: longest still screen",
              loading.longest_still_ms, "", "", ok ? "ok" : "OVER");
  // Each file read once: no byte twice, in as many reads as it has blocks
  // of the read-ahead (64 KiB).
  const auto file_row = [](const fs::path& file, const FileReads& reads) {
    const auto blocks = static_cast<int>((fs::file_size(file) + 65535) / 65536);
    const bool once = reads.most == 1 && reads.calls == blocks;
    if (!once) ++g_failures;
    const std::string what = "  " + file.filename().string() + ": most reads of a byte; reads / 64 KiB blocks";
    std::printf("%-52s %9d    %6d / %-5d %15s   1, 1 %s\n", what.c_str(), reads.most, reads.calls, blocks, "",
                once ? "ok" : "OVER");
  };
  file_row(league.league(), loading.league);
  file_row(league.players(), loading.players);
  const bool in_order = loading.titles.starts_with("LoadingTeams, LookingForRookies");
  if (!in_order) ++g_failures;
  std::printf("%-52s %s %s\n", "  pass titles drawn, in order:", loading.titles.c_str(), in_order ? "ok" : "MISSING");
}

void SlowLinkRow(const char* what, const std::vector<SlowLink>& samples, double goal) {
  Step step;
  for (const SlowLink& s : samples) {
    step.program.push_back(s.final_ms);
    step.limit.push_back(s.frame_ms);
  }
  Row(what, {step}, goal);
}

// One step's figure over the rounds: the medians of the program's and the
// limit's medians, and the median and range of the rounds' ratios.
struct Figure {
  double program = 0, limit = 0, ratio = 0, low = 0, high = 0;
};

Figure FigureOf(const std::vector<Step>& rounds) {
  std::vector<double> programs, limits, ratios;
  for (const Step& round : rounds) {
    const double program = Median(round.program), limit = Median(round.limit);
    programs.push_back(program);
    limits.push_back(limit);
    ratios.push_back(limit > 0 ? program / limit : 0);
  }
  if (ratios.empty()) return {};
  return {Median(programs), Median(limits), Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
          *std::max_element(ratios.begin(), ratios.end())};
}

void Row(const char* what, const std::vector<Step>& rounds, double goal) {
  const Figure f = FigureOf(rounds);
  const bool ok = f.ratio <= goal;
  if (!ok) ++g_failures;
  std::printf("%-52s %9.2f ms %9.2f ms %6.2f %4.2f-%-4.2f   <= %-4g %s\n", what, f.program, f.limit, f.ratio, f.low,
              f.high, goal, ok ? "ok" : "OVER");
}

// Growth from the small league to the big one: per round the ratio of the
// program's medians, 32 times the records at most 1.2 times 32 the time.
void LinearityRow(const char* what, const std::vector<Step>& rounds) {
  const Figure f = FigureOf(rounds);
  const bool ok = f.ratio <= 32 * 1.2;
  if (!ok) ++g_failures;
  std::printf("%-52s %9.2f ms %9.2f ms %6.2f %4.2f-%-4.2f   <= 38.4 %s\n", what, f.limit, f.program, f.ratio, f.low,
              f.high, ok ? "ok" : "OVER");
}

double MedianKb(std::vector<long> values) {
  std::vector<double> v(values.begin(), values.end());
  return Median(v);
}

// Letters typed in the pool list, each the same letter again: each moves
// the selection to the next line whose last name starts with it (the
// search for the doubled letter finds none first). Per letter, the time
// from the key to the frame that answers it.
std::vector<double> SampleSearch(const char* quillmoor, const League& league) {
  PtyProgram p({quillmoor, league.name}, league.folder);
  p.await(Clock::now(), [](std::string_view out) { return bench::Shows(out, "Free Agents"); }, "the editor");
  p.send(Press(kFirstListLine) + Release(kFirstListLine));
  p.drain("the first line selected");
  std::vector<double> times;
  // Record 1 is James Johnson; every twelfth record of each run of 144 is
  // a Johnson too.
  for (int k = 0; k < 24; ++k) {
    const auto typed = p.send("j");
    times.push_back(p.await(typed, AnyOutput, "the next Johnson found"));
  }
  p.send(kAltX);
  p.wait_for_end();
  return times;
}

// The steps of the editor's rounds, one member of EditorSteps.
std::vector<Step> StepOf(const std::vector<EditorSteps>& rounds, Step EditorSteps::*step) {
  std::vector<Step> steps;
  for (const EditorSteps& round : rounds) steps.push_back(round.*step);
  return steps;
}

// The program's samples of one step on two leagues, as a step whose limit
// is the small league's.
std::vector<Step> Growth(const std::vector<EditorSteps>& small, const std::vector<EditorSteps>& large,
                         Step EditorSteps::*step) {
  std::vector<Step> steps;
  for (size_t r = 0; r < std::min(small.size(), large.size()); ++r)
    steps.push_back({(large[r].*step).program, (small[r].*step).program});
  return steps;
}

std::vector<long> AllRss(const std::vector<EditorSteps>& rounds, std::vector<long> EditorSteps::*rss) {
  std::vector<long> all;
  for (const EditorSteps& round : rounds) all.insert(all.end(), (round.*rss).begin(), (round.*rss).end());
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  int samples = 3;
  int rounds = 5;
  const char* quillmoor = QUILLMOOR_BINARY;
  bool start_up_only = false;
  bool pin = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc) samples = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(5, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) quillmoor = argv[++i];
    else if (std::strcmp(argv[i], "--start-up") == 0) start_up_only = true;
    else if (std::strcmp(argv[i], "--pin") == 0) pin = true;
    else {
      std::fprintf(stderr, "usage: %s [--rounds R] [--samples N] [--program PATH] [--pin] [--start-up]\n", argv[0]);
      return 2;
    }
  }
  if (pin) std::printf("%s\n", bench::PinToFreeCores(2).c_str());
  std::printf("%d rounds of %d samples of each step; a figure is the median of the rounds' ratios and their range\n",
              rounds, samples);
  const char* limit = LIMIT_BINARY;
  const auto header = [] {
    std::printf("\n%-52s %12s %12s %15s   %s\n", "step", "quillmoor", "limit", "ratio  range", "goal");
  };
  if (start_up_only) {
    // Only the start-up, slow-reads and flood rows, on the small league.
    try {
      const testing_support::TempDir root;
      const League small = MakeLeague(root.path(), "small", "SMALL.LGE", {1024, 22, 938, 7700});
      std::vector<Step> far, unanswered;
      for (int r = 0; r < rounds; ++r) {
        far.push_back(SampleStartUp(quillmoor, limit, small, samples, std::chrono::milliseconds(200), true));
        unanswered.push_back(SampleStartUp(quillmoor, limit, small, samples, std::chrono::milliseconds(0), false));
      }
      header();
      Row("start-up, 200 ms round trips, 1,024 records", far, 1.25);
      Row("start-up, a terminal that never answers", unanswered, 1.5);
      SlowLoadingRow(quillmoor, root.path());
      FloodRows(quillmoor, small);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pty_bench: %s\n", e.what());
      return 1;
    }
    return g_failures == 0 ? 0 : 1;
  }
  try {
    const testing_support::TempDir root;
    std::printf("Making the leagues in %s ...\n", root.path().c_str());
    // The largest player file; 700 teams; 30,000 rookies; the league file
    // 32 times the small one.
    const League big = MakeLeague(root.path(), "big", "BIG.LGE", {32767, 700, 30000, 32 * 7700});
    const League wide = MakeLeague(root.path(), "wide", "WIDE.LGE", {32767, 700, 30000, 4 * 1024 * 1024});
    // One thirty-second of the big league in every part.
    const League small = MakeLeague(root.path(), "small", "SMALL.LGE", {1024, 22, 938, 7700});

    std::vector<EditorSteps> on_big, on_wide, on_small;
    std::vector<Step> start_far, start_unanswered, search;
    for (int r = 0; r < rounds; ++r) {
      std::printf("Round %d of %d ...\n", r + 1, rounds);
      std::fflush(stdout);
      on_big.push_back(SampleEditor(quillmoor, limit, big, samples, true));
      on_wide.push_back(SampleEditor(quillmoor, limit, wide, samples, false));
      on_small.push_back(SampleEditor(quillmoor, limit, small, samples, true));
      start_far.push_back(SampleStartUp(quillmoor, limit, small, samples, std::chrono::milliseconds(200), true));
      start_unanswered.push_back(SampleStartUp(quillmoor, limit, small, samples, std::chrono::milliseconds(0), false));
      Step letters;
      for (int i = 0; i < samples; ++i) {
        const std::vector<double> large = SampleSearch(quillmoor, big);
        const std::vector<double> few = SampleSearch(quillmoor, small);
        letters.program.insert(letters.program.end(), large.begin(), large.end());
        letters.limit.insert(letters.limit.end(), few.begin(), few.end());
      }
      search.push_back(letters);
    }
    std::vector<Bytes> typed_ahead, digits;
    for (int i = 0; i < samples; ++i) {
      typed_ahead.push_back(SampleTypedAhead(quillmoor, big));
      digits.push_back(SampleFastDigits(quillmoor, big));
    }
    std::printf("Over a slow link ...\n");
    const size_t frame_bytes = OneDownFrameBytes(quillmoor, small);
    const std::vector<SlowLink> at_56k{SampleSlowLink(quillmoor, small, 5600, frame_bytes)};
    const std::vector<SlowLink> at_9600{SampleSlowLink(quillmoor, small, 960, frame_bytes)};

    header();
    Row("start -> editor drawn, 700 teams, 32,767 records", StepOf(on_big, &EditorSteps::start), 1.5);
    Row("start -> editor drawn, 4 MiB league", StepOf(on_wide, &EditorSteps::start), 1.5);
    Row("save (Alt+S), 30,000-line pool / pwrite+fdatasync+frame", StepOf(on_big, &EditorSteps::save), 3);
    Row("switch from the 30,000 rookies / full-frame redraw", StepOf(on_big, &EditorSteps::to_free_agents), 5);
    Row("switch to the 30,000 rookies / full-frame redraw", StepOf(on_big, &EditorSteps::to_rookies), 5);
    Row("one digit typed / one-cell echo", StepOf(on_big, &EditorSteps::digit), 1.25);
    Row("search, a letter: 30,000 lines / 938 lines", search, 2);
    Row("start-up, 200 ms round trips, 1,024 records", start_far, 1.25);
    Row("start-up, a terminal that never answers", start_unanswered, 1.5);
    SlowLoadingRow(quillmoor, root.path());
    FloodRows(quillmoor, small);
    BytesRow("bytes: keys typed ahead at start / editor's frame", typed_ahead, 1.2);
    BytesRow("bytes: 10 fast digits / the same pasted at once", digits, 2);
    SlowLinkRow("56k: 150 Downs, last key -> final / one frame", at_56k, 3);
    SlowLinkRow("9,600: 150 Downs, last key -> final / one frame", at_9600, 3);

    std::printf("%-52s %9.2f MB %9.2f MB\n", "peak RSS, 1,024-record league (program / limit)",
                MedianKb(AllRss(on_small, &EditorSteps::program_rss_kb)) / 1024,
                MedianKb(AllRss(on_small, &EditorSteps::limit_rss_kb)) / 1024);
    const double rss = MedianKb(AllRss(on_big, &EditorSteps::program_rss_kb));
    const double limit_rss = MedianKb(AllRss(on_big, &EditorSteps::limit_rss_kb));
    const bool rss_ok = rss <= 6 * 1024;
    if (!rss_ok) ++g_failures;
    std::printf("%-52s %9.2f MB %9.2f MB %6.2f %11s   <= 6 MB %s\n", "peak RSS, 30,000-line list (program / limit)",
                rss / 1024, limit_rss / 1024, limit_rss > 0 ? rss / limit_rss : 0, "", rss_ok ? "ok" : "OVER");

    std::printf("\n%-52s %12s %12s %15s   %s\n", "linearity, 1,024 -> 32,767 records (32x)", "1,024", "32,767",
                "ratio  range", "goal");
    LinearityRow("loading (start -> editor drawn)", Growth(on_small, on_big, &EditorSteps::start));
    LinearityRow("saving with the rookie pool listed", Growth(on_small, on_big, &EditorSteps::save));
    LinearityRow("switching from the rookie pool", Growth(on_small, on_big, &EditorSteps::to_free_agents));
    LinearityRow("switching to the rookie pool", Growth(on_small, on_big, &EditorSteps::to_rookies));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pty_bench: %s\n", e.what());
    return 1;
  }
  std::printf("\n%s\n", g_failures == 0 ? "Every figure is within its goal." : "Some figures are over their goal.");
  return g_failures == 0 ? 0 : 1;
}
