// SPDX-License-Identifier: MIT
#include "toolkit/files/os_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "toolkit/text/ascii_case.h"

namespace tk {
namespace {

// Turns each file request into the matching POSIX call and reports the outcome as a return value:
// a descriptor, a count or 0 on success, the negated errno on failure. Opens, transfers, flushes
// and locks are repeated when a signal interrupts them. The stat calls share one conversion, the
// two lock calls one fcntl loop, and the two listing calls one directory walk that differs only in
// what it stores. The class keeps no fields of its own, so the single instance that SystemFiles
// hands out holds no state between calls.
off_t At(int64_t offset, size_t done) { return static_cast<off_t>(offset) + static_cast<off_t>(done); }

// A unique_ptr does not run its deleter on null, so a failed opendir never reaches closedir.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

FileStat StatOf(const struct stat& st) {
  FileStat out;
  out.regular = S_ISREG(st.st_mode);
  out.directory = S_ISDIR(st.st_mode);
  out.size = static_cast<int64_t>(st.st_size);
  out.device = static_cast<uint64_t>(st.st_dev);
  out.inode = static_cast<uint64_t>(st.st_ino);
  out.links = static_cast<uint64_t>(st.st_nlink);
  out.symlink = S_ISLNK(st.st_mode);
  out.fifo = S_ISFIFO(st.st_mode);
  out.owner = static_cast<uint32_t>(st.st_uid);
  // The mask drops the file type, which the flags above already carry: st_mode 0100644 gives
  // regular and mode 0644.
  out.mode = static_cast<uint32_t>(st.st_mode & 07777);
  return out;
}

class PosixFiles final : public OsFiles {
 public:
  int open(const std::string& path, int flags) override {
    for (;;) {
      // O_CLOEXEC keeps the descriptor out of programs started by exec. The 0666 counts only when
      // flags ask for a file to be made.
      const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
      if (fd >= 0) return fd;
      if (errno != EINTR) return -errno;
    }
  }

  // Reads until the buffer is full or the file ends.
  ssize_t pread(int fd, std::span<uint8_t> buffer, int64_t offset) override {
    size_t done = 0;
    while (done < buffer.size()) {
      // Each turn asks for what is still missing: after 10 of 30 bytes from offset 100, it asks
      // for 20 at 110.
      const ssize_t n = ::pread(fd, buffer.data() + done, buffer.size() - done, At(offset, done));
      if (n < 0 && errno == EINTR) continue;
      // An error drops the count of bytes already read, unlike in pwrite.
      if (n < 0) return -errno;
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }

  // Writes until every byte is written, an error occurs or the system
  // accepts nothing more. An error after some bytes were written returns
  // their count, as a short write does, so the caller knows what reached
  // the file; asking again for the rest brings the error.
  ssize_t pwrite(int fd, std::span<const uint8_t> bytes, int64_t offset) override {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, At(offset, done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : -errno;
      // Leaving on zero keeps the loop from spinning when no progress is made.
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }

  int fdatasync(int fd) override {
    for (;;) {
      if (::fdatasync(fd) == 0) return 0;
      if (errno != EINTR) return -errno;
    }
  }

  int fstat(int fd, FileStat& out) override {
    struct stat st {};
    // On failure out keeps what it held; stat and lstat follow the same rule.
    if (::fstat(fd, &st) != 0) return -errno;
    out = StatOf(st);
    return 0;
  }

  int stat(const std::string& path, FileStat& out) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -errno;
    out = StatOf(st);
    return 0;
  }

  int lstat(const std::string& path, FileStat& out) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -errno;
    out = StatOf(st);
    return 0;
  }

  int create_new(const std::string& path, uint32_t mode) override {
    for (;;) {
      // With O_EXCL the check for the name and the creation are one step, so no other process can
      // put a file there in between.
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
      if (fd >= 0) return fd;
      if (errno != EINTR) return -errno;
    }
  }

  int real_path(const std::string& path, std::string& out) override {
    // Given a null buffer, realpath allocates the result with malloc, so it must be released with
    // free.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return -errno;
    out = resolved.get();
    return 0;
  }

