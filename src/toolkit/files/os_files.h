// SPDX-License-Identifier: MIT
#pragma once
// The operating-system calls the file services use, behind an interface so
// that tests can put faults (a refused write, a short write, a full disk)
// between the program and the disk.
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

struct FileStat {
  bool regular = false;
  bool directory = false;
  int64_t size = 0;
  // Which file it is: two names or descriptors of one file have the same.
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t links = 1;  // names the file has; 0 once it was removed or another was renamed over it
  bool symlink = false;  // lstat only: the name is a symbolic link
  bool fifo = false;
  uint32_t owner = 0;  // the owning user's id
  uint32_t mode = 0;   // the permission bits (07777)
  bool same_file(const FileStat& other) const { return device == other.device && inode == other.inode; }
};

// What a directory entry is, as far as the directory itself tells.
enum class EntryKind : uint8_t { File, Directory, Other, Unknown };

// A directory's entries: their names one after the other in one buffer,
// and per entry where its name ends and its kind (Unknown where the file
// system records no type, and for a symbolic link, whose target only a stat
// of the entry can tell). A folder of many files costs little more than
// their names' bytes.
class DirectoryListing {
 public:
  size_t size() const { return ends_.size(); }
  std::string_view name(size_t i) const {
    const size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(names_).substr(start, ends_[i] - start);
  }
  EntryKind kind(size_t i) const { return kinds_[i]; }
  // What a stat found an Unknown entry to be.
  void set_kind(size_t i, EntryKind kind) { kinds_[i] = kind; }
  // Every name in capitals, by the ASCII rule, which keeps each name's
  // length: the listing stays one buffer, without a copy.
  void upper_case_names();
  void add(std::string_view name, EntryKind kind) {
    names_.append(name);
    ends_.push_back(names_.size());
    kinds_.push_back(kind);
  }
  void clear() {
    names_.clear();
    ends_.clear();
    kinds_.clear();
  }

 private:
  std::string names_;
  std::vector<size_t> ends_;
  std::vector<EntryKind> kinds_;
};

class OsFiles {
 public:
  virtual ~OsFiles() = default;
  // Each returns -errno on failure, as the system call would set errno.
  // A file that O_CREAT makes gets the permissions 0666 less the umask.
  virtual int open(const std::string& path, int flags) = 0;  // a descriptor
  virtual ssize_t pread(int fd, std::span<uint8_t> buffer, int64_t offset) = 0;
  // A count below bytes.size() is a short write: that many bytes, from the
  // first, reached the file.
  virtual ssize_t pwrite(int fd, std::span<const uint8_t> bytes, int64_t offset) = 0;
  virtual int fdatasync(int fd) = 0;
  virtual int fstat(int fd, FileStat& out) = 0;
  virtual int stat(const std::string& path, FileStat& out) = 0;  // follows links
  // The name itself: a symbolic link is described, not followed.
  virtual int lstat(const std::string& path, FileStat& out) = 0;
  // Makes a new file open for reading and writing, with the permissions
  // mode less the umask; a name that is there already (a symbolic link
  // too, dangling or not) is never followed or opened: -EEXIST.
  virtual int create_new(const std::string& path, uint32_t mode) = 0;
  // The absolute path with every symbolic link, "." and ".." resolved.
  virtual int real_path(const std::string& path, std::string& out) = 0;
  // The user the program runs as (its effective user id).
  virtual uint32_t user() = 0;
  virtual int close(int fd) = 0;
  // Turns O_NONBLOCK off again after an open that used it (so that opening a
  // FIFO by mistake cannot hang); 0 or -errno.
  virtual int clear_nonblocking(int fd) = 0;
  // An advisory write lock (fcntl, F_WRLCK) on length bytes of fd from
  // offset, taken without waiting: 0, or -EAGAIN or -EACCES while another
  // process holds a lock that overlaps them, or another -errno.
  virtual int write_lock(int fd, int64_t offset, int64_t length) = 0;
  // Releases the lock on those bytes; 0 or -errno.
  virtual int unlock(int fd, int64_t offset, int64_t length) = 0;
  // Removes a name; 0 or -errno.
  virtual int unlink(const std::string& path) = 0;
  // Flushes a directory's entries to disk, so that a file made or removed
  // in it stays made or removed after a power cut; 0 or -errno.
  virtual int sync_directory(const std::string& path) = 0;
  // The names in a directory (without "." and ".."), or -errno.
  virtual int list_directory(const std::string& path, std::vector<std::string>& names) = 0;
  // The entries of a directory (without "." and ".."), each with its kind as
  // the listing gives it, or -errno. This one knows no kinds: every entry is
  // Unknown; the real calls take them from the directory.
  virtual int list_directory_entries(const std::string& path, DirectoryListing& entries);
};

// The real calls.
OsFiles& SystemFiles();

}  // namespace tk
