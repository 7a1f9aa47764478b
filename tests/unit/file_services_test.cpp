// SPDX-License-Identifier: MIT
// Numbered files: reads with zero fill and the end flag, record addressing,
// opens that never create and fall back to reading only, in-place writes
// that never grow a file and report every failure.
#include "toolkit/files/file_services.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "support/faulty_files.h"
#include "support/temp_dir.h"
#include "toolkit/runtime_error.h"

namespace {

using testing_support::FaultyFiles;
using testing_support::OsCall;
using testing_support::ReadFileBytes;
using testing_support::SnapshotTree;
using testing_support::TempDir;
using testing_support::WriteFileBytes;
using tk::FileAccess;
using tk::FileServices;
using tk::OpenFailure;

// Most tests open their file under this number; where a test needs a second file or a number that
// is not open, it uses 2, 3 or 7.
constexpr int16_t kFile = 1;
// With 51-byte records, record n starts at file byte (n - 1) * 51 + 1: record 2 at byte 52, record
// 3 at byte 103. The byte positions expected below come from this sum.
constexpr int kRecord = 51;

// Byte i of the file holds i mod 251, so every byte tells where it came from.
std::vector<uint8_t> Pattern(std::size_t length) {
  std::vector<uint8_t> bytes(length);
  // The period of 251 is not a divisor of 256 or 4096, so a read misplaced by a power-of-two block
  // gives other values, which a period of 256 would hide. A shorter pattern is also a prefix of a
  // longer one, so a file rewritten with more bytes keeps its old ones.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
  return bytes;
}

// The offset counts from 0, while file positions count from 1: record 3 is the slice from 2 * 51.
// The range must lie within the bytes, as nothing here checks it.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t count) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// Passes when the action throws a tk::RuntimeError with exactly this text. A missing throw is
// noted without ending the test, so the calls after it still run; an exception of another type is
// not caught here and fails the test.
template <typename F>
void ExpectRuntimeError(F&& action, const char* message) {
  try {
    action();
    ADD_FAILURE() << "expected the runtime error " << message;
  } catch (const tk::RuntimeError& error) {
    EXPECT_STREQ(error.what(), message);
  }
}

// Each test gets its own folder, fault injector and file services. The services work through os,
// so a fault set on os in the middle of a test reaches the files already open. The order of the
// members matters: os must exist before files is built on it, and files is destroyed before os and
// the folder.
class FileServicesTest : public ::testing::Test {
 protected:
  // Writes the bytes under a name in the test's folder and gives back the full path. Tests call it
  // again on an open file to change its length, and rely on the open number seeing the new
  // content.
  std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFileBytes(dir / name, bytes);
    return (dir / name).string();
  }

  TempDir dir;
  FaultyFiles os;
  FileServices files{os};
};

// ---- reads ----

TEST_F(FileServicesTest, ReadsZeroFillPastTheEndAndKeepTheEndFlag) {
  const auto content = Pattern(100);
  ASSERT_TRUE(files.open(kFile, Put("A.LGE", content), FileAccess::Binary, 0, true).ok());
  EXPECT_FALSE(files.eof(kFile)) << "right after the open";

  struct Case {
    // Positions count from 1, so the last byte of this file is at position 100.
    int64_t position;
    std::size_t size;
    std::size_t from_file;  // bytes that exist; the rest must read as 0
    bool eof;
  };
  const Case cases[] = {
      {1, 100, 100, false},  // the whole file
      {95, 10, 6, true},     // reaches the end
      {1, 10, 10, false},    // a complete read clears the flag again
      {101, 4, 0, true},     // wholly past the end
      {100, 1, 1, false},    // exactly the last byte
      {5000, 3, 0, true},    // far past the end
      {50, 0, 0, false},     // nothing asked, nothing missing
  };
  // The cases share one open file and must run in this order: the flag left by one read is the
  // starting state of the next, which is how the third case shows that a complete read clears it.
  for (const Case& c : cases) {
    // The buffer starts as 0xEE, a value that is neither 0 nor among the file's bytes 0 to 99, so
    // a byte the read leaves untouched is noticed.
    std::vector<uint8_t> buffer(c.size, 0xEE);
    files.get_bytes(kFile, c.position, buffer);
    std::vector<uint8_t> expected(c.size, 0);
    // For position 95 and 10 bytes, content[94] to content[99] are expected first and the last
    // four bytes stay 0.
    for (std::size_t i = 0; i < c.from_file; ++i) expected[i] = content[static_cast<std::size_t>(c.position - 1) + i];
    EXPECT_EQ(buffer, expected) << "position " << c.position << ", " << c.size << " bytes";
    EXPECT_EQ(files.eof(kFile), c.eof) << "position " << c.position << ", " << c.size << " bytes";
  }
}

