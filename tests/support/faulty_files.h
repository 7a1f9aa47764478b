// SPDX-License-Identifier: MIT
#pragma once
// Operating-system calls that go to the real ones but can be told to fail:
// the Nth call of a kind with a given error, every open that asks for write
// access, or every write after its first k bytes. Root is not stopped by a
// read-only file, and a full disk does not stop an in-place overwrite, so
// these faults are put in by hand.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/files/os_files.h"

namespace testing_support {

enum class OsCall {
  Open, Pread, Pwrite, Fdatasync, Fstat, Stat, Close, ClearNonblocking, ListDirectory, WriteLock, Unlock, Unlink,
  SyncDirectory, Lstat, RealPath
};
inline constexpr std::size_t kOsCallKinds = 15;

class FaultyFiles : public tk::OsFiles {
 public:
  // The nth call of this kind from now on (1 = the next one) fails with
  // error, a positive errno value.
  void FailNth(OsCall call, int nth, int error);
  // Every open asking for reading and writing (or writing only) fails with
  // error, as for a file the user may not write.
  void RefuseWriteOpens(int error);
  // Every listing of a folder fails with error, as for a folder that may be
  // searched but not listed.
  void RefuseListing(int error) { refuse_listing_ = error; }
  // Every open that would make a file (O_CREAT) fails with error, as in a
  // folder the user may not write or on a full disk.
  void RefuseCreates(int error) { refuse_creates_ = error; }
  // Runs action just before the nth call of this kind from now on (1 = the
  // next one) goes to the system: a signal, another program's change to a
  // file, the end of the process.
  void BeforeNth(OsCall call, int nth, std::function<void()> action);
  // The same, counting calls of every kind.
  void BeforeNthCall(int nth, std::function<void()> action);
  // Runs action just after the nth call of any kind from now on has come
  // back from the system, before its caller sees the result.
  void AfterNthCall(int nth, std::function<void()> action);

  // Presents a file other than it is: stat, lstat and fstat of the file at
  // path (as named to open or stat) show this owner or these permissions.
  // A file of another user, or one others may write, without a second user
  // or root.
  void PresentOwner(const std::string& path, uint32_t owner) { presented_[path].owner = owner; }
  void PresentMode(const std::string& path, uint32_t mode) { presented_[path].mode = mode; }
  // The user the program seems to run as.
  void PresentUser(uint32_t user) { user_ = user; }
  // Every write stores only its first k bytes and reports k.
  void WriteOnly(std::size_t k);

  // From now on, keeps what a power cut would take back: the bytes each
  // write replaced, until its file is flushed; the files made and the names
  // removed, until their folder is flushed.
  void WatchDurability() { watching_ = true; }
  // Puts the files back as a power cut now would leave them: every write
  // not flushed undone (the file its old length again), every file made
  // since its folder's last flush gone, every name removed since back with
  // the bytes it had.
  void PowerCut();

  // Counting every call from now on (1 = the next one, of any kind): the
  // nth fails with error; persistent: that one and every later one.
  void FailEveryKindFromNth(int nth, int error, bool persistent);
  // Counting writes from now on: the nth stores only its first k bytes and
  // reports k, as a disk that has just filled up does; persistent: every
  // call after it fails with ENOSPC.
  void ShortWriteAtNth(int nth, std::size_t k, bool persistent);
  // Drops the fault set by one of the two above: calls work again.
  void StopFaults();
  // Whether a fault set by one of the two above has been put in.
  bool Fired() const { return fired_; }

  // Every open asked for: the path and the flags.
  struct OpenCall {
    std::string path;
    int flags;
  };
  const std::vector<OpenCall>& Opens() const { return opens_; }

  // How many calls of this kind have been made.
  int Count(OsCall call) const;
  // How many calls of any kind have been made.
  int TotalCount() const { return total_; }
  // Every call made, in order (the nth is Calls()[n - 1]).
  const std::vector<OsCall>& Calls() const { return calls_; }

  int open(const std::string& path, int flags) override;
  ssize_t pread(int fd, std::span<uint8_t> buffer, int64_t offset) override;
  ssize_t pwrite(int fd, std::span<const uint8_t> bytes, int64_t offset) override;
  int fdatasync(int fd) override;
  int fstat(int fd, tk::FileStat& out) override;
  int stat(const std::string& path, tk::FileStat& out) override;
  int lstat(const std::string& path, tk::FileStat& out) override;
  // Counted as an open, with the flags O_RDWR | O_CREAT | O_EXCL.
  int create_new(const std::string& path, uint32_t mode) override;
  int real_path(const std::string& path, std::string& out) override;
  uint32_t user() override;
  int close(int fd) override;
  int clear_nonblocking(int fd) override;
  int list_directory(const std::string& path, std::vector<std::string>& names) override;
  int write_lock(int fd, int64_t offset, int64_t length) override;
  int unlock(int fd, int64_t offset, int64_t length) override;
  int unlink(const std::string& path) override;
  int sync_directory(const std::string& path) override;

 private:
  struct Fault {
    OsCall call;
    int at;  // the call count at which it fires
    int error;
  };
  // Counts the call and returns the error it is to fail with, or 0.
  int Next(OsCall call);
  // Runs the actions due after the call just made; returns its result.
  template <typename Result>
  Result Done(Result result);
  // Puts the presented owner and mode of path's file into out.
  void Present(const std::string& path, tk::FileStat& out) const;
  struct Presented {
    std::optional<uint32_t> owner, mode;
  };
  std::map<std::string, Presented> presented_;
  std::optional<uint32_t> user_;
  struct AfterAction {
    int at;
    std::function<void()> run;
  };
  std::vector<AfterAction> after_;

  // The fault of FailEveryKindFromNth or ShortWriteAtNth.
  struct Plan {
    bool any_kind = true;  // counts every call, or writes only
    int at = 0;            // the count at which it fires
    int error = 0;         // any_kind: the error
    std::size_t keep = 0;  // writes: the bytes stored
    bool persistent = false;
  };
  int PlannedError(OsCall call);

  struct Action {
    bool any_kind;
    OsCall call;
    int at;
    std::function<void()> run;
  };
  std::vector<Action> actions_;
  bool watching_ = false;
  std::vector<std::pair<int, std::string>> paths_;  // open descriptors and their paths
  struct Unflushed {
    int fd;
    std::string path;
    int64_t offset;
    std::vector<uint8_t> old;  // the bytes the write replaced, as far as the file had them
    int64_t old_size;
  };
  std::vector<Unflushed> unflushed_;
  struct Entry {
    std::string path;
    bool made;                     // made, or else removed
    std::vector<uint8_t> content;  // removed: what the name held
    uint32_t mode = 0600;          // removed: its permissions
  };
  std::vector<Entry> entries_;
  std::string PathOf(int fd) const;
  std::vector<OsCall> calls_;
  std::array<int, kOsCallKinds> counts_{};
  int refuse_creates_ = 0;
  int total_ = 0;
  std::optional<Plan> plan_;
  bool fired_ = false;
  bool cut_this_write_ = false;
  bool failing_ = false;  // a persistent fault has fired: every call fails
  std::vector<Fault> faults_;
  int refuse_write_opens_ = 0;
  int refuse_listing_ = 0;
  std::vector<OpenCall> opens_;
  std::optional<std::size_t> write_only_;
};

}  // namespace testing_support
