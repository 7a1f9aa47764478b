// SPDX-License-Identifier: MIT
// The import through the operating-system seam, as the user sees it (the
// report, the status, the player file's bytes): a player file that may not
// be written, another program changing a record between the check and the
// write, and a write that fails and then the flush after the old bytes are
// put back. Root may write a read-only file, so the refusals are put in by
// the seam.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/player_file.h"
#include "program.h"
#include "support/faulty_files.h"
#include "support/pool_players.h"
#include "support/temp_dir.h"

namespace {

using testing_support::FaultyFiles;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Changes records 1 and 3, the lowest and the highest.
const std::string kCsv = "record,years\r\n1,5\r\n3,6\r\n";
constexpr int64_t kRecordThree = 2 * kPlayerRecordLength;

// The system calls with the faults of FaultyFiles, and two of the moments a
// disk or another program can pick.
class Disk : public FaultyFiles {
 public:
  // Runs once, just after the next write lock is taken: another program
  // writing the player file then (the lock is advisory: it takes none).
  std::function<void()> once_locked;
  // The first write at this offset fails with EIO, and so does every flush
  // after it.
  int64_t failing_write_at = -1;

  ssize_t pwrite(int fd, std::span<const uint8_t> bytes, int64_t offset) override {
    if (offset == failing_write_at && !write_failed_) {
      write_failed_ = true;
      return -EIO;
    }
    return FaultyFiles::pwrite(fd, bytes, offset);
  }
  int fdatasync(int fd) override { return write_failed_ ? -EIO : FaultyFiles::fdatasync(fd); }
  int write_lock(int fd, int64_t offset, int64_t length) override {
    const int result = FaultyFiles::write_lock(fd, offset, length);
    if (result == 0 && once_locked) std::exchange(once_locked, nullptr)();
    return result;
  }

 private:
  bool write_failed_ = false;
};

struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<uint8_t> players;
};

enum class Left { Old, ChangedByTheOther };

struct Case {
  const char* what;
  bool dry_run;
  // Puts the fault in; players is the player file's path.
  std::function<void(Disk&, const std::filesystem::path& players)> arm;
  bool succeeds;                    // status 0; otherwise any other status
  std::vector<std::string> said;    // each on standard output or error
  std::vector<std::string> unsaid;  // none of them anywhere
  Left left;
};

// Another program's change to record 3's misc byte, written in place.
std::vector<uint8_t> ChangedByTheOther() {
  std::vector<uint8_t> bytes = testing_support::PoolPlayerFileBytes();
  bytes[kRecordThree] ^= 0x5A;
  return bytes;
}

std::vector<Case> Cases() {
  return {
      {"a player file the user may not write, dry run", true, [](Disk& d, auto&) { d.RefuseWriteOpens(EACCES); },
       true,
       {"the player file is read-only: the import itself would be refused", "would change: 2 records"},
       {},
       Left::Old},
      {"a player file the user may not write", false, [](Disk& d, auto&) { d.RefuseWriteOpens(EACCES); }, false,
       {"is read-only", "nothing was written"},
       {"changed:"},
       Left::Old},
      {"a record changed by another program under the lock", false,
       [](Disk& d, const std::filesystem::path& players) {
         d.once_locked = [players] { WriteFileBytes(players, ChangedByTheOther()); };
       },
       false,
       {"record 3 of ", "changed by another program", "nothing was written"},
       {"changed:"},
       Left::ChangedByTheOther},
      {"a failed write, then a failed flush after the old bytes are put back", false,
       [](Disk& d, auto&) { d.failing_write_at = kRecordThree; }, false,
       {"record 1", "partly written"},
       {"nothing changed", "Nothing changed", "nothing was written", "Nothing was written", "changed:"},
       Left::Old},
  };
}

Outcome Import(const Case& c) {
  testing_support::PoolImportFolder folder(kCsv);
  const TempDir& dir = folder.dir;
  CommandLine& line = folder.line;
  line.dry_run = c.dry_run;
  Disk disk;
  c.arm(disk, dir / "L.PYR");
  std::ostringstream out, err;
  Outcome outcome;
  outcome.status = RunImport(line, out, err, disk);
  outcome.out = out.str();
  outcome.err = err.str();
  outcome.players = ReadFileBytes(dir / "L.PYR");
  return outcome;
}

TEST(ImportOutcomes, EachRefusalAndFailureIsReportedAsWhatIsOnDisk) {
  for (const Case& c : Cases()) {
    const Outcome run = Import(c);
    const std::string said = run.out + run.err;
    EXPECT_EQ(run.status == 0, c.succeeds) << c.what << ": status " << run.status << "\n" << said;
    for (const std::string& part : c.said)
      EXPECT_NE(said.find(part), std::string::npos) << c.what << ": no \"" << part << "\" in:\n" << said;
    for (const std::string& part : c.unsaid)
      EXPECT_EQ(said.find(part), std::string::npos) << c.what << ": \"" << part << "\" in:\n" << said;
    EXPECT_EQ(run.players,
              c.left == Left::Old ? testing_support::PoolPlayerFileBytes() : ChangedByTheOther())
        << c.what;
  }
}

}  // namespace