TEST_F(FileServicesTest, RecordsAreAddressedFromOneByTheirLength) {
  const auto content = Pattern(3 * kRecord + 20);  // three records and a partial fourth
  ASSERT_TRUE(files.open(kFile, Put("A.PYR", content), FileAccess::Random, kRecord, false).ok());
  std::vector<uint8_t> record(kRecord);

  files.get_record(kFile, 1, record);
  EXPECT_EQ(record, Slice(content, 0, kRecord));
  // Record 3 ends at byte 153 of 173. It is complete, so the end flag stays clear although only a
  // partial record follows.
  files.get_record(kFile, 3, record);
  EXPECT_EQ(record, Slice(content, 2 * kRecord, kRecord));
  EXPECT_FALSE(files.eof(kFile));

  // Record 4 starts at byte 154 and has 20 bytes in the file; the other 31 must read as 0 and the
  // end flag must be set.
  files.get_record(kFile, 4, record);
  auto partial = Slice(content, 3 * kRecord, 20);
  partial.resize(kRecord, 0);
  EXPECT_EQ(record, partial);
  EXPECT_TRUE(files.eof(kFile));

  // Record 5 would start at byte 205, past the end. The buffer still holds record 4, so the zeros
  // expected here have to be written by the read.
  files.get_record(kFile, 5, record);
  EXPECT_EQ(record, std::vector<uint8_t>(kRecord, 0));
  EXPECT_TRUE(files.eof(kFile));
}

TEST_F(FileServicesTest, PositionsBelowOneAndUnopenedNumbersAreRuntimeErrors) {
  ASSERT_TRUE(files.open(kFile, Put("A.PYR", Pattern(2 * kRecord)), FileAccess::Random, kRecord, false).ok());
  std::vector<uint8_t> buffer(kRecord);
  ExpectRuntimeError([&] { files.get_bytes(kFile, 0, buffer); }, tk::kBadRecordNumber);
  ExpectRuntimeError([&] { files.get_bytes(kFile, -4, buffer); }, tk::kBadRecordNumber);
  ExpectRuntimeError([&] { files.get_record(kFile, 0, buffer); }, tk::kBadRecordNumber);
  // A bad record or file number given to put_record is thrown as a runtime error, while a refused
  // or failed write comes back in its WriteResult. Callers have to handle both.
  ExpectRuntimeError([&] { files.put_record(kFile, 0, buffer, buffer); }, tk::kBadRecordNumber);
  ExpectRuntimeError([&] { files.get_record(2, 1, buffer); }, tk::kBadFileNumber);
  ExpectRuntimeError([&] { files.put_record(2, 1, buffer, buffer); }, tk::kBadFileNumber);
  ExpectRuntimeError([&] { files.length(2); }, tk::kBadFileNumber);
  // The refused put_record calls must have left the file as it was.
  EXPECT_EQ(ReadFileBytes(dir / "A.PYR"), Pattern(2 * kRecord));
}

