// SPDX-License-Identifier: MIT
#include "toolkit/files/file_services.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "toolkit/files/paths.h"
#include "toolkit/runtime_error.h"
#include "toolkit/text/ascii_case.h"

namespace tk {
namespace {

// Reads are served from one block of this size per file, aligned on a
// multiple of it, so that a pass over many small records costs a few calls.
constexpr int64_t kBlockSize = 64 * 1024;

// How often a watched batch write looks at the file's length: a look costs
// about what a write does.
constexpr size_t kWritesPerLook = 64;

// The old runtime's message for a buffer longer than the file's records.
constexpr const char* kBadRecordLength = "Bad record length";

std::string SystemMessage(int error) { return std::strerror(error); }

bool WriteRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The 0-based offset of a 1-based record; a record below 1, or one too far
// out to be addressed, is a bad record number.
int64_t RecordOffset(int64_t record, int64_t record_length) {
  int64_t offset = 0;
  if (record < 1 || __builtin_mul_overflow(record - 1, record_length, &offset)) throw RuntimeError(kBadRecordNumber);
  return offset;
}

}  // namespace

struct FileServices::OpenFile {
  OpenFile(OsFiles& os_files, int descriptor) : os(os_files), fd(descriptor) {}
  ~OpenFile() { os.close(fd); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  OsFiles& os;
  int fd;
  std::string path;
  FileAccess access = FileAccess::Binary;
  int64_t record_length = 1;  // binary files address single bytes
  bool read_only = false;
  bool eof = false;
  FileStat identity;  // which file the descriptor holds
  // Read-ahead: the file's bytes from block_start, as many as the file had
  // there (fewer than kBlockSize only where the file ends).
  int64_t block_start = -1;  // -1: nothing held
  std::vector<uint8_t> block;

  // Lets the block's memory go too: a dropped block is never refilled in
  // place.
  void drop_block() {
    block_start = -1;
    block = {};
  }

  // A record's buffer longer than the file's records is the old runtime's
  // bad record length; a write's old bytes must match its new ones.
  void check_record_buffer(size_t size) const {
    if (access == FileAccess::Random && static_cast<int64_t>(size) > record_length)
      throw RuntimeError(kBadRecordLength);
  }
  void check_change(std::span<const uint8_t> bytes, std::span<const uint8_t> previous) const {
    check_record_buffer(bytes.size());
    if (previous.size() != bytes.size()) throw RuntimeError(kIllegalFunctionCall);
  }

  bool block_covers(int64_t offset) const {
    return block_start >= 0 && offset >= block_start && offset < block_start + kBlockSize;
  }

  // The block's buffer is kept from one load to the next: a pass over a
  // large file neither allocates nor clears a block per block read.
  void load_block(int64_t offset) {
    block_start = -1;
    const int64_t start = offset - offset % kBlockSize;
    // Only the bytes the file holds now are asked for: asking past its end
    // would cost one more call, which finds nothing (and takes as long as
    // any other on a slow disk). Where the size cannot be looked at, the
    // whole block is asked for.
    FileStat now;
    const int64_t wanted = os.fstat(fd, now) == 0 ? std::clamp<int64_t>(now.size - start, 0, kBlockSize) : kBlockSize;
    block.resize(static_cast<size_t>(wanted));
    const ssize_t n = wanted == 0 ? 0 : os.pread(fd, block, start);
    if (n < 0)
      throw RuntimeError(kDeviceIoError,
                         path + " at byte " + std::to_string(offset + 1) + ": " + SystemMessage(static_cast<int>(-n)));
    block.resize(static_cast<size_t>(n));
    block_start = start;
  }

  // Fills buffer from 0-based offset; bytes past the end of the file read as
  // 0 and set the end flag, a complete read clears it.
  void read(int64_t offset, std::span<uint8_t> buffer) {
    if (static_cast<int64_t>(buffer.size()) > std::numeric_limits<int64_t>::max() - offset)
      throw RuntimeError(kBadRecordNumber);
    size_t done = 0;
    while (done < buffer.size()) {
      const int64_t at = offset + static_cast<int64_t>(done);
      if (!block_covers(at)) load_block(at);
      const int64_t block_end = block_start + static_cast<int64_t>(block.size());
      if (at >= block_end) break;  // the file ends before this byte
      const size_t count = std::min(buffer.size() - done, static_cast<size_t>(block_end - at));
      std::copy_n(block.begin() + (at - block_start), count, buffer.begin() + static_cast<std::ptrdiff_t>(done));
      done += count;
    }
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(done), buffer.end(), uint8_t{0});
    eof = done < buffer.size();
  }
};

std::string ResolveCaseInsensitive(OsFiles& os, const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = path.substr(prefix.size());
  if (name.empty()) return path;
  std::vector<std::string> names;
  if (os.list_directory(prefix.empty() ? "." : prefix, names) == 0) return prefix + MatchWithoutCase(names, name);
  // A folder that may be searched but not listed cannot be looked through:
  // there the name is tried as written, in capitals and in small letters.
  FileStat stat;
  for (const std::string& form : {name, UpperCase(name), LowerCase(name)})
    if (os.stat(prefix + form, stat) == 0) return prefix + form;
  return path;
}

FileServices::FileServices(OsFiles& os) : os_(os) {}

FileServices::~FileServices() = default;

OpenResult FileServices::open(int16_t number, const std::string& path, FileAccess access, int record_length,
                              bool read_only_wanted) {
  if (access == FileAccess::Random && record_length < 1) throw RuntimeError(kIllegalFunctionCall);
  files_.erase(number);

  OpenResult result;
  result.path = path;
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is
  // turned off again once the file is known to be a regular one.
  const auto attempt = [&](int mode) {
    int fd = os_.open(result.path, mode | O_NONBLOCK);
    if (fd == -ENOENT) {
      const std::string resolved = ResolveCaseInsensitive(os_, path);
      if (resolved != result.path) {
        result.path = resolved;
        fd = os_.open(result.path, mode | O_NONBLOCK);
      }
    }
    return fd;
  };
  int fd = attempt(read_only_wanted ? O_RDONLY : O_RDWR);
  result.read_only = read_only_wanted;
  if (!read_only_wanted && fd < 0 && WriteRefused(-fd)) {
    fd = attempt(O_RDONLY);
    result.read_only = true;
  }

  const auto fail = [&](OpenFailure failure, std::string message) {
    result.failure = failure;
    result.read_only = false;
    result.message = std::move(message);
    return result;
  };
  if (fd < 0) {
    const int error = -fd;
    if (error == ENOENT) return fail(OpenFailure::NotFound, std::string(kFileNotFound) + ": " + path);
    if (error == EACCES || error == EPERM)
      return fail(OpenFailure::PermissionDenied, "Permission denied: cannot read " + result.path);
    if (error == EISDIR) return fail(OpenFailure::NotRegular, "Not a regular file: " + result.path);
    return fail(OpenFailure::Other, "Cannot open " + result.path + ": " + SystemMessage(error));
  }

  auto opened = std::make_unique<OpenFile>(os_, fd);
  FileStat stat;
  if (const int error = os_.fstat(fd, stat); error != 0)
    return fail(OpenFailure::Other, "Cannot open " + result.path + ": " + SystemMessage(-error));
  if (!stat.regular) return fail(OpenFailure::NotRegular, "Not a regular file: " + result.path);
  if (const int error = os_.clear_nonblocking(fd); error != 0)
    return fail(OpenFailure::Other, "Cannot open " + result.path + ": " + SystemMessage(-error));

  opened->path = result.path;
  opened->identity = stat;
  opened->access = access;
  opened->record_length = access == FileAccess::Random ? record_length : 1;
  opened->read_only = result.read_only;
  files_[number] = std::move(opened);
  return result;
}

FileServices::OpenFile& FileServices::file(int16_t number) {
  const auto found = files_.find(number);
  if (found == files_.end()) throw RuntimeError(kBadFileNumber);
  return *found->second;
}

const FileServices::OpenFile& FileServices::file(int16_t number) const {
  const auto found = files_.find(number);
  if (found == files_.end()) throw RuntimeError(kBadFileNumber);
  return *found->second;
}

bool FileServices::is_open(int16_t number) const { return files_.count(number) != 0; }

bool FileServices::read_only(int16_t number) const { return file(number).read_only; }

bool FileServices::same_file(int16_t a, int16_t b) const { return file(a).identity.same_file(file(b).identity); }

const FileStat& FileServices::identity(int16_t number) const { return file(number).identity; }

const std::string& FileServices::path(int16_t number) const { return file(number).path; }

int64_t FileServices::length(int16_t number) {
  OpenFile& f = file(number);
  FileStat stat;
  if (const int error = os_.fstat(f.fd, stat); error != 0)
    throw RuntimeError(kDeviceIoError, f.path + ": " + SystemMessage(-error));
  return stat.size;
}

bool FileServices::eof(int16_t number) const { return file(number).eof; }

void FileServices::get_bytes(int16_t number, int64_t position, std::span<uint8_t> buffer) {
  OpenFile& f = file(number);
  if (position < 1) throw RuntimeError(kBadRecordNumber);
  f.read(position - 1, buffer);
}

void FileServices::get_record(int16_t number, int64_t record, std::span<uint8_t> buffer) {
  OpenFile& f = file(number);
  const int64_t offset = RecordOffset(record, f.record_length);
  f.check_record_buffer(buffer.size());
  f.read(offset, buffer);
}

RecordRead FileServices::read_record_afresh(int16_t number, int64_t record, std::span<uint8_t> buffer) {
  OpenFile& f = file(number);
  const int64_t offset = RecordOffset(record, f.record_length);
  f.drop_block();
  const ssize_t n = os_.pread(f.fd, buffer, offset);
  if (n < 0)
    return {false, false,
            "Cannot read record " + std::to_string(record) + " of " + f.path + ": " +
                SystemMessage(static_cast<int>(-n)) + ". Nothing was written."};
  const auto count = static_cast<size_t>(n);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(count), buffer.end(), uint8_t{0});
  return {true, count == buffer.size(), {}};
}

