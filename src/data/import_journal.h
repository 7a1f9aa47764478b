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
// One journal per player file, whatever name reaches it: it lies beside the
// file's real path (every symbolic link resolved), so a league opened
// through a link finds the journal an import through the real name left,
// and the other way round. It is made exclusively (never over a name that
// is there, never through a link) with mode 0600, and while the import that
// wrote it runs it holds a write lock on it, so that another process never
// takes a live journal for one left behind.
//
// The journal checks itself: it names the player file it belongs to (its
// device and inode, its own name and length), holds each record's number
// and old bytes, and ends in a checksum of all that. The checksum finds
// damage, not forgery, so a journal is trusted only when the player file's
// owner or the user running the program made it and nobody else may write
// it; any other is refused, never applied, and left where it is. One that
// names another file is refused too. A torn one (cut off while it was
// written) cannot have been followed by a write, since records are written
// only once it is whole and flushed: when the player file holds the old
// bytes of every record it got as far as, it is removed with a note.
#include <cstdint>
#include <span>
#include <string>

#include "toolkit/files/file_services.h"

// Where the journal of a player file lies.
struct JournalPlace {
  std::string player;   // the player file's real path
  std::string journal;  // the journal's path, beside it
  std::string fault;    // why they cannot be known now, for the user; empty when they are
};

// The journal's place for the player file open under player_path, whose
// descriptor showed player: a name that no longer leads to that file (it
// was replaced or moved meanwhile) is a fault.
JournalPlace PlaceJournal(tk::OsFiles& os, const std::string& player_path, const tk::FileStat& player);

// A journal being written or held by this process: removed (or, when it
// could not be, left for the next run to apply) by remove(); the destructor
// only closes it, which leaves it for the next run.
class ImportJournal {
 public:
  explicit ImportJournal(tk::OsFiles& os) : os_(os) {}
  ~ImportJournal();
  ImportJournal(const ImportJournal&) = delete;
  ImportJournal& operator=(const ImportJournal&) = delete;

  // Writes the journal for the player file open under player_path (player:
  // what its descriptor shows), of player_length bytes, with the previous
  // bytes of every change, and flushes it and its folder. Returns why it
  // could not be written (nothing of it is left then), empty once it is on
  // disk.
  std::string write(const std::string& player_path, const tk::FileStat& player, int64_t player_length,
                    std::span<const tk::RecordChange> changes);
  // Removes the journal and flushes its folder; returns why it could not be
  // removed, empty once it is gone.
  std::string remove();
  const std::string& path() const { return path_; }

 private:
  // Why the journal could not be made where something stands already: what
  // it is, or that another import holds it.
  std::string already_there(const std::string& player);
  tk::OsFiles& os_;
  std::string path_;
  int fd_ = -1;
};

enum class JournalFound : uint8_t {
  None,      // no journal: nothing to do
  Restored,  // the old records were put back and the journal removed
  Removed,   // a journal torn before any record was written was removed
  Refused,   // a journal that cannot be applied, or not now: the league is not to be used
};

struct JournalRecovery {
  JournalFound found = JournalFound::None;
  std::string message;  // one line for the user: what was done, or what is wrong and what to do
};

// Looks for the journal of the player file open as player_number and, when
// there is a sound one, puts its old records back (through a second,
// read-write descriptor, under the records' lock), flushes them and removes
// the journal, flushing its folder. Call it before anything is read from
// the player file.
JournalRecovery RecoverJournal(tk::FileServices& files, int16_t player_number);
