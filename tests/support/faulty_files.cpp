// SPDX-License-Identifier: MIT
#include "support/faulty_files.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace testing_support {

void FaultyFiles::FailNth(OsCall call, int nth, int error) {
  faults_.push_back({call, Count(call) + nth, error});
}

void FaultyFiles::RefuseWriteOpens(int error) { refuse_write_opens_ = error; }

void FaultyFiles::BeforeNth(OsCall call, int nth, std::function<void()> action) {
  actions_.push_back({false, call, Count(call) + nth, std::move(action)});
}

void FaultyFiles::BeforeNthCall(int nth, std::function<void()> action) {
  actions_.push_back({true, OsCall::Open, total_ + nth, std::move(action)});
}

void FaultyFiles::WriteOnly(std::size_t k) { write_only_ = k; }

void FaultyFiles::FailEveryKindFromNth(int nth, int error, bool persistent) {
  plan_ = Plan{true, total_ + nth, error, 0, persistent};
}

void FaultyFiles::ShortWriteAtNth(int nth, std::size_t k, bool persistent) {
  plan_ = Plan{false, Count(OsCall::Pwrite) + nth, ENOSPC, k, persistent};
}

void FaultyFiles::StopFaults() {
  plan_.reset();
  failing_ = false;
}

int FaultyFiles::PlannedError(OsCall call) {
  cut_this_write_ = false;
  if (!plan_) return 0;
  if (failing_) return plan_->error;
  const int count = plan_->any_kind ? total_ : Count(OsCall::Pwrite);
  if (count != plan_->at || (!plan_->any_kind && call != OsCall::Pwrite)) return 0;
  fired_ = true;
  failing_ = plan_->persistent;
  if (plan_->any_kind) return plan_->error;
  cut_this_write_ = true;
  return 0;
}

int FaultyFiles::Count(OsCall call) const { return counts_[static_cast<std::size_t>(call)]; }

int FaultyFiles::Next(OsCall call) {
  const int count = ++counts_[static_cast<std::size_t>(call)];
  ++total_;
  calls_.push_back(call);
  for (const Action& action : actions_)
    if (action.any_kind ? action.at == total_ : action.call == call && action.at == count) action.run();
  if (const int error = PlannedError(call)) return error;
  const auto fault =
      std::find_if(faults_.begin(), faults_.end(), [&](const Fault& f) { return f.call == call && f.at == count; });
  return fault == faults_.end() ? 0 : fault->error;
}

int FaultyFiles::open(const std::string& path, int flags) {
  opens_.push_back({path, flags});
  if (const int error = Next(OsCall::Open)) return -error;
  if (refuse_write_opens_ != 0 && (flags & O_ACCMODE) != O_RDONLY) return -refuse_write_opens_;
  if (refuse_creates_ != 0 && (flags & O_CREAT) != 0) return -refuse_creates_;
  return tk::SystemFiles().open(path, flags);
}

ssize_t FaultyFiles::pread(int fd, std::span<uint8_t> buffer, int64_t offset) {
  if (const int error = Next(OsCall::Pread)) return -error;
  return tk::SystemFiles().pread(fd, buffer, offset);
}

ssize_t FaultyFiles::pwrite(int fd, std::span<const uint8_t> bytes, int64_t offset) {
  if (const int error = Next(OsCall::Pwrite)) return -error;
  std::size_t count = write_only_ ? std::min(*write_only_, bytes.size()) : bytes.size();
  if (cut_this_write_) count = std::min(plan_->keep, bytes.size());
  return tk::SystemFiles().pwrite(fd, bytes.first(count), offset);
}

int FaultyFiles::fdatasync(int fd) {
  if (const int error = Next(OsCall::Fdatasync)) return -error;
  return tk::SystemFiles().fdatasync(fd);
}

int FaultyFiles::fstat(int fd, tk::FileStat& out) {
  if (const int error = Next(OsCall::Fstat)) return -error;
  return tk::SystemFiles().fstat(fd, out);
}

int FaultyFiles::stat(const std::string& path, tk::FileStat& out) {
  if (const int error = Next(OsCall::Stat)) return -error;
  return tk::SystemFiles().stat(path, out);
}

int FaultyFiles::close(int fd) {
  // The descriptor is closed even when the call is to report an error, as
  // the system does.
  const int error = Next(OsCall::Close);
  const int result = tk::SystemFiles().close(fd);
  return error != 0 ? -error : result;
}

int FaultyFiles::clear_nonblocking(int fd) {
  if (const int error = Next(OsCall::ClearNonblocking)) return -error;
  return tk::SystemFiles().clear_nonblocking(fd);
}

int FaultyFiles::list_directory(const std::string& path, std::vector<std::string>& names) {
  if (const int error = Next(OsCall::ListDirectory)) return -error;
  if (refuse_listing_ != 0) return -refuse_listing_;
  return tk::SystemFiles().list_directory(path, names);
}

int FaultyFiles::write_lock(int fd, int64_t offset, int64_t length) {
  if (const int error = Next(OsCall::WriteLock)) return -error;
  return tk::SystemFiles().write_lock(fd, offset, length);
}

int FaultyFiles::unlock(int fd, int64_t offset, int64_t length) {
  if (const int error = Next(OsCall::Unlock)) return -error;
  return tk::SystemFiles().unlock(fd, offset, length);
}

int FaultyFiles::unlink(const std::string& path) {
  if (const int error = Next(OsCall::Unlink)) return -error;
  return tk::SystemFiles().unlink(path);
}

int FaultyFiles::sync_directory(const std::string& path) {
  if (const int error = Next(OsCall::SyncDirectory)) return -error;
  return tk::SystemFiles().sync_directory(path);
}

}  // namespace testing_support
