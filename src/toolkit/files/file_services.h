// SPDX-License-Identifier: MIT
#pragma once
// toolkit/files: numbered files, paths and DOS patterns over the operating
// system's seam (os_files). May include only text/ and the error type;
// nothing of the terminal, the controls or the forms.
// Numbered files in the manner of the old runtime: binary access by 1-based
// byte position, record access by 1-based record number, an end flag per
// file. A missing file is never created, and a file is never grown.
#include <csignal>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "toolkit/files/os_files.h"

namespace tk {

enum class FileAccess : uint8_t { Binary, Random };

enum class OpenFailure : uint8_t { None, NotFound, PermissionDenied, NotRegular, Other };

struct OpenResult {
  OpenFailure failure = OpenFailure::None;
  bool read_only = false;    // opened, but only for reading
  std::string path;          // the name that was opened (after resolving case)
  std::string message;       // for the user, names the file: empty on success
  bool ok() const { return failure == OpenFailure::None; }
};

struct WriteResult {
  bool ok = true;
  // A failed write whose old bytes could not be put back: the record on disk
  // may be part old, part new.
  bool partly_written = false;
  std::string message;  // for the user, names the file and the record
};

struct RecordRead {
  bool ok = true;         // false: the read failed (message says why)
  bool whole = true;      // the record lies wholly inside the file
  std::string message;    // for the user, names the file and the record
};

// One record of a batch write: its new bytes and the bytes it holds on disk
// now (as just read), which are put back when the batch fails.
struct RecordChange {
  int64_t record = 0;
  std::span<const uint8_t> bytes;
  std::span<const uint8_t> previous;
};

// What a batch write looks at before each of its writes.
struct BatchWatch {
  // Non-zero (a signal handler sets it) stops the batch before its next
  // write: the records already written get their old bytes back, as after
  // a failed write.
  const volatile std::sig_atomic_t* stop = nullptr;
  // The file's length when its records were read (-1: not watched): a file
  // that another program shortened, removed or renamed another over stops
  // the batch at its next look (before the first write, every 64th, and
  // before a write that ends where the file ends), so that the writes do not
  // go on making it longer again or going to a file nothing reads.
  int64_t length = -1;
};

struct BatchWriteResult {
  bool ok = true;
  bool stopped = false;  // by the watch's stop
  bool changed = false;  // the watch saw the file changed underneath
  // Records whose old bytes could not be put back after a failure: each may
  // be part old, part new.
  std::vector<int64_t> partly_written;
  std::string message;  // for the user, names the file and the records
};

// Finds an existing file whose name equals path's last component without
// regard to case, in path's directory, when path itself does not exist; in
// a folder that cannot be listed, the name in capitals or in small letters.
// Returns path unchanged when it exists or nothing matches.
std::string ResolveCaseInsensitive(OsFiles& os, const std::string& path);

class FileServices {
 public:
  explicit FileServices(OsFiles& os = SystemFiles());
  ~FileServices();
  FileServices(const FileServices&) = delete;
  FileServices& operator=(const FileServices&) = delete;

  // Opens an existing regular file as number. read_only_wanted: never ask for
  // write access. Otherwise reading and writing is asked for, and reading only
  // where writing is refused. A number already open is closed first.
  OpenResult open(int16_t number, const std::string& path, FileAccess access, int record_length,
                  bool read_only_wanted);

  bool is_open(int16_t number) const;
  bool read_only(int16_t number) const;
  // True when two open numbers hold one file (a link, or the same name).
  bool same_file(int16_t a, int16_t b) const;
  // The file an open number holds (device, inode, owner, permissions), as
  // its descriptor showed it when it was opened.
  const FileStat& identity(int16_t number) const;
  const std::string& path(int16_t number) const;
  int64_t length(int16_t number);  // current length in bytes
  bool eof(int16_t number) const;

  // Binary read of buffer.size() bytes from 1-based byte position. Missing
  // bytes past the end read as 0 and set the end flag; a complete read clears
  // it. Position below 1: RuntimeError "Bad record number".
  void get_bytes(int16_t number, int64_t position, std::span<uint8_t> buffer);
  // Record read of record_length bytes of 1-based record.
  void get_record(int16_t number, int64_t record, std::span<uint8_t> buffer);
  // Reads a record from the disk itself, past any read-ahead, so that a
  // change another program made just now is seen. Missing bytes past the end
  // read as 0. A failed read comes back as a value.
  RecordRead read_record_afresh(int16_t number, int64_t record, std::span<uint8_t> buffer);
  // Writes one whole record in place with one positioned write, checks that
  // every byte was written and flushes it to disk. Refuses (as a value) a
  // read-only file and any record that does not already lie wholly inside the
  // file; a record below 1 is the RuntimeError "Bad record number". previous
  // holds the bytes the record has on disk (as just read): when the write
  // fails after some bytes reached the file, those are written back and
  // flushed, so the record is left old or new, or reported as partly written.
  WriteResult put_record(int16_t number, int64_t record, std::span<const uint8_t> bytes,
                         std::span<const uint8_t> previous);

  // Writes every change in place, each with one positioned write, then
  // flushes once. The same refusals as put_record, for every record, before
  // anything is written. When a write or the flush fails, every record
  // already written gets its previous bytes back, flushed, so the file is
  // left as it was; the ones that could not be put back are listed.
  // watch: stops the batch as it says, before any write, with the records
  // written so far put back where they still lie inside the file.
  BatchWriteResult put_records(int16_t number, std::span<const RecordChange> changes, const BatchWatch& watch = {});

  // What another program did to an open file since: empty while the file at
  // its path is still the one open, with length bytes; otherwise that it was
  // replaced, removed or moved, or what its length is now. A look that
  // fails (a failing fstat) is taken for no change.
  std::string changed_since(int16_t number, int64_t length);

  // An advisory write lock on records first to last (1-based) of an open
  // file, taken without waiting, so that two processes of this program never
  // interleave a check of what a record holds with a write over it. A file
  // opened read only takes none: nothing is written through it, and a file
  // system that keeps no locks lets the write go ahead unlocked. Returns the
  // refusal for the user, empty once the lock is held (or cannot be kept).
  std::string lock_records(int16_t number, int64_t first, int64_t last);
  // Releases the lock lock_records took on the same records.
  void unlock_records(int16_t number, int64_t first, int64_t last);

  // Closes the given numbers; numbers that are not open are passed over.
  void close(std::initializer_list<int16_t> numbers);
  void close_all();
  // Drops read-ahead data so that the next read sees the file as it is.
  void drop_read_ahead();

  // The system calls behind these files (the file-open dialog lists folders
  // through them).
  OsFiles& os() const { return os_; }

 private:
  struct OpenFile;
  OpenFile& file(int16_t number);
  const OpenFile& file(int16_t number) const;
  // Why size bytes of record, at offset, may not be written now: a read-only
  // file, a file replaced or removed, a record not wholly in the file. Empty
  // when they may.
  std::string write_refusal(OpenFile& f, int64_t record, int64_t offset, int64_t size);
  OsFiles& os_;
  std::map<int16_t, std::unique_ptr<OpenFile>> files_;
};

// Holds the lock on a range of records for a scope.
class RecordLock {
 public:
  RecordLock(FileServices& files, int16_t number, int64_t first, int64_t last);
  ~RecordLock();
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

  bool held() const { return refusal_.empty(); }
  // Why the lock was not taken, for the user; empty when it is held.
  const std::string& refusal() const { return refusal_; }

 private:
  FileServices& files_;
  int16_t number_;
  int64_t first_, last_;
  std::string refusal_;
};

}  // namespace tk