TEST_F(FileServicesTest, AReadErrorNamesTheFileAndThePosition) {
  const std::string path = Put("A.PYR", Pattern(4 * kRecord));
  ASSERT_TRUE(files.open(kFile, path, FileAccess::Random, kRecord, false).ok());
  // The count starts at this call: 1 means the next Pread, whatever was read before.
  os.FailNth(OsCall::Pread, 1, EIO);
  std::vector<uint8_t> record(kRecord);
  try {
    files.get_record(kFile, 2, record);
    FAIL() << "expected a device error";
  } catch (const tk::RuntimeError& error) {
    EXPECT_STREQ(error.what(), tk::kDeviceIoError);
    // Record 2 starts at byte (2 - 1) * 51 + 1 = 52, and where() counts in file bytes from 1, not
    // in records. what() keeps the plain runtime error text, so the path and the system's reason
    // are found only in where().
    EXPECT_EQ(error.where(), path + " at byte 52: " + std::strerror(EIO));
  }
}

TEST_F(FileServicesTest, APassOverEveryRecordCostsAFewReads) {
  const auto content = Pattern(1000 * kRecord);
  ASSERT_TRUE(files.open(kFile, Put("A.PYR", content), FileAccess::Random, kRecord, false).ok());
  std::vector<uint8_t> record(kRecord);
  for (int64_t r = 1; r <= 1000; ++r) {
    files.get_record(kFile, r, record);
    ASSERT_EQ(record, Slice(content, static_cast<std::size_t>(r - 1) * kRecord, kRecord)) << "record " << r;
  }
  // Record 1001 starts at byte 51,001, one past the end, so this is the first read of the pass
  // that must set the flag.
  files.get_record(kFile, 1001, record);
  EXPECT_TRUE(files.eof(kFile));
  // 51,000 bytes: one block, asked for as long as the file is, so that no
  // second call is needed to find its end (on a slow disk each call takes
  // its time); the record past the end needs no read at all.
  EXPECT_EQ(os.Count(OsCall::Pread), 1);
  std::vector<uint8_t> far(kRecord);
  ASSERT_EQ(os.Count(OsCall::Pread), 1);
  // Record 5000 would start at byte 254,950. However far past the end a record lies, it is
  // answered with zeros and without another Pread.
  files.get_record(kFile, 5000, far);
  EXPECT_EQ(far, std::vector<uint8_t>(kRecord, 0));
  EXPECT_EQ(os.Count(OsCall::Pread), 1);
}

// A block asked for while the file is shorter is as long as the file was
// then; once the file has grown, a read of the new bytes sees them.
TEST_F(FileServicesTest, AReadAfterTheFileGrewSeesTheNewBytes) {
  const auto content = Pattern(10 * kRecord);
  const std::string path = Put("G.PYR", content);
  ASSERT_TRUE(files.open(kFile, path, FileAccess::Random, kRecord, false).ok());
  std::vector<uint8_t> record(kRecord);
  // The file has 510 bytes and record 11 starts at byte 511, so this read meets the end and leaves
  // a block as long as the old file in the read-ahead.
  files.get_record(kFile, 11, record);
  EXPECT_TRUE(files.eof(kFile));
  const auto longer = Pattern(12 * kRecord);
  Put("G.PYR", longer);
  // Growth made outside these services is not announced to them; dropping the read-ahead makes the
  // next read go back to the file, which now has 612 bytes.
  files.drop_read_ahead();
  files.get_record(kFile, 11, record);
  EXPECT_FALSE(files.eof(kFile));
  EXPECT_EQ(record, Slice(longer, 10 * kRecord, kRecord));
}