  uint32_t user() override { return static_cast<uint32_t>(::geteuid()); }

  // Not retried on EINTR: on Linux the descriptor is gone either way.
  int close(int fd) override { return ::close(fd) == 0 ? 0 : -errno; }

  int clear_nonblocking(int fd) override {
    // F_SETFL replaces the whole set of status flags, so the present ones are read first;
    // otherwise O_APPEND, for one, would be lost.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -errno;
    if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return -errno;
    return 0;
  }

  int write_lock(int fd, int64_t offset, int64_t length) override { return SetLock(fd, F_WRLCK, offset, length); }

  int unlock(int fd, int64_t offset, int64_t length) override { return SetLock(fd, F_UNLCK, offset, length); }

  int unlink(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : -errno; }

  int sync_directory(const std::string& path) override {
    // This is the member open, so its result is already a descriptor or -errno. O_DIRECTORY
    // refuses a path that is no directory.
    const int fd = open(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return fd;
    int result = 0;
    for (;;) {
      if (::fsync(fd) == 0) break;
      if (errno == EINTR) continue;
      // A file system that cannot flush a directory (EINVAL) keeps its
      // entries as it keeps them; nothing more can be done.
      if (errno != EINVAL) result = -errno;
      break;
    }
    ::close(fd);
    return result;
  }

  int list_directory(const std::string& path, std::vector<std::string>& names) override {
    names.clear();
    return ReadDirectory(path, [&](const dirent& entry) { names.emplace_back(entry.d_name); });
  }

  int list_directory_entries(const std::string& path, DirectoryListing& entries) override {
    entries.clear();
    return ReadDirectory(path, [&](const dirent& entry) { entries.add(entry.d_name, KindOf(entry)); });
  }

 private:
  // Offsets count from the start of the file, and a length of 0 reaches to its end however far it
  // grows. F_SETLK returns at once where F_SETLKW would wait.
  static int SetLock(int fd, short type, int64_t offset, int64_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    for (;;) {
      if (::fcntl(fd, F_SETLK, &lock) == 0) return 0;
      if (errno != EINTR) return -errno;
    }
  }

  // Calls take for every entry but "." and ".."; 0 or -errno.
  template <typename Take>
  static int ReadDirectory(const std::string& path, Take take) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir) return -errno;
    for (;;) {
      // A null from readdir means either the end or an error, and only errno tells which. It is
      // cleared on each turn because take may have changed it.
      errno = 0;
      const dirent* entry = ::readdir(dir.get());
      if (entry == nullptr) return errno == 0 ? 0 : -errno;
      // The entry may be overwritten by the next readdir, so take must copy what it keeps.
      if (!IsDotEntry(entry->d_name)) take(*entry);
    }
  }

  static bool IsDotEntry(const char* name) {
    // Names such as ".profile" and "..." pass. The tests stop at the terminating zero, so a short
    // name is not read past its end.
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
  }

  static EntryKind KindOf(const dirent& entry) {
    switch (entry.d_type) {
      case DT_REG: return EntryKind::File;
      case DT_DIR: return EntryKind::Directory;
      case DT_UNKNOWN:
      case DT_LNK: return EntryKind::Unknown;
      default: return EntryKind::Other;
    }
  }
};

}  // namespace

void DirectoryListing::upper_case_names() { MakeUpperCase(names_); }

int OsFiles::list_directory_entries(const std::string& path, DirectoryListing& entries) {
  // Builds on list_directory, so an implementation that supplies only names still gets a listing.
  // When that call fails, entries is left as it was.
  std::vector<std::string> names;
  if (const int error = list_directory(path, names); error != 0) return error;
  entries.clear();
  for (const auto& name : names) entries.add(name, EntryKind::Unknown);
  return 0;
}

OsFiles& SystemFiles() {
  // Made on the first call and kept until the program ends; callers borrow it and must not delete
  // it.
  static PosixFiles files;
  return files;
}

}  // namespace tk
