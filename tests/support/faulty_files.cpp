// SPDX-License-Identifier: MIT
#include "support/faulty_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testing_support {

// Passes file calls on to the real system while counting them, and makes chosen ones fail, write
// short or run a test's action. Each counted call goes through Next, which decides its error, and
// leaves through Done, which runs the actions due afterwards. While watching_ is set, writes and
// directory changes are also logged in unflushed_ and entries_ until a successful sync drops them;
// PowerCut undoes what is left. Errors are given as positive errno values and returned negated.
void FaultyFiles::FailNth(OsCall call, int nth, int error) {
  // Numbers count from now: after three opens, nth 1 means the fourth.
  faults_.push_back({call, Count(call) + nth, error});
}

void FaultyFiles::RefuseWriteOpens(int error) { refuse_write_opens_ = error; }

void FaultyFiles::BeforeNth(OsCall call, int nth, std::function<void()> action) {
  // The count passes this value once, so the action runs a single time, before any fault for the
  // same call is looked up.
  actions_.push_back({false, call, Count(call) + nth, std::move(action)});
}

void FaultyFiles::BeforeNthCall(int nth, std::function<void()> action) {
  // Open only fills the field here; with any_kind true, Next compares the total and ignores the
  // kind.
  actions_.push_back({true, OsCall::Open, total_ + nth, std::move(action)});
}

void FaultyFiles::AfterNthCall(int nth, std::function<void()> action) {
  after_.push_back({total_ + nth, std::move(action)});
}

template <typename Result>
Result FaultyFiles::Done(Result result) {
  // Calls that fail by plan come through here too, so an action set for after such a call still
  // runs.
  for (const AfterAction& action : after_)
    if (action.at == total_) action.run();
  return result;
}

void FaultyFiles::Present(const std::string& path, tk::FileStat& out) const {
  const auto found = presented_.find(path);
  if (found == presented_.end()) return;
  // Owner and mode are replaced independently; one that is not set keeps the file's real value.
  if (found->second.owner) out.owner = *found->second.owner;
  if (found->second.mode) out.mode = *found->second.mode;
}

void FaultyFiles::WriteOnly(std::size_t k) { write_only_ = k; }

void FaultyFiles::FailEveryKindFromNth(int nth, int error, bool persistent) {
  plan_ = Plan{true, total_ + nth, error, 0, persistent};
}

void FaultyFiles::ShortWriteAtNth(int nth, std::size_t k, bool persistent) {
  // The write itself returns a short count, not an error. If persistent, the calls after it fail
  // with ENOSPC, whatever their kind.
  plan_ = Plan{false, Count(OsCall::Pwrite) + nth, ENOSPC, k, persistent};
}

void FaultyFiles::StopFaults() {
  // Ends only the plan; faults set by FailNth and refused opens stay in force.
  plan_.reset();
  failing_ = false;
}

int FaultyFiles::PlannedError(OsCall call) {
  // Cleared on each counted call, so pwrite must read the flag after its own Next and before
  // another call.
  cut_this_write_ = false;
  if (!plan_) return 0;
  if (failing_) return plan_->error;
  const int count = plan_->any_kind ? total_ : Count(OsCall::Pwrite);
  // The kind is checked as well because the pwrite count stays at the planned value after that
  // write: an open that follows would match by number alone.
  if (count != plan_->at || (!plan_->any_kind && call != OsCall::Pwrite)) return 0;
  fired_ = true;
  failing_ = plan_->persistent;
  if (plan_->any_kind) return plan_->error;
  cut_this_write_ = true;
  // No error, because the write is to go ahead with fewer bytes.
  return 0;
}

int FaultyFiles::Count(OsCall call) const { return counts_[static_cast<std::size_t>(call)]; }

int FaultyFiles::Next(OsCall call) {
  // Raised before the actions run and kept in a local, so the fault lookup below uses this call's
  // own number even if an action makes further calls.
  const int count = ++counts_[static_cast<std::size_t>(call)];
  ++total_;
  calls_.push_back(call);
  for (const Action& action : actions_)
    if (action.any_kind ? action.at == total_ : action.call == call && action.at == count) action.run();
  // The plan comes first; a fault from FailNth for the same call is used only when the plan gives
  // no error.
  if (const int error = PlannedError(call)) return error;
  const auto fault =
      std::find_if(faults_.begin(), faults_.end(), [&](const Fault& f) { return f.call == call && f.at == count; });
  return fault == faults_.end() ? 0 : fault->error;
}

std::string FaultyFiles::PathOf(int fd) const {
  // The system reuses descriptor numbers, so the newest entry is the one that holds: if 5 was
  // opened for a and later for b, the answer is b. A descriptor not opened here gives an empty
  // path.
  for (auto it = paths_.rbegin(); it != paths_.rend(); ++it)
    if (it->first == fd) return it->second;
  return {};
}