TEST_F(FileServicesTest, ReadAheadIsDroppedOnRequestAndByEveryWrite) {
  const std::string path = Put("A.PYR", Pattern(3 * kRecord));
  ASSERT_TRUE(files.open(kFile, path, FileAccess::Random, kRecord, false).ok());
  std::vector<uint8_t> record(kRecord);
  files.get_record(kFile, 1, record);

  // Another program changes record 1 in place.
  auto changed = Pattern(3 * kRecord);
  // The old record 1 holds the values 0 to 50, so 0x41 cannot come from a block read before the
  // change.
  std::fill_n(changed.begin(), kRecord, uint8_t{0x41});
  WriteFileBytes(path, changed);
  files.drop_read_ahead();
  files.get_record(kFile, 1, record);
  EXPECT_EQ(record, std::vector<uint8_t>(kRecord, 0x41));

  // Our own write of record 2 is seen by the next read.
  const std::vector<uint8_t> written(kRecord, 0x42);
  // The last argument is the record's old content, kept for putting back after a failed write. The
  // new bytes stand in its place here and the write must still succeed, so a difference from what
  // is on disk is no reason for refusal. No drop follows: the write itself has to make the next
  // read fresh.
  ASSERT_TRUE(files.put_record(kFile, 2, written, written).ok);
  files.get_record(kFile, 2, record);
  EXPECT_EQ(record, written);
}

TEST_F(FileServicesTest, LengthFollowsTheFile) {
  const std::string path = Put("A.LGE", Pattern(10));
  ASSERT_TRUE(files.open(kFile, path, FileAccess::Binary, 0, true).ok());
  EXPECT_EQ(files.length(kFile), 10);
  // The length is asked again with no drop in between, so it must come from the file as it is now
  // and not from the open or the read-ahead.
  WriteFileBytes(path, Pattern(8250));
  EXPECT_EQ(files.length(kFile), 8250);
}

// ---- opens ----

TEST_F(FileServicesTest, AMissingFileIsNotFoundAndNeverCreated) {
  const auto before = SnapshotTree(dir.path());
  // Asking for writing must not create the file either; the snapshots of the folder before and
  // after would show a file of any name.
  for (const bool read_only : {true, false}) {
    const std::string path = (dir / "LEAGUE1.PYR").string();
    const tk::OpenResult result = files.open(kFile, path, FileAccess::Random, kRecord, read_only);
    EXPECT_EQ(result.failure, OpenFailure::NotFound);
    EXPECT_EQ(result.message, "File not found: " + path);
    EXPECT_FALSE(files.is_open(kFile));
  }
  EXPECT_EQ(SnapshotTree(dir.path()), before);
}

TEST_F(FileServicesTest, ANameResolvesWithoutRegardToCase) {
  Put("league1.pyr", Pattern(kRecord));
  const tk::OpenResult result = files.open(kFile, (dir / "LEAGUE1.PYR").string(), FileAccess::Random, kRecord, false);
  ASSERT_TRUE(result.ok()) << result.message;
  // The result carries the name as it is on disk, not as it was asked for, so later messages and
  // path() name the real file.
  EXPECT_EQ(result.path, (dir / "league1.pyr").string());
  EXPECT_EQ(files.path(kFile), result.path);
  EXPECT_FALSE(files.read_only(kFile));
}

TEST_F(FileServicesTest, AnExactNameWinsAndTwoCaseMatchesAreNotGuessed) {
  Put("a.pyr", {1});
  Put("A.PYR", {2});
  EXPECT_EQ(tk::ResolveCaseInsensitive(os, (dir / "A.PYR").string()), (dir / "A.PYR").string());
  // Both files match "A.Pyr" apart from case and neither matches exactly, so the name comes back
  // as it was asked for; the open then finds no such file instead of picking one of the two.
  EXPECT_EQ(tk::ResolveCaseInsensitive(os, (dir / "A.Pyr").string()), (dir / "A.Pyr").string());
  EXPECT_EQ(files.open(kFile, (dir / "A.Pyr").string(), FileAccess::Binary, 0, true).failure, OpenFailure::NotFound);
}

