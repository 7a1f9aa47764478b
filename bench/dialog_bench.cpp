// SPDX-License-Identifier: MIT
// The file dialog on large folders, measured on the real program: quillmoor
// runs on a pseudo-terminal of 80 x 25 cells and the opening window's OK is
// timed from the Enter to the last byte of the dialog's frame. In the same
// run, sample for sample, the limit program reads the same folder, keeps
// the same names, puts the part a list holds in order and draws the same
// frame with ncurses. Each figure is the ratio of a sample to the limit's
// sample beside it, shown as the median and the range over every sample,
// next to its goal; peak memory likewise.
//
// The folders are made afresh in a temporary folder and removed after:
// 300,000 and 1,000,000 league files, and folders of 30,000 and 300,000
// files of which only a third are leagues (there the pattern *.* is typed
// too, which lists them all).
//
//   dialog_bench [--samples N] [--program PATH] [--largest N]
//
// --program times another build of quillmoor against the same limits;
// --largest sets the size of the largest folder of leagues (1,000,000), as
// making it takes a minute and about 100 MB of disk.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "pty_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using bench::PtyProgram;

const std::string kEnter = "\r";

// An empty file; the folder holds millions, so without the library's
// buffers.
void Touch(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + file.string());
  ::close(fd);
}

void WriteSubfolders(const fs::path& folder) {
  fs::create_directories(folder);
  for (const char* sub : {"archive", "seasons", ".cache"}) fs::create_directory(folder / sub);
}

// Leagues only, written in no order of their names.
void WriteLeagues(const fs::path& folder, int files) {
  WriteSubfolders(folder);
  std::vector<int> numbers(static_cast<size_t>(files));
  for (int i = 0; i < files; ++i) numbers[static_cast<size_t>(i)] = i;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(26));
  char name[32];
  for (const int n : numbers) {
    std::snprintf(name, sizeof name, "L%07d.LGE", n);
    Touch(folder / name);
  }
}

// A third are leagues; the rest, which sort before them, are not.
void WriteMixed(const fs::path& folder, int files) {
  WriteSubfolders(folder);
  char name[32];
  for (int i = 0; i < files; ++i) {
    if (i % 3 == 0) std::snprintf(name, sizeof name, "Z%06d.LGE", i / 3);
    else std::snprintf(name, sizeof name, "A%06d.DAT", i - i / 3 - 1);
    Touch(folder / name);
  }
}

// One step's samples, each of the program beside the limit's taken next to it.
struct Pairs {
  std::vector<double> program, limit;
};

struct DialogSamples {
  Pairs open, pattern, peak_kb;
};

// The opening window's OK, then (when with_pattern) the pattern *.* typed
// and entered; then Cancel.
void SampleProgram(const char* quillmoor, const fs::path& folder, bool with_pattern, DialogSamples& s) {
  PtyProgram p({quillmoor}, folder);
  p.settle("the opening window");
  const auto asked = p.send(kEnter);
  s.open.program.push_back(
      p.await(asked, [](std::string_view out) { return bench::Shows(out, "Directories:"); }, "the file dialog"));
  if (with_pattern) {
    p.send("*.*");
    p.settle("the pattern typed");
    const auto changed = p.send(kEnter);
    // Only the cells that change need be drawn, so the digits that the file
    // names share may be left out: look for the extension.
    s.pattern.program.push_back(
        p.await(changed, [](std::string_view out) { return bench::Shows(out, "DAT"); }, "every file listed"));
  }
  p.send("\x1b");
  const PtyProgram::Ending end = p.wait_for_end();
  if (end.status != 0) throw std::runtime_error("quillmoor did not end after Cancel");
  s.peak_kb.program.push_back(static_cast<double>(end.peak_rss_kb));
}

void SampleLimit(const char* limit, const fs::path& folder, bool with_pattern, DialogSamples& s) {
  PtyProgram p({limit, "dialog", folder.string()}, folder);
  p.settle("the limit's start");
  const auto asked = p.send(kEnter);
  s.open.limit.push_back(
      p.await(asked, [](std::string_view out) { return bench::Shows(out, "Directories:"); }, "the limit's dialog"));
  if (with_pattern) {
    const auto changed = p.send(kEnter);
    s.pattern.limit.push_back(
        p.await(changed, [](std::string_view out) { return bench::Shows(out, "DAT"); }, "the limit's full list"));
  }
  p.send("q");
  const PtyProgram::Ending end = p.wait_for_end();
  if (end.status != 0) throw std::runtime_error("the limit program failed");
  s.peak_kb.limit.push_back(static_cast<double>(end.peak_rss_kb));
}