namespace {

struct Written {
  size_t count = 0;  // bytes, from the first, that reached the file
  std::string failure;  // empty when all were written
};

// Writes bytes at offset, asking again for the rest after a short write, so
// that the count says exactly how many bytes reached the file.
Written WriteAt(OsFiles& os, int fd, std::span<const uint8_t> bytes, int64_t offset) {
  Written out;
  while (out.count < bytes.size()) {
    const ssize_t n = os.pwrite(fd, bytes.subspan(out.count), offset + static_cast<int64_t>(out.count));
    if (n < 0) {
      out.failure = SystemMessage(static_cast<int>(-n));
      return out;
    }
    if (n == 0) {
      out.failure = "only " + std::to_string(out.count) + " of " + std::to_string(bytes.size()) +
                    " bytes were written";
      return out;
    }
    out.count += static_cast<size_t>(n);
  }
  return out;
}

std::string Flushed(OsFiles& os, int fd) {
  const int error = os.fdatasync(fd);
  return error == 0 ? std::string() : "it could not be flushed to disk: " + SystemMessage(-error);
}

}  // namespace

std::string FileServices::write_refusal(OpenFile& f, int64_t record, int64_t offset, int64_t size) {
  const std::string which = "record " + std::to_string(record) + " of " + f.path;
  if (f.read_only) return f.path + " is read-only: record " + std::to_string(record) + " was not written";
  FileStat stat;
  if (const int error = os_.fstat(f.fd, stat); error != 0)
    return "Cannot write " + which + ": " + SystemMessage(-error) + ". Nothing was written.";
  // Another program may have put a new file in this one's place (written a
  // copy and renamed it over): a write now would go to the old file, which
  // nothing reads any more.
  FileStat at_path;
  const int path_error = os_.stat(f.path, at_path);
  if (path_error != 0 && path_error != -ENOENT)
    return "Cannot write " + which + ": " + SystemMessage(-path_error) + ". Nothing was written.";
  if (path_error != 0 || !at_path.same_file(stat))
    return f.path + " was replaced or removed since the league was opened: record " + std::to_string(record) +
           " was not written. Open the league again.";
  if (offset > stat.size - size)
    return f.path + " has no record " + std::to_string(record) + " (the file holds " + std::to_string(stat.size) +
           " bytes): nothing was written";
  return {};
}

