// SPDX-License-Identifier: MIT
// Loaded into the program under test with LD_PRELOAD: every positioned read
// of a league or player file (a name ending in .LGE or .PYR, in any case)
// takes SLOW_READS_MS milliseconds longer, as on a network share or a USB
// stick. Other reads, the terminal's among them, are left alone.
//
// It defines pread and pread64 itself, so the build's definitions that
// change the headers' pread are taken back here: the large-file ones make
// it another name for pread64, and fortified headers define it inline.
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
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

bool IsLeagueFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
  if (n < 4) return false;
  std::string end(path + n - 4, path + n);
  for (char& c : end) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return end == ".LGE" || end == ".PYR";
}

void Delay() {
  const char* setting = std::getenv("SLOW_READS_MS");
  const long ms = setting ? std::atol(setting) : 100;
  timespec length{ms / 1000, (ms % 1000) * 1000000};
  while (::nanosleep(&length, &length) != 0) {
  }
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static const auto real = reinterpret_cast<PreadFunction>(::dlsym(RTLD_NEXT, "pread"));
  if (IsLeagueFile(fd)) Delay();
  return real(fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  static const auto real = reinterpret_cast<Pread64Function>(::dlsym(RTLD_NEXT, "pread64"));
  if (IsLeagueFile(fd)) Delay();
  return real(fd, buffer, count, offset);
}
