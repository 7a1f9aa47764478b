// SPDX-License-Identifier: MIT
#include "data/import_journal.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "data/crc32.h"
#include "data/player_file.h"
#include "toolkit/files/paths.h"

namespace {

// The journal's form, every number little-endian:
//   "QMJRNL01"                      8 bytes
//   record length (51)              u32
//   records                         u32
//   the player file's length        u64
//   its own name's length, the name u16, bytes
//   per record: its number, old bytes  u16, 51 bytes (numbers ascending)
//   CRC-32 of everything before     u32 (it finds a torn or damaged
//                                   journal, not a forged one)
constexpr std::array<uint8_t, 8> kMagic{'Q', 'M', 'J', 'R', 'N', 'L', '0', '1'};
// The fixed fields take 26 bytes, so the name starts at offset 26 and the first entry right after
// it.
constexpr std::size_t kHeadBytes = 8 + 4 + 4 + 8 + 2;
constexpr std::size_t kEntryBytes = 2 + kPlayerRecordLength;
constexpr std::size_t kChecksumBytes = 4;
constexpr std::size_t kMaxNameBytes = 4096;
constexpr std::size_t kMaxRecords = 32767;
// Caps what RecoverJournal reads into memory: 26 + 4096 + 32767 * 53 + 4 = 1740777 bytes.
constexpr std::size_t kMaxJournalBytes = kHeadBytes + kMaxNameBytes + kMaxRecords * kEntryBytes + kChecksumBytes;
// The second descriptor of the player file that the old records are put
// back through.
constexpr int16_t kRestoreFile = 4;

// Takes a positive errno. The OsFiles calls here report failures as negative ones, so callers pass
// -error.
std::string SystemMessage(int error) { return std::strerror(error); }

// Lowest byte first, whatever the machine's own order: 51 in four bytes becomes 51, 0, 0, 0. Bits
// above the given width are dropped.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

// The reverse of Put. The caller must already know that all the bytes from at onwards lie inside
// the span.
uint64_t Get(std::span<const uint8_t> in, std::size_t at, int bytes) {
  uint64_t value = 0;
  for (int k = 0; k < bytes; ++k) value |= static_cast<uint64_t>(in[at + static_cast<std::size_t>(k)]) << (8 * k);
  return value;
}

// Works on the text alone: "a/B.PYR" gives "a", "/B.PYR" gives "/" and "B.PYR" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes every byte at offset; 0 or -errno (-ENOSPC for a write that
// stores nothing).
int WriteAll(tk::OsFiles& os, int fd, std::span<const uint8_t> bytes, int64_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may store only a part: if 100 of 153 bytes went in, the next turn writes the last 53
    // at offset + 100.
    const ssize_t n = os.pwrite(fd, bytes.subspan(done), offset + static_cast<int64_t>(done));
    if (n < 0) return static_cast<int>(n);
    if (n == 0) return -ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// The records point into the bytes given to Parse, so that buffer has to outlive this.
struct Parsed {
  std::string fault;  // empty for a sound journal of this player file
  std::vector<tk::RecordChange> records;  // bytes: the old bytes, in the journal's buffer
};

// Checks a journal's bytes against the player file it is to belong to.
Parsed Parse(std::span<const uint8_t> bytes, const std::string& player_name, int64_t player_length) {
  Parsed parsed;
  // Any fault leaves records empty, even when entries before the bad one were already collected.
  const auto torn = [&](const std::string& what) {
    parsed.fault = what;
    parsed.records.clear();
    return parsed;
  };
  // The size comes first, so the reads at fixed offsets below stay inside the buffer.
  if (bytes.size() < kHeadBytes + kChecksumBytes || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
    return torn("it is not a whole Quillmoor journal");
  const std::size_t body = bytes.size() - kChecksumBytes;
  // Checked before any field is used, so a half-written journal is reported as torn and not as
  // having an odd length or name.
  if (Crc32(bytes.first(body)) != Get(bytes, body, kChecksumBytes)) return torn("it is torn or damaged (its checksum is wrong)");
  const uint64_t record_length = Get(bytes, 8, 4);
  const uint64_t count = Get(bytes, 12, 4);
  const auto length = static_cast<int64_t>(Get(bytes, 16, 8));
  const std::size_t name_length = Get(bytes, 24, 2);
  // The parts must fill the body exactly: a 10-byte name and two records need 26 + 10 + 2 * 53 =
  // 142 bytes. This also keeps the name and every entry read below within the buffer.
  if (record_length != kPlayerRecordLength || count > kMaxRecords ||
      body != kHeadBytes + name_length + count * kEntryBytes)
    return torn("its parts do not add up");
  const std::string name(bytes.begin() + kHeadBytes, bytes.begin() + static_cast<std::ptrdiff_t>(kHeadBytes + name_length));
  // The folder is not compared, so a league moved together with its journal can still be restored.
  if (name != player_name) return torn("it belongs to another player file, " + name);
  if (length != player_length)
    return torn("it belongs to a player file of " + std::to_string(length) + " bytes, and this one holds " +
                std::to_string(player_length));
  std::size_t at = kHeadBytes + name_length;
  // Records count from 1, so starting at 0 makes record 0 fail the test below.
  int64_t last = 0;
  for (uint64_t k = 0; k < count; ++k, at += kEntryBytes) {
    const auto record = static_cast<int64_t>(Get(bytes, at, 2));
    // Strictly rising numbers exclude duplicates and let RecoverJournal use the first and last
    // entry as the range to lock and read. Record 3 needs a file of at least 3 * 51 = 153 bytes.
    if (record <= last || record * kPlayerRecordLength > player_length) return torn("it names records the file has not");
    last = record;
    // The old bytes are what will be written. The empty last part, previous, is filled by
    // RecoverJournal from the file as it stands now.
    parsed.records.push_back({record, bytes.subspan(at + 2, kPlayerRecordLength), {}});
  }
  return parsed;
}

// For journals that trying again would not help; RecoverJournal words the passing troubles, such
// as a lock held elsewhere, itself.
std::string Refusal(const std::string& journal, const std::string& player, const std::string& why) {
  return "The rollback journal " + journal + " cannot be applied to " + player + ": " + why +
         ". Nothing was written. If no import into this league was cut off, remove the journal; "
         "otherwise restore " + tk::BaseName(player) + " from a copy.";
}

}  // namespace

std::string JournalPath(const std::string& player_path) { return player_path + "-journal"; }

ImportJournal::~ImportJournal() {
  if (fd_ >= 0) os_.close(fd_);
}

std::string ImportJournal::write(const std::string& player_path, int64_t player_length,
                                 std::span<const tk::RecordChange> changes) {
  // Set before anything can fail, since the messages and remove() use it.
  path_ = JournalPath(player_path);
  const std::string name = tk::BaseName(player_path);
  // The caller's list is read-only, so pointers are sorted instead. Parse insists on rising
  // numbers, so each record may appear in changes only once.
  std::vector<const tk::RecordChange*> sorted;
  sorted.reserve(changes.size());
  for (const tk::RecordChange& change : changes) sorted.push_back(&change);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->record < b->record; });

