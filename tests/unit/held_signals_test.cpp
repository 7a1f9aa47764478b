// SPDX-License-Identifier: MIT
// The signals held while an import writes: the first of several is the one
// reported, a signal the run was started with ignored (nohup, a shell's
// background job) stays ignored and stops nothing, and the batch write
// stops at its next record once one came.
#include "batch/held_signals.h"

#include <csignal>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/faulty_files.h"
#include "support/temp_dir.h"
#include "toolkit/files/file_services.h"

namespace {

using testing_support::FaultyFiles;
using testing_support::OsCall;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

TEST(HeldSignals, TheFirstOfTwoSignalsIsTheOneReported) {
  const std::pair<int, int> orders[] = {{SIGTERM, SIGINT}, {SIGINT, SIGTERM}, {SIGHUP, SIGQUIT}, {SIGQUIT, SIGHUP}};
  for (const auto& [first, second] : orders) {
    const HeldSignals held;
    EXPECT_EQ(held.signal(), 0);
    std::raise(first);
    std::raise(second);
    EXPECT_EQ(held.signal(), first) << SignalName(first) << " then " << SignalName(second);
    EXPECT_EQ(*HeldSignals::flag(), first);
  }
}

// Each held signal in turn ignored before the scope: raised inside it, it
// is not noted, and after the scope it is still ignored.
TEST(HeldSignals, ASignalIgnoredAtTheStartStaysIgnored) {
  for (const int ignored : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) {
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(ignored, &ignore, &before), 0);
    {
      const HeldSignals held;
      std::raise(ignored);
      EXPECT_EQ(held.signal(), 0) << SignalName(ignored) << " was caught";
      struct sigaction now {};
      sigaction(ignored, nullptr, &now);
      EXPECT_EQ(now.sa_handler, SIG_IGN) << SignalName(ignored) << " inside the scope";
    }
    struct sigaction after {};
    sigaction(ignored, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN) << SignalName(ignored) << " after the scope";
    sigaction(ignored, &before, nullptr);
  }
}

// Ten records written in one batch; the stop flag is set as the fourth
// write goes out, as a signal handler would set it: the batch stops before
// the fifth, says so, and the four records written get their old bytes back.
TEST(BatchWriteWatch, ASignalStopsTheBatchBeforeItsNextRecord) {
  constexpr int kLength = 51;
  constexpr int kRecords = 10;
  TempDir dir;
  std::vector<uint8_t> old_bytes(kRecords * kLength);
  for (size_t i = 0; i < old_bytes.size(); ++i) old_bytes[i] = static_cast<uint8_t>(i % 251);
  WriteFileBytes(dir / "A.PYR", old_bytes);
  FaultyFiles os;
  tk::FileServices files(os);
  ASSERT_TRUE(files.open(1, (dir / "A.PYR").string(), tk::FileAccess::Random, kLength, false).ok());

  const std::vector<uint8_t> new_bytes(kLength, 0xEE);
  std::vector<tk::RecordChange> changes;
  for (int r = 1; r <= kRecords; ++r)
    changes.push_back({r, new_bytes, std::span<const uint8_t>(old_bytes).subspan((r - 1) * kLength, kLength)});
  static volatile std::sig_atomic_t stop = 0;
  stop = 0;
  os.BeforeNth(OsCall::Pwrite, 4, [] { stop = SIGINT; });
  const int writes_before = os.Count(OsCall::Pwrite);
  const tk::BatchWriteResult result = files.put_records(1, changes, {&stop, static_cast<int64_t>(old_bytes.size())});

  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.stopped);
  EXPECT_TRUE(result.partly_written.empty());
  EXPECT_NE(result.message.find("stopped by a signal after 4 of them"), std::string::npos) << result.message;
  EXPECT_EQ(ReadFileBytes(dir / "A.PYR"), old_bytes);
  // Four written and four put back: none of the other six was touched.
  EXPECT_EQ(os.Count(OsCall::Pwrite) - writes_before, 8);
}

}  // namespace
