// SPDX-License-Identifier: MIT
// The operating system's calls on files beyond what 32 bits hold: offsets
// past 2 and 4 GiB and 64-bit inode numbers go through the seam whole, on
// 32-bit systems too, so that a league beyond 2 GiB reaches the program's
// own refusal instead of failing to open ("Value too large for defined data
// type"), and a file on a file system with 64-bit inode numbers (XFS,
// btrfs) can be looked at at all.
#include "toolkit/files/os_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "data/league_file.h"
#include "data/league_open.h"
#include "support/temp_dir.h"
#include "toolkit/files/file_services.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFileBytes;

TEST(LargeFiles, OffsetsAndInodeNumbersAreSixtyFourBitsWide) {
  // A 32-bit ino_t makes stat fail with EOVERFLOW on any file whose inode
  // number needs more, whatever its size.
  EXPECT_EQ(sizeof(off_t), 8u);
  EXPECT_EQ(sizeof(ino_t), 8u);
  EXPECT_EQ(sizeof(static_cast<struct stat*>(nullptr)->st_ino), 8u);
  EXPECT_EQ(sizeof(static_cast<struct stat*>(nullptr)->st_size), 8u);
}

// A sparse file with one byte written beyond 4 GiB (no disk used for the
// rest): it opens, its length is whole in stat and fstat, and the byte reads
// back from where it was written.
TEST(LargeFiles, AFileBeyondFourGibibytesOpensAndIsReadAtItsOffsets) {
  TempDir dir;
  const std::string path = (dir / "BIG.LGE").string();
  WriteFileBytes(dir / "BIG.LGE", {});
  constexpr int64_t kFar = (int64_t{1} << 32) + 5;
  tk::OsFiles& os = tk::SystemFiles();
  const int writer = os.open(path, O_RDWR);
  ASSERT_GE(writer, 0) << -writer;
  const std::array<uint8_t, 3> bytes{0x51, 0x4D, 0x21};
  ASSERT_EQ(os.pwrite(writer, bytes, kFar), 3);
  ASSERT_EQ(os.close(writer), 0);

  const int fd = os.open(path, O_RDONLY);
  ASSERT_GE(fd, 0) << "open: " << -fd;
  tk::FileStat by_fd, by_name;
  ASSERT_EQ(os.fstat(fd, by_fd), 0);
  ASSERT_EQ(os.stat(path, by_name), 0);
  EXPECT_EQ(by_fd.size, kFar + 3);
  EXPECT_EQ(by_name.size, kFar + 3);
  EXPECT_TRUE(by_fd.same_file(by_name));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(by_name.inode, static_cast<uint64_t>(st.st_ino));
  std::array<uint8_t, 4> back{};
  EXPECT_EQ(os.pread(fd, back, kFar), 3);
  EXPECT_EQ(back, (std::array<uint8_t, 4>{0x51, 0x4D, 0x21, 0}));
  // The same offset less 4 GiB: a wrapped offset would find the byte here.
  EXPECT_EQ(os.pread(fd, back, 5), 4);
  EXPECT_EQ(back, (std::array<uint8_t, 4>{}));
  EXPECT_EQ(os.close(fd), 0);

  tk::FileServices files;
  ASSERT_TRUE(files.open(kLeagueFile, path, tk::FileAccess::Binary, 0, true).ok());
  EXPECT_EQ(files.length(kLeagueFile), kFar + 3);
}

// A league just beyond 2 GiB is opened and then refused by its size, with
// the program's own words, not the system's.
TEST(LargeFiles, ALeagueBeyondTwoGibibytesIsRefusedByItsSize) {
  TempDir dir;
  WriteFileBytes(dir / "L.PYR", std::vector<uint8_t>(51, 1));
  WriteFileBytes(dir / "L.LGE", {});
  std::filesystem::resize_file(dir / "L.LGE", (uintmax_t{1} << 31) + 10);
  tk::FileServices files;
  const std::string problem = OpenLeague(files, (dir / "L.LGE").string(), PlayerFileAccess::ReadOnly);
  EXPECT_NE(problem.find("larger than 2 GiB"), std::string::npos) << problem;
  EXPECT_EQ(problem.find("too large for defined data type"), std::string::npos) << problem;
}

}  // namespace
