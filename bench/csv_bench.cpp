// SPDX-License-Identifier: MIT
// The CSV round trip at its largest, on the real program against the limit
// program (csv_limit) in the same run, each as a whole process from start
// to exit, printed as the ratio of the medians:
//   --list of 30,000 rookies, standard output to a file;
//   --import of a 32,000-row CSV that changes every record (the player file
//   is put back before each sample);
//   --import of the 32,000-row list as it was made, which changes nothing.
// Both outputs are checked to be the same bytes as the limit's (for the
// import, the player file and the report); the import's limit does the same
// parsing, checking and writing, the rollback journal included.
//
// Each figure is the median of the ratios of rounds (5 unless told), with
// their range: each round times N samples of each program, alternately, and
// takes the ratio of the medians; the median of the rounds' ratios is held
// against the goal, so that one round a busy machine slowed does not decide
// the verdict. The rollback journal's own
// cost, the limit with it against the limit without it, is a figure to read:
// on a disk it is that of its flushes (its write, its folder's entry made
// and removed), which tmpfs makes free.
//
//   csv_bench [--samples N] [--rounds R] [--keep FOLDER]
//     --keep: make the files in FOLDER (which must be empty or new) and leave
//     them there, to look at or to profile a run by hand.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/league_file.h"
#include "sized_league.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

int g_failures = 0;

// Runs argv with standard output to out; the time it took in milliseconds.
double Timed(const std::vector<std::string>& argv, const fs::path& out) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(126);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + std::string(" failed"));
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The ratios of the medians of each round, as a range against the goal.
struct Figure {
  std::vector<double> program_ms, limit_ms, ratios;
  void add(const std::vector<double>& program, const std::vector<double>& limit) {
    program_ms.push_back(Median(program));
    limit_ms.push_back(Median(limit));
    ratios.push_back(program_ms.back() / limit_ms.back());
  }
};

// goal 0: a figure to read, held against nothing.
void Row(const char* what, const Figure& f, double goal) {
  const auto [low, high] = std::minmax_element(f.ratios.begin(), f.ratios.end());
  const double ratio = Median(f.ratios);
  std::printf("%-44s %9.2f ms %9.2f ms %5.2f (%.2f-%.2f) ", what, Median(f.program_ms), Median(f.limit_ms), ratio,
              *low, *high);
  if (goal <= 0) {
    std::printf("(to read)\n");
    return;
  }
  const bool ok = ratio <= goal;
  if (!ok) ++g_failures;
  std::printf("<= %-4g %s\n", goal, ok ? "ok" : "OVER");
}

// The ratio of each sample to the limit's sample run beside it, as the range
// from the least to the most.
void PairRange(const std::vector<double>& program, const std::vector<double>& limit) {
  std::vector<double> ratios;
  for (std::size_t s = 0; s < program.size(); ++s) ratios.push_back(program[s] / limit[s]);
  std::sort(ratios.begin(), ratios.end());
  std::printf("%-44s %.2f to %.2f over %zu pairs\n", "  each pair's ratio", ratios.front(), ratios.back(),
              ratios.size());
}

void Same(const std::vector<uint8_t>& program, const std::vector<uint8_t>& limit, const char* what) {
  if (program != limit) throw std::runtime_error(std::string(what) + ": the program's bytes are not the limit's");
}

