// SPDX-License-Identifier: MIT
#include "data/import_journal.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/crc32.h"
#include "data/player_file.h"
#include "toolkit/files/paths.h"

namespace {

// The journal's form, every number little-endian:
//   "QMJRNL02"                      8 bytes
//   record length (51)              u32
//   records                         u32
//   the player file's length        u64
//   its device, its inode           u64, u64
//   its own name's length, the name u16, bytes
//   per record: its number, old bytes  u16, 51 bytes (numbers ascending)
//   CRC-32 of everything before     u32 (it finds a torn or damaged
//                                   journal, not a forged one)
constexpr std::array<uint8_t, 8> kMagic{'Q', 'M', 'J', 'R', 'N', 'L', '0', '2'};
constexpr std::size_t kRecordLengthAt = 8;
constexpr std::size_t kCountAt = 12;
constexpr std::size_t kLengthAt = 16;
constexpr std::size_t kDeviceAt = 24;
constexpr std::size_t kInodeAt = 32;
constexpr std::size_t kNameLengthAt = 40;
constexpr std::size_t kHeadBytes = 42;
constexpr std::size_t kEntryBytes = 2 + kPlayerRecordLength;
constexpr std::size_t kChecksumBytes = 4;
constexpr std::size_t kMaxNameBytes = 4096;
constexpr std::size_t kMaxRecords = 32767;
constexpr std::size_t kMaxJournalBytes = kHeadBytes + kMaxNameBytes + kMaxRecords * kEntryBytes + kChecksumBytes;
// Only its owner may read or write it: its old bytes are the league's.
constexpr uint32_t kJournalMode = 0600;
// Permission bits that let others than the owner write a file.
constexpr uint32_t kOthersWrite = 0022;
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

std::string Octal(uint32_t mode) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%04o", static_cast<unsigned>(mode));
  return text.data();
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

// What a journal is to belong to.
struct JournalOwner {
  std::string name;  // the player file's base name
  int64_t length = 0;
  uint64_t device = 0, inode = 0;
};

enum class Verdict : uint8_t { Sound, Torn, Refused };

struct Parsed {
  Verdict verdict = Verdict::Refused;
  std::string fault;  // Refused: why
  // Sound: every record, Torn: the whole entries it got as far as; bytes:
  // the old bytes, in the journal's buffer.
  std::vector<tk::RecordChange> records;
};

// Checks a journal's bytes against the player file it is to belong to. A
// journal whose checksum holds is sound when everything it says fits the
// file. One that is shorter than its form or fails its checksum is torn
// when every part it has fits the file (whether the file still holds the
// old bytes it kept is for the caller to see); otherwise it is refused.
Parsed Parse(std::span<const uint8_t> bytes, const JournalOwner& file) {
  Parsed parsed;
  const auto refuse = [&](const std::string& why) {
    parsed.verdict = Verdict::Refused;
    parsed.fault = why;
    parsed.records.clear();
    return parsed;
  };
  const std::size_t size = bytes.size();
  const auto has = [&](std::size_t at, std::size_t n) { return size >= at + n; };
  if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, kMagic.size())),
                  kMagic.begin()))
    return refuse("it is not a journal this version of Quillmoor writes");
  std::size_t name_length = 0, count = 0, whole_size = 0;
  bool intact = false;
  if (has(0, kHeadBytes)) {
    name_length = Get(bytes, kNameLengthAt, 2);
    count = std::min<uint64_t>(Get(bytes, kCountAt, 4), kMaxRecords + 1);
    whole_size = kHeadBytes + name_length + count * kEntryBytes + kChecksumBytes;
    intact = size == whole_size && Crc32(bytes.first(size - kChecksumBytes)) == Get(bytes, size - kChecksumBytes, 4);
  }
  // Each part it has, against the file: for a journal whose checksum holds
  // a mismatch means it is another file's, for a torn one that it is
  // damaged too.
  const std::string damaged = intact ? "" : "it is torn or damaged, and ";
  if (has(kRecordLengthAt, 4) && Get(bytes, kRecordLengthAt, 4) != kPlayerRecordLength)
    return refuse(damaged + "its record length is not a player file's");
  if (has(kCountAt, 4) && Get(bytes, kCountAt, 4) > kMaxRecords) return refuse(damaged + "its parts do not add up");
  if (has(kLengthAt, 8)) {
    if (const auto length = static_cast<int64_t>(Get(bytes, kLengthAt, 8)); length != file.length)
      return refuse(damaged + "it belongs to a player file of " + std::to_string(length) + " bytes, and this one holds " +
                    std::to_string(file.length));
  }
  if (has(kDeviceAt, 16) && (Get(bytes, kDeviceAt, 8) != file.device || Get(bytes, kInodeAt, 8) != file.inode))
    return refuse(damaged + "it was made for another file at this name (device " +
                  std::to_string(Get(bytes, kDeviceAt, 8)) + ", inode " + std::to_string(Get(bytes, kInodeAt, 8)) +
                  "; this one is device " + std::to_string(file.device) + ", inode " + std::to_string(file.inode) +
                  "), which was replaced since");
  if (has(kNameLengthAt, 2) && name_length > kMaxNameBytes) return refuse(damaged + "its parts do not add up");
  if (has(kNameLengthAt, 2)) {
    const std::size_t seen = std::min(name_length, size - kHeadBytes);
    const std::string name(bytes.begin() + kHeadBytes, bytes.begin() + static_cast<std::ptrdiff_t>(kHeadBytes + seen));
    if (name_length != file.name.size() || !file.name.starts_with(name))
      return refuse(damaged + "it belongs to another player file, " + name);
  }
  if (has(0, kHeadBytes) && size > whole_size) return refuse("it is damaged: its parts do not add up");
  const std::size_t entries_at = kHeadBytes + name_length;
  const std::size_t entries =
      size > entries_at ? std::min(count, (size - entries_at) / kEntryBytes) : std::size_t{0};
  std::size_t at = entries_at;
  int64_t last = 0;
  for (std::size_t k = 0; k < entries; ++k, at += kEntryBytes) {
    const auto record = static_cast<int64_t>(Get(bytes, at, 2));
    if (record <= last || record * kPlayerRecordLength > file.length)
      return refuse(damaged + "it names records the file has not");
    last = record;
    parsed.records.push_back({record, bytes.subspan(at + 2, kPlayerRecordLength), {}});
  }
  parsed.verdict = intact ? Verdict::Sound : Verdict::Torn;
  return parsed;
}

