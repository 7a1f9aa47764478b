// SPDX-License-Identifier: MIT
// Loaded into the program under test with LD_PRELOAD: every positioned read
// of a league or player file (a name ending in .LGE or .PYR, in any case)
// takes SLOW_READS_MS milliseconds longer, as on a network share or a USB
// stick. Other reads, the terminal's among them, are left alone. With
// SLOW_READS_LOG naming a file, each slowed read also appends a line there:
// the file's name, the offset and the number of bytes asked for.
//
// It defines pread and pread64 itself, so the build's definitions that
// change the headers' pread are taken back here: the large-file ones make
// it another name for pread64, and fortified headers define it inline.
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);
using Pread64Function = ssize_t (*)(int, void*, size_t, off64_t);

void Delay() {
  const char* setting = std::getenv("SLOW_READS_MS");
  const long ms = setting ? std::atol(setting) : 100;
  timespec length{ms / 1000, (ms % 1000) * 1000000};
  while (::nanosleep(&length, &length) != 0) {
  }
}

// The name of a league or player file open as fd, or empty.
std::string LeagueFileName(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
  if (n < 4) return {};
  std::string end(path + n - 4, path + n);
  for (char& c : end) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (end != ".LGE" && end != ".PYR") return {};
  const std::string whole(path, static_cast<size_t>(n));
  return whole.substr(whole.rfind('/') + 1);
}

void Log(const std::string& name, off64_t offset, size_t count) {
  const char* log = std::getenv("SLOW_READS_LOG");
  if (!log) return;
  const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string line = name + " " + std::to_string(offset) + " " + std::to_string(count) + "\n";
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

// Slows a read of a league or player file, and notes it.
void Slow(int fd, off64_t offset, size_t count) {
  const std::string name = LeagueFileName(fd);
  if (name.empty()) return;
  Log(name, offset, count);
  Delay();
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static const auto real = reinterpret_cast<PreadFunction>(::dlsym(RTLD_NEXT, "pread"));
  Slow(fd, offset, count);
  return real(fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  static const auto real = reinterpret_cast<Pread64Function>(::dlsym(RTLD_NEXT, "pread64"));
  Slow(fd, offset, count);
  return real(fd, buffer, count, offset);
}