  std::vector<uint8_t> bytes;
  bytes.reserve(kHeadBytes + name.size() + changes.size() * kEntryBytes + kChecksumBytes);
  bytes.insert(bytes.end(), kMagic.begin(), kMagic.end());
  Put(bytes, kPlayerRecordLength, 4);
  Put(bytes, changes.size(), 4);
  Put(bytes, static_cast<uint64_t>(player_length), 8);
  Put(bytes, name.size(), 2);
  bytes.insert(bytes.end(), name.begin(), name.end());
  for (const tk::RecordChange* change : sorted) {
    Put(bytes, static_cast<uint64_t>(change->record), 2);
    // Each previous must hold exactly 51 bytes, or the lengths will not add up in Parse.
    bytes.insert(bytes.end(), change->previous.begin(), change->previous.end());
  }
  // The checksum is computed before Put appends to the same vector, so it covers all the bytes
  // before itself.
  Put(bytes, Crc32(bytes), kChecksumBytes);

  const auto refused = [&](const std::string& what, int error) {
    return "The rollback journal " + path_ + " could not be " + what + " (" + SystemMessage(-error) +
           "), so no record was touched: nothing was written";
  };
  // O_EXCL makes creating the file the test for another import, and keeps an existing journal,
  // perhaps the only copy of the old records, from being overwritten.
  fd_ = os_.open(path_, O_RDWR | O_CREAT | O_EXCL);
  if (fd_ < 0) {
    const int error = fd_;
    fd_ = -1;
    if (error == -EEXIST)
      return "The rollback journal " + path_ +
             " is there already: another Quillmoor process is writing to this league just now; nothing was written";
    return refused("made", error);
  }
  // Held until the journal is gone: a process that finds it meanwhile knows
  // it is in use, not left behind.
  int error = os_.write_lock(fd_, 0, 0);
  // These codes say that locks cannot be had here, and the journal is then written without one.
  if (error == -ENOLCK || error == -EOPNOTSUPP || error == -ENOSYS) error = 0;
  if (error == 0) error = WriteAll(os_, fd_, bytes, 0);
  // Contents first, then the folder's entry. Records may change only after both are on disk, or a
  // crash could leave changed records with nothing to undo them.
  if (error == 0) error = os_.fdatasync(fd_);
  if (error == 0) error = os_.sync_directory(FolderOf(path_));
  if (error == 0) return {};
  // No record has been touched, so a partial journal has no use; left behind, it would make
  // RecoverJournal refuse the league.
  os_.unlink(path_);
  os_.close(fd_);
  fd_ = -1;
  return refused("written", error);
}