WriteResult FileServices::put_record(int16_t number, int64_t record, std::span<const uint8_t> bytes,
                                     std::span<const uint8_t> previous) {
  OpenFile& f = file(number);
  const int64_t offset = RecordOffset(record, f.record_length);
  f.check_change(bytes, previous);
  const std::string which = "record " + std::to_string(record) + " of " + f.path;
  if (std::string refusal = write_refusal(f, record, offset, static_cast<int64_t>(bytes.size())); !refusal.empty())
    return {false, false, std::move(refusal)};

  f.drop_block();
  const Written written = WriteAt(os_, f.fd, bytes, offset);
  std::string failure = written.failure;
  if (failure.empty()) failure = Flushed(os_, f.fd);
  if (failure.empty()) return {};
  const std::string failed = "Writing " + which + " failed: " + failure + ".";
  if (written.count == 0) return {false, false, failed + " Nothing was written: the record is unchanged."};

  // Part or all of the record reached the file: put back what it held.
  const Written restored = WriteAt(os_, f.fd, previous.first(written.count), offset);
  std::string restore_failure = restored.failure;
  if (restore_failure.empty()) restore_failure = Flushed(os_, f.fd);
  if (restore_failure.empty()) return {false, false, failed + " Its old bytes were put back: the record is unchanged."};
  return {false, true,
          failed + " Putting its old bytes back failed too (" + restore_failure + "): bytes 1 to " +
              std::to_string(written.count) + " of the record, file bytes " + std::to_string(offset + 1) + " to " +
              std::to_string(offset + static_cast<int64_t>(written.count)) +
              ", may be partly written. The edits are kept: save again to write them whole."};
}