TEST_F(FileServicesTest, ARelativeNameResolvesInTheCurrentFolder) {
  Put("demo.lge", Pattern(5));
  testing_support::ScopedCurrentDir here(dir.path());
  // A relative name stays relative: only the case changes and no folder is put in front. A name
  // without a match comes back unchanged.
  EXPECT_EQ(tk::ResolveCaseInsensitive(os, "DEMO.LGE"), "demo.lge");
  EXPECT_EQ(tk::ResolveCaseInsensitive(os, "OTHER.LGE"), "OTHER.LGE");
}

TEST_F(FileServicesTest, WhereWritingIsRefusedTheFileOpensForReadingOnly) {
  for (const int error : {EACCES, EPERM, EROFS}) {
    // A fresh injector for each error keeps the Pwrite count and the refusal of one round out of
    // the next.
    FaultyFiles refusing;
    refusing.RefuseWriteOpens(error);
    FileServices services(refusing);
    const auto content = Pattern(2 * kRecord);
    const std::string path = Put("A.PYR", content);
    // Writing is asked for here; result.read_only is how the caller learns that only reading was
    // granted.
    const tk::OpenResult result = services.open(kFile, path, FileAccess::Random, kRecord, false);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_TRUE(result.read_only);
    EXPECT_TRUE(services.read_only(kFile));

    // The write must be turned down before it reaches the disk, with a message to show instead of
    // an exception.
    const tk::WriteResult written = services.put_record(kFile, 1, std::vector<uint8_t>(kRecord, 0x58), Slice(content, 0, kRecord));
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.message.find(path + " is read-only"), std::string::npos) << written.message;
    EXPECT_EQ(refusing.Count(OsCall::Pwrite), 0);
    EXPECT_EQ(ReadFileBytes(path), content);
  }
}

TEST_F(FileServicesTest, AReadOnlyOpenNeverAsksForWriting) {
  os.RefuseWriteOpens(EACCES);
  const tk::OpenResult result = files.open(kFile, Put("A.LGE", Pattern(9)), FileAccess::Binary, 0, true);
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(result.read_only);
  // A try for writing followed by the fallback would take two Open calls; a single one shows that
  // reading was asked for from the start.
  EXPECT_EQ(os.Count(OsCall::Open), 1);
}

TEST_F(FileServicesTest, AFileThatCannotBeReadIsPermissionDenied) {
  const std::string path = Put("A.PYR", Pattern(kRecord));
  os.RefuseWriteOpens(EACCES);
  // The refused open for writing counts as the first Open, so the fallback is the second. With
  // both failing there is no way left to read the file.
  os.FailNth(OsCall::Open, 2, EACCES);  // the fallback to reading only
  const tk::OpenResult result = files.open(kFile, path, FileAccess::Random, kRecord, false);
  EXPECT_EQ(result.failure, OpenFailure::PermissionDenied);
  EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
  EXPECT_FALSE(files.is_open(kFile));
}

TEST_F(FileServicesTest, FoldersAndFifosAreRefusedWithoutWaiting) {
  std::filesystem::create_directory(dir / "FOLDER.LGE");
  // Opening a FIFO for reading normally waits until some process opens it for writing. Nobody does
  // here, so an open that waited would hang the test. A folder can be opened for reading on POSIX
  // systems, so a successful open alone does not prove a regular file.
  ASSERT_EQ(mkfifo((dir / "PIPE.LGE").c_str(), 0600), 0) << std::strerror(errno);
  for (const char* name : {"FOLDER.LGE", "PIPE.LGE"}) {
    for (const bool read_only : {true, false}) {
      const std::string path = (dir / name).string();
      const tk::OpenResult result = files.open(kFile, path, FileAccess::Binary, 0, read_only);
      EXPECT_EQ(result.failure, OpenFailure::NotRegular) << name << ": " << result.message;
      EXPECT_EQ(result.message, "Not a regular file: " + path);
      EXPECT_FALSE(files.is_open(kFile));
    }
  }
}

