// SPDX-License-Identifier: MIT
// Saving a player: a player file of up to 40 records or near the 32,767-record
// limit (sparse, with the input's bytes around the saved record), a record
// chosen anywhere (also across a read-ahead block boundary), random edits
// applied as Save applies them, then the fresh read and the write. Checks
// that the fresh read sees the record as loaded, that the save succeeds, that
// only that record's 51 bytes change and that they are the encoded edits,
// and that the next read shows them.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/player_file.h"
#include "data/position_table.h"
#include "fuzz_folder.h"
#include "require.h"
#include "toolkit/files/file_services.h"

namespace {

using fuzz::Require;

constexpr int64_t kRecordLimit = 32767;
constexpr int64_t kReadAheadBlock = 64 * 1024;

// A file of records * 51 bytes, all holes but for bytes placed at offset.
void WriteSparse(const std::string& path, int64_t records, const std::vector<uint8_t>& bytes, int64_t offset) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Require(fd >= 0, "the player file can be made");
  Require(::ftruncate(fd, static_cast<off_t>(records * kPlayerRecordLength)) == 0, "the player file can be sized");
  if (!bytes.empty())
    Require(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes.size()),
            "the player file can be filled");
  ::close(fd);
}

int64_t ChooseRecord(FuzzedDataProvider& input, int64_t records) {
  if (!input.ConsumeBool()) return input.ConsumeIntegralInRange<int64_t>(1, records);
  // A record that straddles a read-ahead block boundary.
  const int64_t blocks = records * kPlayerRecordLength / kReadAheadBlock;
  if (blocks == 0) return input.ConsumeIntegralInRange<int64_t>(1, records);
  const int64_t boundary = input.ConsumeIntegralInRange<int64_t>(1, blocks) * kReadAheadBlock;
  return std::min(records, boundary / kPlayerRecordLength + 1);
}

// The edits of the editor's boxes, applied to Player as Save applies them.
void ApplyEdits(FuzzedDataProvider& input) {
  EncodeName(input.ConsumeRandomLengthString(20), Player.LastName());
  EncodeName(input.ConsumeRandomLengthString(20), Player.FirstName());
  Player.SetYears(input.ConsumeIntegral<uint8_t>());
  for (int k = 1; k <= kRatingsPerGroup; ++k) {
    Player.SetActualRating(k, input.ConsumeIntegral<uint8_t>());
    Player.SetPotentialRating(k, input.ConsumeIntegral<uint8_t>());
  }
  int16_t code = Player.PositionCode();
  PosNameToCode(input.ConsumeRandomLengthString(3), code);
  Player.SetPositionCode(code);
  if (input.ConsumeBool()) Player.ClearInjury();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FillPositionArrays();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const int64_t records = input.ConsumeBool() ? input.ConsumeIntegralInRange<int64_t>(kRecordLimit - 64, kRecordLimit)
                                              : input.ConsumeIntegralInRange<int64_t>(1, 40);
  const int64_t record = ChooseRecord(input, records);
  // The input's bytes start up to two records before the saved one.
  const int64_t start = std::max<int64_t>(0, (record - 1) * kPlayerRecordLength - input.ConsumeIntegralInRange<int64_t>(0, 102));
  std::vector<uint8_t> around = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 4 * kPlayerRecordLength));
  around.resize(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(around.size()),
                                                      records * kPlayerRecordLength - start)));
  const std::string path = (fuzz::FuzzFolder() / "SAVE.PYR").string();
  WriteSparse(path, records, around, start);
  const std::vector<uint8_t> before = fuzz::ReadBytes(path);

  tk::FileServices files;
  Require(files.open(kPlayerFile, path, tk::FileAccess::Random, kPlayerRecordLength, false).ok(), "the file opens");
  const auto n = static_cast<int16_t>(record);
  ReadPlayer(files, n);
  const PlayerRec loaded = Player;
  ApplyEdits(input);
  const PlayerRec edited = Player;

  std::array<uint8_t, kPlayerRecordLength> on_disk{};
  const tk::RecordRead fresh = ReadPlayerAfresh(files, n, on_disk);
  Require(fresh.ok && fresh.whole, "the fresh read finds the whole record");
  Require(on_disk == loaded.bytes, "the fresh read sees the record as loaded");
  const tk::WriteResult written = WritePlayer(files, n, on_disk);
  Require(written.ok, "the save succeeds");

  std::vector<uint8_t> expected = before;
  std::copy(edited.bytes.begin(), edited.bytes.end(),
            expected.begin() + static_cast<std::ptrdiff_t>((record - 1) * kPlayerRecordLength));
  Require(fuzz::ReadBytes(path) == expected, "only the record changes, to the encoded edits");
  Player = PlayerRec{};
  ReadPlayer(files, n);
  Require(Player.bytes == edited.bytes, "the next read shows the saved record");
  return 0;
}