namespace {

std::string RecordList(const std::vector<int64_t>& records) {
  std::string list;
  for (const int64_t record : records) (list += list.empty() ? "" : ", ") += std::to_string(record);
  return list;
}

}  // namespace

std::string FileServices::changed_since(int16_t number, int64_t length) {
  OpenFile& f = file(number);
  FileStat stat, at_path;
  // A look that fails tells nothing of a change.
  if (os_.fstat(f.fd, stat) != 0) return {};
  const int path_error = os_.stat(f.path, at_path);
  if (path_error != 0 && path_error != -ENOENT) return {};
  if (stat.links == 0 || path_error != 0 || !at_path.same_file(stat))
    return f.path + " was replaced, removed or moved by another program";
  if (stat.size != length)
    return f.path + " was " + (stat.size < length ? "shortened" : "lengthened") + " by another program from " +
           std::to_string(length) + " to " + std::to_string(stat.size) + " bytes";
  return {};
}

BatchWriteResult FileServices::put_records(int16_t number, std::span<const RecordChange> changes,
                                           const BatchWatch& watch) {
  if (changes.empty()) return {};
  OpenFile& f = file(number);
  std::vector<int64_t> offsets(changes.size());
  size_t farthest = 0;
  for (size_t i = 0; i < changes.size(); ++i) {
    const RecordChange& change = changes[i];
    f.check_change(change.bytes, change.previous);
    offsets[i] = RecordOffset(change.record, f.record_length);
    if (offsets[i] + static_cast<int64_t>(change.bytes.size()) >
        offsets[farthest] + static_cast<int64_t>(changes[farthest].bytes.size()))
      farthest = i;
  }
  if (std::string refusal = write_refusal(f, changes[farthest].record, offsets[farthest],
                                          static_cast<int64_t>(changes[farthest].bytes.size()));
      !refusal.empty())
    return {false, false, false, {}, std::move(refusal)};

  f.drop_block();
  size_t done = 0;  // changes written whole
  Written written;
  BatchWriteResult result{false, false, false, {}, {}};
  int64_t length_now = watch.length;  // as the last look before a write saw it
  for (; done < changes.size(); ++done) {
    written = {};  // a batch stopped before this write touched nothing of it
    if (watch.stop != nullptr && *watch.stop != 0) {
      result.stopped = true;
      break;
    }
    // A look every so many writes, and before a write that ends where the
    // file did: a file shortened meanwhile and lengthened again by the
    // writes after it is then seen at the latest by its length after the
    // last of them, when the writes go in ascending order.
    const int64_t end = offsets[done] + static_cast<int64_t>(changes[done].bytes.size());
    if (watch.length >= 0 && (done % kWritesPerLook == 0 || end >= watch.length)) {
      FileStat stat;
      if (const int error = os_.fstat(f.fd, stat); error != 0) {
        written.failure = SystemMessage(-error);
        break;
      }
      length_now = stat.size;
      if (stat.links == 0 || stat.size < watch.length) {
        result.changed = true;
        break;
      }
    }
    written = WriteAt(os_, f.fd, changes[done].bytes, offsets[done]);
    if (!written.failure.empty()) break;
  }
  const bool write_failed = done < changes.size();
  std::string failure = written.failure;
  if (!write_failed) failure = Flushed(os_, f.fd);
  if (failure.empty() && !write_failed) return {};
  std::string failed;
  if (result.stopped)
    failed = "Writing " + std::to_string(changes.size()) + " records to " + f.path + " was stopped by a signal after " +
             std::to_string(done) + " of them.";
  else if (result.changed)
    failed = f.path + (length_now < watch.length ? " was shortened by another program (it holds " +
                                                        std::to_string(length_now) + " bytes now, of the " +
                                                        std::to_string(watch.length) + " read)"
                                                  : std::string(" was replaced or removed by another program")) +
             " while " + std::to_string(changes.size()) + " records were written to it, after " +
             std::to_string(done) + " of them.";
  else if (write_failed)
    failed = "Writing record " + std::to_string(changes[done].record) + " of " + f.path + " failed: " + failure + ".";
  else
    failed = "Writing " + std::to_string(changes.size()) + " records to " + f.path + " failed: " + failure + ".";
  const size_t touched = write_failed && written.count > 0 ? done + 1 : done;
  if (touched == 0) {
    result.message = failed + " Nothing was written: every record is unchanged.";
    return result;
  }

  // Records reached the file: each gets back what it held, where it still
  // lies inside the file (a write past a shortened end would lengthen it).
  std::string restore_failure;
  std::vector<int64_t> past_end;
  for (size_t i = 0; i < touched; ++i) {
    const size_t count = i == done ? written.count : changes[i].previous.size();
    if (result.changed && offsets[i] + static_cast<int64_t>(count) > length_now) {
      past_end.push_back(changes[i].record);
      continue;
    }
    const Written restored = WriteAt(os_, f.fd, changes[i].previous.first(count), offsets[i]);
    if (restored.failure.empty()) continue;
    result.partly_written.push_back(changes[i].record);
    if (restore_failure.empty()) restore_failure = restored.failure;
  }
  if (std::string flushed = Flushed(os_, f.fd); !flushed.empty()) {
    result.partly_written.clear();
    for (size_t i = 0; i < touched; ++i)
      if (std::find(past_end.begin(), past_end.end(), changes[i].record) == past_end.end())
        result.partly_written.push_back(changes[i].record);
    restore_failure = std::move(flushed);
  }
  const std::string gone =
      past_end.empty() ? std::string()
                       : " " + std::string(past_end.size() == 1 ? "Record " : "Records ") + RecordList(past_end) +
                             (past_end.size() == 1 ? " lies" : " lie") +
                             " past the file's new end, which no write goes beyond.";
  if (result.partly_written.empty()) {
    result.message = failed + " The records already written got their old bytes back" +
                     (past_end.empty() ? ": nothing changed." : ", and nothing of the import is left." + gone);
    return result;
  }
  result.message = failed + " Putting the old bytes back failed too (" + restore_failure + "): " +
                   (result.partly_written.size() == 1 ? "record " : "records ") + RecordList(result.partly_written) +
                   " may be partly written." + gone;
  return result;
}

