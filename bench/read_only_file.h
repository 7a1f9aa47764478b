// SPDX-License-Identifier: MIT
#pragma once
// A file descriptor opened for reading only, closed with the object: the
// benchmarks' own reads, with no part of the program in between.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <span>

namespace bench {

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  // One positioned read; true when it filled the whole buffer.
  bool read_at(std::span<uint8_t> buffer, int64_t offset) const {
    return ::pread(fd_, buffer.data(), buffer.size(), offset) == static_cast<ssize_t>(buffer.size());
  }

 private:
  int fd_;
};

}  // namespace bench
