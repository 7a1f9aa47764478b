// SPDX-License-Identifier: MIT
#include "fuzz_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "require.h"
#include "support/temp_dir.h"

namespace fuzz {

// Gives fuzz targets one folder per process, and whole-file reads and writes through direct system
// calls. The folder is a function-local static, so the first call makes it and later calls return
// the same path. WriteBytes and ReadBytes take any path, loop over partial transfers and hand
// failures to Require.
const std::filesystem::path& FuzzFolder() {
  static const testing_support::TempDir folder;
  return folder.path();
}

void WriteBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Require(fd >= 0, "a fuzz file can be written");
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    Require(n > 0, "a fuzz file can be written");
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  Require(fd >= 0, "a fuzz file can be read");
  struct stat st {};
  Require(::fstat(fd, &st) == 0, "a fuzz file can be read");
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    // The size was fixed by fstat, so a file that ends sooner gives 0 here and fails instead of
    // looping forever.
    Require(n > 0, "a fuzz file can be read");
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return bytes;
}

}  // namespace fuzz