int FaultyFiles::open(const std::string& path, int flags) {
  opens_.push_back({path, flags});
  if (const int error = Next(OsCall::Open)) return Done(-error);
  // Covers write-only and read-write opens; both differ from O_RDONLY under the mask.
  if (refuse_write_opens_ != 0 && (flags & O_ACCMODE) != O_RDONLY) return Done(-refuse_write_opens_);
  if (refuse_creates_ != 0 && (flags & O_CREAT) != 0) return Done(-refuse_creates_);
  // Has to be asked before the open, which may create the file. Only a new file is logged, so a
  // power cut doesn't remove one that was there before.
  const bool existed = std::filesystem::exists(path);
  const int fd = tk::SystemFiles().open(path, flags);
  if (fd >= 0) paths_.emplace_back(fd, path);
  if (fd >= 0 && watching_ && !existed) entries_.push_back({path, true, {}});
  return Done(fd);
}

void FaultyFiles::PowerCut() {
  // Newest first, so overlapping writes end at the oldest content: after AA, BB, CC the log holds
  // AA and BB, and writing BB and then AA restores the start. Direct system calls keep this out of
  // the counts and faults.
  for (auto it = unflushed_.rbegin(); it != unflushed_.rend(); ++it) {
    if (!std::filesystem::exists(it->path)) continue;
    const int fd = ::open(it->path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (!it->old.empty()) (void)!::pwrite(fd, it->old.data(), it->old.size(), static_cast<off_t>(it->offset));
    struct stat st {};
    // Overwritten bytes are back by now; what is left is the growth, cut off at the size before
    // the write.
    if (::fstat(fd, &st) == 0 && st.st_size > it->old_size) (void)!::ftruncate(fd, static_cast<off_t>(it->old_size));
    ::close(fd);
  }
  // Also newest first: for a file removed and then made anew under the same path, the new one is
  // deleted and then the old one is written back.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->made) {
      std::filesystem::remove(it->path);
    } else {
      const int fd = ::open(it->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, it->mode);
      if (fd < 0) continue;
      if (!it->content.empty()) (void)!::write(fd, it->content.data(), it->content.size());
      ::fchmod(fd, it->mode);
      ::close(fd);
    }
  }
  unflushed_.clear();
  entries_.clear();
}

ssize_t FaultyFiles::pread(int fd, std::span<uint8_t> buffer, int64_t offset) {
  if (const int error = Next(OsCall::Pread)) return Done(static_cast<ssize_t>(-error));
  return Done(tk::SystemFiles().pread(fd, buffer, offset));
}

ssize_t FaultyFiles::pwrite(int fd, std::span<const uint8_t> bytes, int64_t offset) {
  if (const int error = Next(OsCall::Pwrite)) return Done(static_cast<ssize_t>(-error));
  if (watching_) {
    struct stat st {};
    ::fstat(fd, &st);
    // Recorded before the write, while the old bytes and size can still be read.
    Unflushed undo{fd, PathOf(fd), offset, {}, static_cast<int64_t>(st.st_size)};
    if (offset < st.st_size) {
      // Only bytes that existed need saving: writing 8 bytes at offset 6 of a 10-byte file saves
      // 4. A write at or past the end saves none and is undone by the size alone.
      undo.old.resize(static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(bytes.size()), st.st_size - offset)));
      (void)!::pread(fd, undo.old.data(), undo.old.size(), static_cast<off_t>(offset));
    }
    unflushed_.push_back(std::move(undo));
  }
  std::size_t count = write_only_ ? std::min(*write_only_, bytes.size()) : bytes.size();
  // A planned short write takes the place of the WriteOnly limit for this call.
  if (cut_this_write_) count = std::min(plan_->keep, bytes.size());
  return Done(tk::SystemFiles().pwrite(fd, bytes.first(count), offset));
}

int FaultyFiles::fdatasync(int fd) {
  if (const int error = Next(OsCall::Fdatasync)) return Done(-error);
  const int result = tk::SystemFiles().fdatasync(fd);
  if (result == 0) {
    const std::string path = PathOf(fd);
    // Matched by path, so a flush through one descriptor also settles writes made through another
    // on the same path.
    std::erase_if(unflushed_, [&](const Unflushed& u) { return u.path == path; });
  }
  return Done(result);
}

int FaultyFiles::fstat(int fd, tk::FileStat& out) {
  if (const int error = Next(OsCall::Fstat)) return Done(-error);
  const int result = tk::SystemFiles().fstat(fd, out);
  if (result == 0) Present(PathOf(fd), out);
  return Done(result);
}