DialogSamples Sample(const char* quillmoor, const char* limit, const fs::path& folder, bool with_pattern,
                     int samples) {
  DialogSamples s;
  for (int i = 0; i < samples; ++i) {
    SampleProgram(quillmoor, folder, with_pattern, s);
    SampleLimit(limit, folder, with_pattern, s);
  }
  return s;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int g_failures = 0;

// 1000000 as 1,000,000.
std::string WithCommas(int n) {
  std::string digits = std::to_string(n);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<size_t>(at), 1, ',');
  return digits;
}

// The medians of the program and of the limit, then the ratios pair by
// pair: their median and range. Within the goal when the median is.
void Row(const char* what, const Pairs& pairs, double goal, double scale, const char* unit) {
  std::vector<double> ratios;
  for (size_t i = 0; i < pairs.program.size() && i < pairs.limit.size(); ++i)
    if (pairs.limit[i] > 0) ratios.push_back(pairs.program[i] / pairs.limit[i]);
  const double ratio = Median(ratios);
  const bool ok = !ratios.empty() && ratio <= goal;
  if (!ok) ++g_failures;
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  std::printf("%-56s %9.2f %-2s %9.2f %-2s %6.2f  %5.2f-%-5.2f  <= %-4g %s\n", what, Median(pairs.program) / scale,
              unit, Median(pairs.limit) / scale, unit, ratio, ratios.empty() ? 0 : *low, ratios.empty() ? 0 : *high,
              goal, ok ? "ok" : "OVER");
}

void Rows(const std::string& folder, const DialogSamples& s, bool with_pattern, double time_goal,
          double memory_goal) {
  Row(("Enter -> dialog, " + folder).c_str(), s.open, time_goal, 1, "ms");
  if (with_pattern) Row("  pattern *.* entered (lists all of them)", s.pattern, time_goal, 1, "ms");
  Row("  peak memory", s.peak_kb, memory_goal, 1024, "MB");
}

}  // namespace

int main(int argc, char** argv) {
  int samples = 5;
  int largest = 1000000;
  const char* quillmoor = QUILLMOOR_BINARY;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc) samples = std::max(3, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) quillmoor = argv[++i];
    else if (std::strcmp(argv[i], "--largest") == 0 && i + 1 < argc) largest = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: %s [--samples N (3 or more)] [--program PATH] [--largest N]\n", argv[0]);
      return 2;
    }
  }
  const char* limit = LIMIT_BINARY;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    const testing_support::TempDir root;
    std::printf("Making folders of 30,000, 300,000 and %s files in %s ...\n", WithCommas(largest).c_str(),
                root.path().c_str());
    const fs::path mixed_small = root.path() / "mixed30k", mixed = root.path() / "mixed300k";
    const fs::path leagues = root.path() / "leagues300k", most = root.path() / "leagues_largest";
    WriteMixed(mixed_small, 30000);
    WriteMixed(mixed, 300000);
    WriteLeagues(leagues, 300000);
    WriteLeagues(most, largest);

    std::printf("Timing %d samples of each folder, each beside the limit's ...\n", samples);
    std::fflush(stdout);
    const DialogSamples on_mixed_small = Sample(quillmoor, limit, mixed_small, true, samples);
    const DialogSamples on_mixed = Sample(quillmoor, limit, mixed, true, samples);
    const DialogSamples on_leagues = Sample(quillmoor, limit, leagues, false, samples);
    const DialogSamples on_most = Sample(quillmoor, limit, most, false, samples);

    std::printf("\n%-56s %12s %12s %6s  %-11s  %s\n", "step", "quillmoor", "limit", "ratio", "range", "goal");
    Rows("300,000 leagues", on_leagues, false, 1.25, 1.5);
    Rows(WithCommas(largest) + " leagues", on_most, false, 1.25, 1.5);
    Rows("300,000 files, a third of them leagues", on_mixed, true, 1.25, 1.5);
    Rows("30,000 files, a third of them leagues", on_mixed_small, true, 2, 1.5);
    std::printf("(medians of %d samples; the ratio is taken pair by pair: its median, then its range)\n", samples);
    std::printf("Removing the folders ...\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dialog_bench: %s\n", e.what());
    return 1;
  }
  std::printf("\n%s\n", g_failures == 0 ? "Every figure is within its goal." : "Some figures are over their goal.");
  return g_failures == 0 ? 0 : 1;
}