std::string FileServices::lock_records(int16_t number, int64_t first, int64_t last) {
  OpenFile& f = file(number);
  if (f.read_only) return {};
  const int64_t offset = RecordOffset(first, f.record_length);
  const int64_t end = RecordOffset(last + 1, f.record_length);
  const int error = os_.write_lock(f.fd, offset, end - offset);
  // A file system that keeps no locks (some network and FUSE mounts) cannot
  // hold another of our processes off, but must not make saving impossible:
  // the write then goes ahead, still guarded by the fresh read before it.
  if (error == 0 || error == -ENOLCK || error == -EOPNOTSUPP || error == -ENOSYS) return {};
  const std::string which = (first == last ? "record " + std::to_string(first)
                                           : "records " + std::to_string(first) + " to " + std::to_string(last)) +
                            " of " + f.path;
  if (error == -EAGAIN || error == -EACCES)
    return "Another Quillmoor process is writing " + which + " just now: nothing was written. Try again.";
  return "Cannot lock " + which + " against another Quillmoor process writing it at the same time: " +
         SystemMessage(-error) + ". Nothing was written.";
}

void FileServices::unlock_records(int16_t number, int64_t first, int64_t last) {
  OpenFile& f = file(number);
  if (f.read_only) return;
  const int64_t offset = RecordOffset(first, f.record_length);
  // A lock that could not be released goes with the descriptor when the file
  // is closed; nothing is written meanwhile that it could guard.
  os_.unlock(f.fd, offset, RecordOffset(last + 1, f.record_length) - offset);
}

RecordLock::RecordLock(FileServices& files, int16_t number, int64_t first, int64_t last)
    : files_(files), number_(number), first_(first), last_(last), refusal_(files.lock_records(number, first, last)) {}

RecordLock::~RecordLock() {
  if (held() && files_.is_open(number_)) files_.unlock_records(number_, first_, last_);
}

void FileServices::close(std::initializer_list<int16_t> numbers) {
  for (const int16_t number : numbers) files_.erase(number);
}

void FileServices::close_all() { files_.clear(); }

void FileServices::drop_read_ahead() {
  for (auto& entry : files_) entry.second->drop_block();
}

}  // namespace tk