// For journals that trying again would not help; RecoverJournal words the passing troubles, such
// as a lock held elsewhere, itself.
std::string Refusal(const std::string& journal, const std::string& player, const std::string& why) {
  return "The rollback journal " + journal + " cannot be applied to " + player + ": " + why +
         ". Nothing was written. If no import into this league was cut off, remove the journal; "
         "otherwise restore " + tk::BaseName(player) + " from a copy.";
}

// What a name that is no regular file is, for the user.
std::string WhatItIs(tk::OsFiles& os, const std::string& path, const tk::FileStat& entry) {
  if (entry.symlink) {
    tk::FileStat target;
    return os.stat(path, target) == -ENOENT ? "a symbolic link to nothing (its target is missing)"
                                            : "a symbolic link";
  }
  if (entry.directory) return "a folder";
  if (entry.fifo) return "a FIFO (named pipe)";
  return "a device or socket";
}

std::string StandsThere(const std::string& journal, const std::string& player, const std::string& what) {
  return journal + " is " + what + ", where Quillmoor keeps the rollback journal of " + player +
         "; it is no journal, and nothing was written. Remove it and try again.";
}

// Why a journal that the name shows may not be trusted: it belongs to
// neither the player file's owner nor the user running the program, or
// others may write it. Empty when it may.
std::string Distrust(const tk::FileStat& journal, const tk::FileStat& player, uint32_t user) {
  // Only a user who may write the player file can apply a journal, so
  // sending the user to its owner gives no one more than he has.
  if (journal.owner != player.owner && journal.owner != user)
    return "it belongs to user " + std::to_string(journal.owner) + ", who neither owns the player file (user " +
           std::to_string(player.owner) + ") nor runs this Quillmoor (user " + std::to_string(user) +
           "), so it may not be trusted (if that user imported into this league, that user opening it puts the old "
           "records back)";
  if ((journal.mode & kOthersWrite) != 0)
    return "others than its owner may write it (its mode is " + Octal(journal.mode) + "), so it may not be trusted";
  return {};
}

}  // namespace