TEST_F(FileServicesTest, CloseAndReopen) {
  const std::string a = Put("A.LGE", {1, 2, 3});
  const std::string b = Put("B.PYR", Pattern(kRecord));
  ASSERT_TRUE(files.open(1, a, FileAccess::Binary, 0, true).ok());
  ASSERT_TRUE(files.open(1, b, FileAccess::Binary, 0, true).ok()) << "reopening a number closes it first";
  EXPECT_EQ(files.path(1), b);
  ASSERT_TRUE(files.open(2, a, FileAccess::Binary, 0, true).ok());

  files.close({1, 7});  // 7 is not open: passed over
  EXPECT_FALSE(files.is_open(1));
  EXPECT_TRUE(files.is_open(2));
  files.close_all();
  EXPECT_FALSE(files.is_open(2));
  // The three closes are number 1 when it is reopened, number 1 again in close({1, 7}), and number
  // 2 in close_all. More would mean a descriptor closed twice, fewer one left open.
  EXPECT_EQ(os.Count(OsCall::Close), 3);
}

// ---- writes ----

TEST_F(FileServicesTest, AWriteChangesOnlyItsRecord) {
  const auto content = Pattern(3 * kRecord);
  const std::string path = Put("A.PYR", content);
  ASSERT_TRUE(files.open(kFile, path, FileAccess::Random, kRecord, false).ok());
  const std::vector<uint8_t> record(kRecord, 0x5A);
  const tk::WriteResult written = files.put_record(kFile, 2, record, Slice(content, kRecord, kRecord));
  ASSERT_TRUE(written.ok) << written.message;
  auto expected = content;
  // Record 2 covers offsets 51 to 101; the bytes on both sides must stay as they were.
  std::copy(record.begin(), record.end(), expected.begin() + kRecord);
  EXPECT_EQ(ReadFileBytes(path), expected);
  EXPECT_EQ(os.Count(OsCall::Pwrite), 1);
  // A write reported as done has also been flushed to the disk, once for the record.
  EXPECT_EQ(os.Count(OsCall::Fdatasync), 1);
}

// A lock another process holds refuses the write, and so does a failing
// call; a file system that keeps no locks at all lets it go ahead.
TEST_F(FileServicesTest, ALockHeldElsewhereRefusesAndAFileSystemWithoutLocksDoesNot) {
  const struct {
    int error;
    bool refused;
  } cases[] = {{EAGAIN, true}, {EACCES, true}, {EIO, true}, {ENOLCK, false}, {EOPNOTSUPP, false}, {ENOSYS, false}};
  const std::string path = Put("A.PYR", Pattern(3 * kRecord));
  ASSERT_TRUE(files.open(kFile, path, FileAccess::Random, kRecord, false).ok());
  for (const auto& c : cases) {
    // The fault has to be set before the lock is made, because the constructor is what asks for
    // it.
    os.FailNth(OsCall::WriteLock, 1, c.error);
    const tk::RecordLock lock(files, kFile, 2, 2);
    // held() means that the write may go ahead, not that a lock exists: after ENOLCK it is true
    // although the system gave none.
    EXPECT_EQ(!lock.held(), c.refused) << std::strerror(c.error) << ": " << lock.refusal();
  }
}

TEST_F(FileServicesTest, ARecordNotWhollyInTheFileIsRefusedAndTheFileNeverGrows) {
  // Record 4 needs bytes 154 to 204. The three lengths leave it starting just past the end (153
  // bytes), partly present with 20 bytes (173), and missing from an empty file. In the partial
  // case the 20 bytes that do exist must not be changed either.
  for (const std::size_t length : {std::size_t{3 * kRecord}, std::size_t{3 * kRecord + 20}, std::size_t{0}}) {
    const auto content = Pattern(length);
    const std::string path = Put("A.PYR", content);
    ASSERT_TRUE(files.open(kFile, path, FileAccess::Random, kRecord, false).ok());
    const tk::WriteResult written = files.put_record(kFile, 4, std::vector<uint8_t>(kRecord, 0x5A), std::vector<uint8_t>(kRecord));
    EXPECT_FALSE(written.ok) << length << " bytes";
    EXPECT_NE(written.message.find(path), std::string::npos) << written.message;
    EXPECT_NE(written.message.find("record 4"), std::string::npos) << written.message;
    EXPECT_EQ(ReadFileBytes(path), content);
  }
}

