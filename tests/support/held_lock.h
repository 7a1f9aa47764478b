// SPDX-License-Identifier: MIT
#pragma once
// An advisory write lock on a player file's records, held as another
// process would hold it: a lock of its own open file description, which
// conflicts with the program's locks even in the same process.
#include <filesystem>

namespace testing_support {

class HeldLock {
 public:
  HeldLock(const std::filesystem::path& player_file, int first_record, int last_record);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

}  // namespace testing_support