JournalPlace PlaceJournal(tk::OsFiles& os, const std::string& player_path, const tk::FileStat& player) {
  JournalPlace place;
  if (const int error = os.real_path(player_path, place.player); error != 0) {
    place.fault = "the real path of " + player_path + " cannot be found (" + SystemMessage(-error) + ")";
    return place;
  }
  tk::FileStat at_path;
  if (const int error = os.stat(place.player, at_path); error != 0 && error != -ENOENT) {
    place.fault = place.player + " cannot be looked at (" + SystemMessage(-error) + ")";
    return place;
  } else if (error != 0 || !at_path.same_file(player)) {
    place.fault = player_path + " was replaced, removed or moved by another program since it was opened";
    return place;
  }
  place.journal = place.player + "-journal";
  return place;
}

ImportJournal::~ImportJournal() {
  if (fd_ >= 0) os_.close(fd_);
}

std::string ImportJournal::write(const std::string& player_path, const tk::FileStat& player, int64_t player_length,
                                 std::span<const tk::RecordChange> changes) {
  const JournalPlace place = PlaceJournal(os_, player_path, player);
  if (!place.fault.empty()) return "No rollback journal could be made: " + place.fault + "; nothing was written";
  path_ = place.journal;
  const std::string name = tk::BaseName(place.player);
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
  Put(bytes, player.device, 8);
  Put(bytes, player.inode, 8);
  Put(bytes, name.size(), 2);
  bytes.insert(bytes.end(), name.begin(), name.end());
  for (const tk::RecordChange* change : sorted) {
    Put(bytes, static_cast<uint64_t>(change->record), 2);
    bytes.insert(bytes.end(), change->previous.begin(), change->previous.end());
  }
  Put(bytes, Crc32(bytes), kChecksumBytes);

  const auto refused = [&](const std::string& what, int error) {
    return "The rollback journal " + path_ + " could not be " + what + " (" + SystemMessage(-error) +
           "), so no record was touched: nothing was written";
  };
  fd_ = os_.create_new(path_, kJournalMode);
  if (fd_ < 0) {
    const int error = fd_;
    fd_ = -1;
    return error == -EEXIST ? already_there(place.player) : refused("made", error);
  }
  // Held until the journal is gone: a process that finds it meanwhile knows
  // it is in use, not left behind.
  int error = os_.write_lock(fd_, 0, 0);
  if (error == -ENOLCK || error == -EOPNOTSUPP || error == -ENOSYS) error = 0;
  // Another process that found the new, empty journal before the lock took
  // it for a torn one, and holds it or has removed it: it is not this
  // import's any more, and is left to that process.
  tk::FileStat made, at_name;
  if (error == -EAGAIN || error == -EACCES ||
      (error == 0 && os_.fstat(fd_, made) == 0 && (os_.lstat(path_, at_name) != 0 || !at_name.same_file(made)))) {
    os_.close(fd_);
    fd_ = -1;
    return "The rollback journal " + path_ +
           " was taken for a torn one and removed by another Quillmoor process as soon as it was made, so no record "
           "was touched: nothing was written. Try again.";
  }
  if (error == 0) error = WriteAll(os_, fd_, bytes, 0);
  if (error == 0) error = os_.fdatasync(fd_);
  if (error == 0) error = os_.sync_directory(FolderOf(path_));
  if (error == 0) return {};
  os_.unlink(path_);
  os_.close(fd_);
  fd_ = -1;
  return refused("written", error);
}