TEST_F(FileServicesTest, AFailedWriteLeavesTheRecordOldOrSaysWhichBytesMayBeNew) {
  struct Case {
    const char* what;
    // Runs after the file is open, so that its counts begin with the calls of put_record.
    std::function<void(FaultyFiles&)> fault;
    std::string cause;
    std::string outcome;
    std::size_t new_bytes;  // leading bytes of the record left new on disk
  };
  // The outcome depends on how far the write came. If no byte was accepted, nothing needs undoing.
  // After a short write or a failed flush the old bytes are written back, and only if that fails
  // too does the record stay mixed. The cause named is the first failure, ENOSPC, even where
  // putting back fails with EIO.
  const Case cases[] = {
      {"nothing accepted", [](FaultyFiles& f) { f.WriteOnly(0); }, "only 0 of 51 bytes were written",
       "Nothing was written", 0},
      {"write error", [](FaultyFiles& f) { f.FailNth(OsCall::Pwrite, 1, ENOSPC); }, std::strerror(ENOSPC),
       "Nothing was written", 0},
      {"short write, then no room",
       [](FaultyFiles& f) {
         f.WriteOnly(16);
         f.FailNth(OsCall::Pwrite, 2, ENOSPC);
       },
       std::strerror(ENOSPC), "old bytes were put back", 0},
      {"flush error", [](FaultyFiles& f) { f.FailNth(OsCall::Fdatasync, 1, EIO); }, std::strerror(EIO),
       "old bytes were put back", 0},
      {"putting back fails too",
       [](FaultyFiles& f) {
         f.WriteOnly(16);
         f.FailNth(OsCall::Pwrite, 2, ENOSPC);
         // The first Pwrite takes 16 bytes, the second fails on the rest, and the third is the one
         // that puts the old bytes back. Record 3 starts at file byte 103, so its bytes 1 to 16
         // are file bytes 103 to 118.
         f.FailNth(OsCall::Pwrite, 3, EIO);
       },
       std::strerror(ENOSPC), "bytes 1 to 16 of the record, file bytes 103 to 118, may be partly written", 16},
  };
  const auto content = Pattern(3 * kRecord);
  const std::vector<uint8_t> record(kRecord, 0x5A);
  for (const Case& c : cases) {
    FaultyFiles faulty;
    FileServices services(faulty);
    const std::string path = Put("A.PYR", content);
    ASSERT_TRUE(services.open(kFile, path, FileAccess::Random, kRecord, false).ok());
    c.fault(faulty);
    const tk::WriteResult written = services.put_record(kFile, 3, record, Slice(content, 2 * kRecord, kRecord));
    EXPECT_FALSE(written.ok) << c.what;
    // partly_written tells the caller that the record on disk may be a mix; it stays false when
    // the old bytes were put back.
    EXPECT_EQ(written.partly_written, c.new_bytes > 0) << c.what;
    for (const std::string& part : {path, std::string("record 3"), c.cause, c.outcome})
      EXPECT_NE(written.message.find(part), std::string::npos) << c.what << ": " << written.message;
    auto expected = content;
    // With new_bytes 0 this fills nothing and the whole file must be as before; with 16, just the
    // first 16 bytes of record 3 are new.
    std::fill_n(expected.begin() + 2 * kRecord, c.new_bytes, uint8_t{0x5A});
    EXPECT_EQ(ReadFileBytes(path), expected) << c.what;
  }
}

