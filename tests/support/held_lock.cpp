// SPDX-License-Identifier: MIT
#include "support/held_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "data/player_file.h"

namespace testing_support {

// Locks a range of records from construction to destruction through a descriptor of its own.
// F_OFD_SETLK does not wait, so a conflicting lock fails the test at once.
HeldLock::HeldLock(const std::filesystem::path& player_file, int first_record, int last_record)
    : fd_(::open(player_file.c_str(), O_RDWR | O_CLOEXEC)) {
  EXPECT_GE(fd_, 0) << player_file;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // Records count from 1 and both ends are included: records 3 to 4 start at 2 record lengths and
  // span 2.
  lock.l_start = static_cast<off_t>(first_record - 1) * kPlayerRecordLength;
  lock.l_len = static_cast<off_t>(last_record - first_record + 1) * kPlayerRecordLength;
  EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &lock), 0) << player_file;
}

HeldLock::~HeldLock() {
  // Closing the descriptor also releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace testing_support