int FaultyFiles::stat(const std::string& path, tk::FileStat& out) {
  if (const int error = Next(OsCall::Stat)) return Done(-error);
  const int result = tk::SystemFiles().stat(path, out);
  if (result == 0) Present(path, out);
  return Done(result);
}

int FaultyFiles::close(int fd) {
  // The descriptor is closed even when the call is to report an error, as
  // the system does.
  const int error = Next(OsCall::Close);
  const int result = tk::SystemFiles().close(fd);
  return Done(error != 0 ? -error : result);
}

int FaultyFiles::clear_nonblocking(int fd) {
  if (const int error = Next(OsCall::ClearNonblocking)) return Done(-error);
  return Done(tk::SystemFiles().clear_nonblocking(fd));
}

int FaultyFiles::list_directory(const std::string& path, std::vector<std::string>& names) {
  if (const int error = Next(OsCall::ListDirectory)) return Done(-error);
  if (refuse_listing_ != 0) return Done(-refuse_listing_);
  return Done(tk::SystemFiles().list_directory(path, names));
}

int FaultyFiles::write_lock(int fd, int64_t offset, int64_t length) {
  if (const int error = Next(OsCall::WriteLock)) return Done(-error);
  return Done(tk::SystemFiles().write_lock(fd, offset, length));
}

int FaultyFiles::unlock(int fd, int64_t offset, int64_t length) {
  if (const int error = Next(OsCall::Unlock)) return Done(-error);
  return Done(tk::SystemFiles().unlock(fd, offset, length));
}

int FaultyFiles::unlink(const std::string& path) {
  if (const int error = Next(OsCall::Unlink)) return Done(-error);
  if (watching_) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // What a removed file held lasts as far as it was flushed.
    for (auto it = unflushed_.rbegin(); it != unflushed_.rend(); ++it) {
      // Undoes the file's unflushed writes in the copy, newest first as in PowerCut, so entries_
      // receives the flushed content.
      if (it->path != path) continue;
      std::copy(it->old.begin(), it->old.end(), content.begin() + static_cast<std::ptrdiff_t>(it->offset));
      content.resize(static_cast<std::size_t>(it->old_size));
    }
    // The copy has taken these in. Left in the log, they would be applied to a later file of the
    // same path.
    std::erase_if(unflushed_, [&](const Unflushed& u) { return u.path == path; });
    struct stat st {};
    const uint32_t mode = ::stat(path.c_str(), &st) == 0 ? static_cast<uint32_t>(st.st_mode & 07777) : 0600;
    entries_.push_back({path, false, std::move(content), mode});
  }
  return Done(tk::SystemFiles().unlink(path));
}

int FaultyFiles::sync_directory(const std::string& path) {
  if (const int error = Next(OsCall::SyncDirectory)) return Done(-error);
  const int result = tk::SystemFiles().sync_directory(path);
  if (result == 0) {
    // The closing slash keeps the folder /a/b from matching /a/bc.
    const std::string folder = path.ends_with('/') ? path : path + "/";
    std::erase_if(entries_, [&](const Entry& e) {
      // Only direct children are settled: syncing /a drops /a/x but keeps /a/b/x, whose entry
      // belongs to /a/b.
      return e.path.starts_with(folder) && e.path.find('/', folder.size()) == std::string::npos;
    });
  }
  return Done(result);
}

int FaultyFiles::lstat(const std::string& path, tk::FileStat& out) {
  if (const int error = Next(OsCall::Lstat)) return Done(-error);
  const int result = tk::SystemFiles().lstat(path, out);
  if (result == 0) Present(path, out);
  return Done(result);
}

int FaultyFiles::create_new(const std::string& path, uint32_t mode) {
  opens_.push_back({path, O_RDWR | O_CREAT | O_EXCL});
  // Counted as an open, so a fault or action set for the nth open can fall on this call.
  if (const int error = Next(OsCall::Open)) return Done(-error);
  if (refuse_write_opens_ != 0) return Done(-refuse_write_opens_);
  if (refuse_creates_ != 0) return Done(-refuse_creates_);
  const int fd = tk::SystemFiles().create_new(path, mode);
  if (fd >= 0) paths_.emplace_back(fd, path);
  if (fd >= 0 && watching_) entries_.push_back({path, true, {}});
  return Done(fd);
}

int FaultyFiles::real_path(const std::string& path, std::string& out) {
  if (const int error = Next(OsCall::RealPath)) return Done(-error);
  return Done(tk::SystemFiles().real_path(path, out));
}

// Not a counted call: it moves no number and triggers no fault or action.
uint32_t FaultyFiles::user() { return user_ ? *user_ : tk::SystemFiles().user(); }

}  // namespace testing_support