std::string ImportJournal::already_there(const std::string& player) {
  tk::FileStat entry;
  if (const int error = os_.lstat(path_, entry); error != 0)
    return "The rollback journal " + path_ + " could not be made (it was there, and then " + SystemMessage(-error) +
           "): nothing was written. Try again.";
  if (!entry.regular) return StandsThere(path_, player, WhatItIs(os_, path_, entry));
  // A journal in use is locked by the import writing it.
  const int fd = os_.open(path_, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
  const int lock = fd < 0 ? fd : os_.write_lock(fd, 0, 0);
  if (fd >= 0) os_.close(fd);
  if (lock == -EAGAIN || lock == -EACCES)
    return "Another Quillmoor process is importing into " + player +
           " just now (its rollback journal " + path_ + " is in use): nothing was written. Try again when it is done.";
  return "The rollback journal " + path_ + " of an import into " + player +
         " that was cut off appeared while this one was checked: nothing was written. Import again; the league's "
         "next opening deals with that journal first.";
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

JournalRecovery RecoverJournal(tk::FileServices& files, int16_t player_number) {
  tk::OsFiles& os = files.os();
  const std::string& opened_as = files.path(player_number);
  const tk::FileStat player = files.identity(player_number);
  const auto refused = [&](std::string message) { return JournalRecovery{JournalFound::Refused, std::move(message)}; };
  const JournalPlace place = PlaceJournal(os, opened_as, player);
  if (!place.fault.empty())
    return refused("Cannot look for the rollback journal of " + opened_as + ": " + place.fault +
                   "; nothing was written. Open the league again.");
  const std::string& path = place.journal;
  const std::string& real = place.player;
  const auto system_refusal = [&](const std::string& what, int error) {
    return refused("The rollback journal " + path + " of an import that was cut off cannot be " + what + " (" +
                   SystemMessage(-error) + "); nothing was written. Open the league again once it can.");
  };
  tk::FileStat entry;
  if (const int error = os.lstat(path, entry); error == -ENOENT) return {};
  else if (error != 0) return system_refusal("looked at", error);
  if (!entry.regular) return refused(StandsThere(path, real, WhatItIs(os, path, entry)));
  if (std::string why = Distrust(entry, player, os.user()); !why.empty()) return refused(Refusal(path, real, why));

  const int fd = os.open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
  if (fd == -ELOOP) return refused(StandsThere(path, real, "a symbolic link"));
  if (fd == -EACCES && entry.owner != os.user())
    return refused("The rollback journal " + path + " of an import into " + real +
                   " that was cut off may be read and written by its owner only, user " +
                   std::to_string(entry.owner) +
                   ": nothing was written. Let that user open the league, which puts the old records back first.");
  if (fd < 0) return system_refusal("opened for reading and writing", fd);
  struct Closer {
    tk::OsFiles& os;
    int fd;
    ~Closer() { os.close(fd); }
  } closer{os, fd};
  if (const int error = os.write_lock(fd, 0, 0); error == -EAGAIN || error == -EACCES)
    return refused("Another Quillmoor process is importing into " + real +
                   " just now (its rollback journal is in use); try again when it is done.");
  tk::FileStat stat;
  if (const int error = os.fstat(fd, stat); error != 0) return system_refusal("read", error);
  // What was opened is what was looked at, and still at its name: another
  // process did not put something else there meanwhile, nor remove it under
  // its lock just before this one took it.
  tk::FileStat now;
  if (!stat.same_file(entry) || os.lstat(path, now) != 0 || !now.same_file(stat))
    return refused("The rollback journal " + path + " was replaced or removed by another process while it was looked "
                   "at; nothing was written. Open the league again.");
  if (!stat.regular) return refused(StandsThere(path, real, WhatItIs(os, path, stat)));
  if (std::string why = Distrust(stat, player, os.user()); !why.empty()) return refused(Refusal(path, real, why));
  if (stat.size > static_cast<int64_t>(kMaxJournalBytes))
    return refused(Refusal(path, real, "it is not a journal this version of Quillmoor writes"));
  std::vector<uint8_t> bytes(static_cast<std::size_t>(stat.size));
  if (const ssize_t n = os.pread(fd, bytes, 0); n < 0) return system_refusal("read", static_cast<int>(n));
  else bytes.resize(static_cast<std::size_t>(n));
  const int64_t length = files.length(player_number);
  Parsed parsed = Parse(bytes, {tk::BaseName(real), length, player.device, player.inode});
  if (parsed.verdict == Verdict::Refused) return refused(Refusal(path, real, parsed.fault));

  const auto removed = [&](JournalFound found, std::string message) {
    if (const int error = os.unlink(path); error != 0) {
      // An applied journal left would put the same old records back at every
      // opening, over whatever is saved meanwhile: the league is not to be
      // used until it goes.
      if (found != JournalFound::Restored) return system_refusal("removed", error);
      return refused("The old bytes of the records of an import into " + real +
                     " that was cut off were put back from the rollback journal " + path + ", but it cannot be removed (" +
                     SystemMessage(-error) + "). Remove it, or open the league again once it can be removed.");
    }
    // Flushed, so that a power cut cannot bring back a journal that would
    // put old records over what is saved after this.
    if (const int error = os.sync_directory(FolderOf(path)); error != 0)
      message += " The folder could not be flushed to disk (" + SystemMessage(-error) +
                 "): save nothing until it can, or a power cut may bring the journal back.";
    files.drop_read_ahead();
    return JournalRecovery{found, std::move(message)};
  };
  const std::string torn_note =
      "an import was cut off before it wrote anything; its unfinished journal was removed (" + path + ")";
  const auto restored_note = [&] {
    return "An import into " + real + " was cut off: the old bytes of its " + std::to_string(parsed.records.size()) +
           (parsed.records.size() == 1 ? " record were" : " records were") +
           " put back from the rollback journal, which was then removed.";
  };
  if (parsed.records.empty())
    return parsed.verdict == Verdict::Torn ? removed(JournalFound::Removed, torn_note)
                                           : removed(JournalFound::Restored, restored_note());

  const int64_t first = parsed.records.front().record;
  std::vector<uint8_t> records_now(static_cast<std::size_t>(parsed.records.back().record - first + 1) *
                                   kPlayerRecordLength);
  const auto record_now = [&](int64_t record) {
    return std::span<const uint8_t>(records_now)
        .subspan(static_cast<std::size_t>(record - first) * kPlayerRecordLength, kPlayerRecordLength);
  };
  if (parsed.verdict == Verdict::Torn) {
    // Torn: the import wrote nothing, so the file holds the old bytes it kept.
    if (const tk::RecordRead read = files.read_record_afresh(player_number, first, records_now); !read.ok)
      return refused(read.message);
    for (const tk::RecordChange& change : parsed.records) {
      const std::span<const uint8_t> held = record_now(change.record);
      if (!std::equal(held.begin(), held.end(), change.bytes.begin()))
        return refused(Refusal(path, real,
                               "it is torn or damaged, and record " + std::to_string(change.record) +
                                   " does not hold the old bytes it kept"));
    }
    return removed(JournalFound::Removed, torn_note);
  }

  const tk::OpenResult reopened = files.open(kRestoreFile, real, tk::FileAccess::Random, kPlayerRecordLength, false);
  if (!reopened.ok()) return refused(reopened.message + "; the rollback journal " + path + " is kept for later");
  struct FileCloser {
    tk::FileServices& files;
    ~FileCloser() { files.close({kRestoreFile}); }
  } file_closer{files};
  if (!files.same_file(kRestoreFile, player_number))
    return refused(real + " was replaced by another program while the rollback journal " + path +
                   " was to be applied: nothing was written, and the journal is kept. Open the league again.");
  if (reopened.read_only)
    return refused(real + " holds an import that was cut off, and it cannot be written now to put the old "
                   "records back; make it writable and open the league again. Nothing was written.");
  const tk::RecordLock lock(files, kRestoreFile, first, parsed.records.back().record);
  if (!lock.held()) return refused(lock.refusal());
  if (const tk::RecordRead read = files.read_record_afresh(kRestoreFile, first, records_now); !read.ok)
    return refused(read.message);
  for (tk::RecordChange& change : parsed.records) change.previous = record_now(change.record);
  const tk::BatchWriteResult written = files.put_records(kRestoreFile, parsed.records, {nullptr, length});
  if (!written.ok)
    return refused(written.message + " The rollback journal " + path + " is kept: open the league again to retry.");
  return removed(JournalFound::Restored, restored_note());
}