std::string ImportJournal::remove() {
  // A journal that is already gone counts as removed. After any other error the descriptor stays
  // open until the destructor closes it.
  if (const int error = os_.unlink(path_); error != 0 && error != -ENOENT)
    return "the rollback journal " + path_ + " could not be removed (" + SystemMessage(-error) + ")";
  // Closed only once the name is gone: no other process can take it for a
  // journal left behind meanwhile.
  os_.close(fd_);
  fd_ = -1;
  // A removal the folder's flush does not make durable may come back after
  // a power cut; the next run then puts the old records back, all of them,
  // which leaves the file as whole as the removal would.
  os_.sync_directory(FolderOf(path_));
  return {};
}

// Locks the journal, checks it, writes the old records back and only then removes it. A recovery
// that is itself cut off can be repeated, since it writes the same old bytes again.
JournalRecovery RecoverJournal(tk::FileServices& files, int16_t player_number) {
  tk::OsFiles& os = files.os();
  const std::string player = files.path(player_number);
  const std::string path = JournalPath(player);
  tk::FileStat stat;
  // Only ENOENT means there is no journal. After any other error the open below is tried and
  // reports the trouble.
  if (os.stat(path, stat) == -ENOENT) return {};

  const auto refused = [&](std::string message) { return JournalRecovery{JournalFound::Refused, std::move(message)}; };
  const auto system_refusal = [&](const std::string& what, int error) {
    return refused("The rollback journal " + path + " of an import that was cut off cannot be " + what + " (" +
                   SystemMessage(-error) + "); nothing was written. Open the league again once it can.");
  };
  // The journal is only read, but a POSIX write lock needs a descriptor open for writing.
  const int fd = os.open(path, O_RDWR);
  if (fd < 0) return system_refusal("opened for reading and writing", fd);
  // Closes the journal on every return below. On success that comes after the unlink, so no other
  // process finds the name with its lock already released.
  struct Closer {
    tk::OsFiles& os;
    int fd;
    ~Closer() { os.close(fd); }
  } closer{os, fd};
  // Only these two codes mean that another process holds the lock; other lock errors do not stop
  // the recovery.
  if (const int error = os.write_lock(fd, 0, 0); error == -EAGAIN || error == -EACCES)
    return refused("Another Quillmoor process is importing into " + player +
                   " just now (its rollback journal is in use); try again when it is done.");
  // Asked again of the open descriptor, because the name may have come to mean another file since
  // the first stat. The size limit below bounds the buffer.
  if (const int error = os.fstat(fd, stat); error != 0) return system_refusal("read", error);
  if (!stat.regular || stat.size > static_cast<int64_t>(kMaxJournalBytes))
    return refused(Refusal(path, player, "it is not a Quillmoor journal"));
  std::vector<uint8_t> bytes(static_cast<std::size_t>(stat.size));
  // After a short read the buffer is cut to what arrived, and Parse judges just that.
  if (const ssize_t n = os.pread(fd, bytes, 0); n < 0) return system_refusal("read", static_cast<int>(n));
  else bytes.resize(static_cast<std::size_t>(n));
  const int64_t length = files.length(player_number);
  Parsed parsed = Parse(bytes, tk::BaseName(player), length);
  if (!parsed.fault.empty()) return refused(Refusal(path, player, parsed.fault));

  // A journal of no records can pass Parse. It has no first or last entry to lock, so it is simply
  // removed.
  if (!parsed.records.empty()) {
    const tk::OpenResult opened = files.open(kRestoreFile, player, tk::FileAccess::Random, kPlayerRecordLength, false);
    if (!opened.ok()) return refused(opened.message + "; the rollback journal " + path + " is kept for later");
    struct FileCloser {
      tk::FileServices& files;
      ~FileCloser() { files.close({kRestoreFile}); }
    } file_closer{files};
    // The path may by now lead to a different file from the one open as player_number, and the old
    // records must not go there.
    if (opened.read_only || !files.same_file(kRestoreFile, player_number))
      return refused(player + " holds an import that was cut off, and it cannot be written now to put the old "
                     "records back; make it writable and open the league again. Nothing was written.");
    // One lock spans the first to the last record, untouched ones between included. Declared after
    // file_closer, it is released before the file is closed.
    const tk::RecordLock lock(files, kRestoreFile, parsed.records.front().record, parsed.records.back().record);
    if (!lock.held()) return refused(lock.refusal());
    const int64_t first = parsed.records.front().record;
    // Records 3 and 7 need room for five records, 5 * 51 = 255 bytes.
    std::vector<uint8_t> now(static_cast<std::size_t>(parsed.records.back().record - first + 1) * kPlayerRecordLength);
    if (const tk::RecordRead read = files.read_record_afresh(kRestoreFile, first, now); !read.ok)
      return refused(read.message);
    // Depending on how far the import got, the file holds new or old bytes here. With first = 3,
    // record 7 is found at (7 - 3) * 51 = 204.
    for (tk::RecordChange& change : parsed.records)
      change.previous = std::span<const uint8_t>(now).subspan(
          static_cast<std::size_t>(change.record - first) * kPlayerRecordLength, kPlayerRecordLength);
    const tk::BatchWriteResult written = files.put_records(kRestoreFile, parsed.records, {nullptr, length});
    if (!written.ok)
      return refused(written.message + " The rollback journal " + path + " is kept: open the league again to retry.");
  }
  // Reached only when the old records are back or there were none; every failure above returns
  // with the journal kept.
  if (const int error = os.unlink(path); error != 0) return system_refusal("removed", error);
  os.sync_directory(FolderOf(path));
  // Bytes read ahead before the restore could still be the import's.
  files.drop_read_ahead();
  return {JournalFound::Restored,
          "An import into " + player + " was cut off: the old bytes of its " + std::to_string(parsed.records.size()) +
              (parsed.records.size() == 1 ? " record were" : " records were") +
              " put back from the rollback journal, which was then removed."};
}
