// SPDX-License-Identifier: MIT
#pragma once
// The rollback journal of a batch write to the player file: before any
// record is touched, the old bytes of every record to be changed go to a
// file beside the player file ("LEAGUE.PYR-journal"), written, flushed and
// its directory entry flushed too; once the new records are flushed it is
// removed. A run that ends in between (a crash, a power cut, SIGKILL)
// leaves it behind, and whatever opens the league next puts the old records
// back from it before reading anything.
//
// The journal checks itself: it names the player file it belongs to (its
// own name and length), holds each record's number and old bytes, and ends
// in a checksum of all that. One that is torn, damaged or names another
// file is never applied. While the import that wrote it runs, it holds a
// write lock on the journal, so that another process never takes a live
// journal for one left behind.
#include <cstdint>
#include <span>
#include <string>

#include "toolkit/files/file_services.h"

// The journal's name for a player file's name.
std::string JournalPath(const std::string& player_path);

// A journal being written or held by this process: removed (or, when it
// could not be, left for the next run to apply) by remove(); the destructor
// only closes it, which leaves it for the next run.
class ImportJournal {
 public:
  explicit ImportJournal(tk::OsFiles& os) : os_(os) {}
  ~ImportJournal();
  ImportJournal(const ImportJournal&) = delete;
  ImportJournal& operator=(const ImportJournal&) = delete;

  // Writes the journal for the player file at player_path, of player_length
  // bytes, with the previous bytes of every change, and flushes it and its
  // folder. Returns why it could not be written (nothing of it is left
  // then), empty once it is on disk.
  std::string write(const std::string& player_path, int64_t player_length, std::span<const tk::RecordChange> changes);
  // Removes the journal and flushes its folder; returns why it could not be
  // removed, empty once it is gone.
  std::string remove();
  const std::string& path() const { return path_; }

 private:
  tk::OsFiles& os_;
  std::string path_;
  int fd_ = -1;
};

enum class JournalFound : uint8_t {
  None,       // no journal: nothing to do
  Restored,   // the old records were put back and the journal removed
  Refused,    // a journal that cannot be applied, or not now: the league is not to be used
};

struct JournalRecovery {
  JournalFound found = JournalFound::None;
  std::string message;  // one line for the user: what was done, or what is wrong and what to do
};

// Looks for the journal of the player file open as player_number and, when
// there is a sound one, puts its old records back (through a second,
// read-write descriptor, under the records' lock), flushes them and removes
// the journal. Call it before anything is read from the player file.
JournalRecovery RecoverJournal(tk::FileServices& files, int16_t player_number);