// The list with every row's actual AC one higher (a different value in every
// record), the checksums kept.
std::string Edited(const std::vector<uint8_t>& listed) {
  std::string csv(listed.begin(), listed.end()), out;
  out.reserve(csv.size());
  size_t at = csv.find('\n') + 1;
  out.append(csv, 0, at);
  while (at < csv.size()) {
    const size_t end = csv.find('\n', at) + 1;
    std::string line = csv.substr(at, end - at);
    size_t field = 0;
    for (int commas = 0; commas < 5; ++commas) field = line.find(',', field) + 1;
    const size_t stop = line.find(',', field);
    const int ac = std::stoi(line.substr(field, stop - field));
    line.replace(field, stop - field, std::to_string((ac + 1) % 100));
    out += line;
    at = end;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int samples = 7, rounds = 5;
  fs::path keep;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--samples" && i + 1 < argc) samples = std::max(1, std::atoi(argv[++i]));
    else if (std::string(argv[i]) == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (std::string(argv[i]) == "--keep" && i + 1 < argc) keep = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--samples N] [--rounds R] [--keep FOLDER]\n", argv[0]);
      return 2;
    }
  }
  try {
    testing_support::TempDir root;
    if (!keep.empty()) fs::create_directories(keep);
    const fs::path& dir = keep.empty() ? root.path() : keep;
    const int64_t league_bytes = 1200 + 40 * kTeamRecordLength + 4000;
    bench::WriteSizedLeague({32000, 40, 30000, league_bytes}, dir / "LIST.LGE", dir / "LIST.PYR");
    bench::WriteSizedLeague({32000, 40, 32000, league_bytes}, dir / "IMPORT.LGE", dir / "IMPORT.PYR");
    std::printf("Timing %d rounds of %d samples of each ...\n\n%-44s %12s %12s %11s   %s\n", rounds, samples,
                "step (median of the rounds)", "quillmoor", "limit", "ratio (range)", "goal");

    Figure list;
    std::vector<double> all_list_program, all_list_limit;
    for (int r = 0; r < rounds; ++r) {
      std::vector<double> list_program, list_limit;
      for (int s = 0; s < samples; ++s) {
        list_program.push_back(
            Timed({QUILLMOOR_BINARY, "--list", "rookies", (dir / "LIST.LGE").string()}, dir / "q.csv"));
        list_limit.push_back(
            Timed({LIMIT_BINARY, "list", (dir / "LIST.LGE").string(), (dir / "LIST.PYR").string()}, dir / "l.csv"));
      }
      Same(ReadFileBytes(dir / "q.csv"), ReadFileBytes(dir / "l.csv"), "--list");
      list.add(list_program, list_limit);
      all_list_program.insert(all_list_program.end(), list_program.begin(), list_program.end());
      all_list_limit.insert(all_list_limit.end(), list_limit.begin(), list_limit.end());
    }
    Row("--list of 30,000 rookies", list, 1.25);
    PairRange(all_list_program, all_list_limit);

    Timed({QUILLMOOR_BINARY, "--list", "rookies", (dir / "IMPORT.LGE").string()}, dir / "listed.csv");
    const std::string edited = Edited(ReadFileBytes(dir / "listed.csv"));
    WriteFileBytes(dir / "edited.csv", std::vector<uint8_t>(edited.begin(), edited.end()));
    const std::vector<uint8_t> original = ReadFileBytes(dir / "IMPORT.PYR");
    if (!keep.empty()) WriteFileBytes(dir / "IMPORT.PYR.original", original);
    // One import, the player file put back before it.
    const auto import = [&](const std::vector<std::string>& argv, const char* report) {
      WriteFileBytes(dir / "IMPORT.PYR", original);
      const double ms = Timed(argv, dir / report);
      return std::make_pair(ms, ReadFileBytes(dir / "IMPORT.PYR"));
    };
    const std::vector<std::string> program{QUILLMOOR_BINARY, "--import", (dir / "edited.csv").string(),
                                           (dir / "IMPORT.LGE").string()};
    const auto limit = [&](const char* mode) {
      return std::vector<std::string>{LIMIT_BINARY, mode, (dir / "edited.csv").string(), (dir / "IMPORT.LGE").string(),
                                      (dir / "IMPORT.PYR").string()};
    };
    Figure whole, journal;
    for (int r = 0; r < rounds; ++r) {
      std::vector<double> by_program_ms, by_limit_ms, unjournaled_ms;
      for (int s = 0; s < samples; ++s) {
        const auto [p_ms, by_program] = import(program, "report");
        const auto [l_ms, by_limit] = import(limit("import"), "limit-report");
        const auto [u_ms, by_unjournaled] = import(limit("import-without-journal"), "unjournaled-report");
        Same(by_program, by_limit, "--import");
        Same(by_unjournaled, by_limit, "--import without the journal");
        if (by_program == original) throw std::runtime_error("--import changed nothing");
        Same(ReadFileBytes(dir / "report"), ReadFileBytes(dir / "limit-report"), "--import's report");
        by_program_ms.push_back(p_ms);
        by_limit_ms.push_back(l_ms);
        unjournaled_ms.push_back(u_ms);
      }
      whole.add(by_program_ms, by_limit_ms);
      journal.add(by_limit_ms, unjournaled_ms);
    }
    Row("--import of 32,000 rows, every record changed", whole, 1.25);
    Row("  its rollback journal (limit with / without)", journal, 0);

    // The list brought back as it was made: nothing to change, nothing written.
    const std::vector<std::string> unchanged_program{QUILLMOOR_BINARY, "--import", (dir / "listed.csv").string(),
                                                     (dir / "IMPORT.LGE").string()};
    const std::vector<std::string> unchanged_limit{LIMIT_BINARY, "import", (dir / "listed.csv").string(),
                                                   (dir / "IMPORT.LGE").string(), (dir / "IMPORT.PYR").string()};
    Figure unchanged;
    for (int r = 0; r < rounds; ++r) {
      std::vector<double> by_program_ms, by_limit_ms;
      for (int s = 0; s < samples; ++s) {
        const auto [p_ms, by_program] = import(unchanged_program, "unchanged-report");
        const auto [l_ms, by_limit] = import(unchanged_limit, "unchanged-limit-report");
        if (by_program != original || by_limit != original) throw std::runtime_error("an unchanged import wrote");
        Same(ReadFileBytes(dir / "unchanged-report"), ReadFileBytes(dir / "unchanged-limit-report"),
             "--import's report of the unchanged list");
        by_program_ms.push_back(p_ms);
        by_limit_ms.push_back(l_ms);
      }
      unchanged.add(by_program_ms, by_limit_ms);
    }
    Row("--import of 32,000 rows, none changed", unchanged, 1.25);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "csv_bench: %s\n", e.what());
    return 1;
  }
  std::printf("\n%s\n", g_failures == 0 ? "Every figure is within its goal." : "Some figures are over their goal.");
  return g_failures == 0 ? 0 : 1;
}
