#pragma once
// Operating-system calls that go to the real ones but can be told to fail:
// the Nth call of a kind with a given error, every open that asks for write
// access, or every write after its first k bytes. Root is not stopped by a
// read-only file, and a full disk does not stop an in-place overwrite, so
// these faults are put in by hand.
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "toolkit/os_files.h"

namespace testing_support {

enum class OsCall { Open, Pread, Pwrite, Fdatasync, Fstat, Stat, Close, ClearNonblocking, ListDirectory };

class FaultyFiles : public tk::OsFiles {
 public:
  // The nth call of this kind from now on (1 = the next one) fails with
  // error, a positive errno value.
  void FailNth(OsCall call, int nth, int error);
  // Every open asking for reading and writing (or writing only) fails with
  // error, as for a file the user may not write.
  void RefuseWriteOpens(int error);
  // Every write stores only its first k bytes and reports k.
  void WriteOnly(std::size_t k);

  // How many calls of this kind have been made.
  int Count(OsCall call) const;

  int open(const std::string& path, int flags) override;
  ssize_t pread(int fd, std::span<uint8_t> buffer, int64_t offset) override;
  ssize_t pwrite(int fd, std::span<const uint8_t> bytes, int64_t offset) override;
  int fdatasync(int fd) override;
  int fstat(int fd, tk::FileStat& out) override;
  int stat(const std::string& path, tk::FileStat& out) override;
  int close(int fd) override;
  int clear_nonblocking(int fd) override;
  int list_directory(const std::string& path, std::vector<std::string>& names) override;

 private:
  struct Fault {
    OsCall call;
    int at;  // the call count at which it fires
    int error;
  };
  // Counts the call and returns the error it is to fail with, or 0.
  int Next(OsCall call);

  std::array<int, 9> counts_{};
  std::vector<Fault> faults_;
  int refuse_write_opens_ = 0;
  std::optional<std::size_t> write_only_;
};

}  // namespace testing_support