TEST_F(FileServicesTest, AFreshReadSeesAnotherProgramsChangeAndTheEndOfTheFile) {
  const auto content = Pattern(2 * kRecord);
  const std::string path = Put("A.PYR", content);
  ASSERT_TRUE(files.open(kFile, path, FileAccess::Random, kRecord, false).ok());
  std::vector<uint8_t> record(kRecord);
  files.get_record(kFile, 1, record);  // now held in the read-ahead
  auto changed = content;
  changed[3] = 0xEE;
  WriteFileBytes(path, changed);
  // There is no drop_read_ahead before this call: reading afresh must pass over the held block by
  // itself, or the changed fourth byte would be missed.
  tk::RecordRead read = files.read_record_afresh(kFile, 1, record);
  EXPECT_TRUE(read.ok && read.whole);
  EXPECT_EQ(record, Slice(changed, 0, kRecord));
  // The file has 102 bytes and record 3 would start at byte 103. Meeting the end is not an error:
  // ok stays true, whole is false and the record is zeros, so callers must check both.
  read = files.read_record_afresh(kFile, 3, record);
  EXPECT_TRUE(read.ok);
  EXPECT_FALSE(read.whole);
  EXPECT_EQ(record, std::vector<uint8_t>(kRecord, 0));
  os.FailNth(OsCall::Pread, 1, EIO);
  // A device error is reported in the result here, where get_record throws it.
  read = files.read_record_afresh(kFile, 1, record);
  EXPECT_FALSE(read.ok);
  EXPECT_NE(read.message.find(path), std::string::npos) << read.message;
  EXPECT_NE(read.message.find(std::strerror(EIO)), std::string::npos) << read.message;
}

}  // namespace

namespace {

TEST_F(FileServicesTest, AFileReplacedOrRemovedOnDiskIsNotWrittenBehindTheUsersBack) {
  const auto content = Pattern(3 * kRecord);
  const std::vector<uint8_t> record(kRecord, 0x5A);
  for (const bool removed : {false, true}) {
    const std::string path = Put("A.PYR", content);
    ASSERT_TRUE(files.open(kFile, path, FileAccess::Random, kRecord, false).ok());
    // Another program writes a new copy and renames it over the old name.
    const auto copy = Pattern(3 * kRecord + 1);
    WriteFileBytes(dir / "NEW.PYR", copy);
    // The open number still refers to the old file, which no longer has a name. A write through it
    // would succeed and be lost, so put_record has to compare the file under the path with the one
    // it holds.
    std::filesystem::rename(dir / "NEW.PYR", path);
    if (removed) std::filesystem::remove(path);
    const tk::WriteResult written = files.put_record(kFile, 2, record, record);
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.message.find(path), std::string::npos) << written.message;
    EXPECT_NE(written.message.find("replaced or removed"), std::string::npos) << written.message;
    // The copy is one byte longer than the old file, so the check tells which of them stands under
    // the name. After a removal there is nothing to read.
    if (!removed) {
      EXPECT_EQ(ReadFileBytes(path), copy);
    }
    EXPECT_EQ(os.Count(OsCall::Pwrite), 0);
    // The next round puts a new file under the same name and must start from a fresh open.
    files.close_all();
  }
}

TEST_F(FileServicesTest, TwoNamesOfOneFileAreTheSameFile) {
  const std::string league = Put("L.LGE", Pattern(100));
  // The same bytes as the first file: equal content must not make two files count as one.
  const std::string other = Put("M.LGE", Pattern(100));
  std::filesystem::create_symlink(league, dir / "L.PYR");
  ASSERT_TRUE(files.open(1, league, FileAccess::Binary, 0, true).ok());
  ASSERT_TRUE(files.open(2, (dir / "L.PYR").string(), FileAccess::Random, kRecord, false).ok());
  ASSERT_TRUE(files.open(3, other, FileAccess::Binary, 0, true).ok());
  // The link is opened under another name, access and mode, and it still leads to the same file on
  // disk, which is what is compared.
  EXPECT_TRUE(files.same_file(1, 2));
  EXPECT_FALSE(files.same_file(1, 3));
}

}  // namespace
