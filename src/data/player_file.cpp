// SPDX-License-Identifier: MIT
#include "data/player_file.h"

#include <algorithm>

#include "toolkit/runtime_error.h"

// Decodes, changes and stores 51-byte player records through one shared buffer. ReadPlayer fills
// the buffer, the accessors work on its bytes in place, and WritePlayer stores it under the number
// it is given. The buffer does not know which record it holds, so the caller must pass the number
// it read, and another ReadPlayer before the write discards the changes. ReadPlayerAfresh fills
// the caller's own bytes instead and leaves pending changes alone.
PlayerRec Player;

namespace {

constexpr uint8_t kBlank = 0x20;

std::size_t RatingIndex(int group_offset, int k) {
  if (k < 1 || k > kRatingsPerGroup) throw tk::RuntimeError(tk::kSubscriptOutOfRange);
  // k counts from 1: actual rating 8 is byte 14 + 8 - 1 = 21. The range check matters because k =
  // 9 would land on the years byte, 22.
  return static_cast<std::size_t>(group_offset + k - 1);
}

}  // namespace

bool PlayerRec::Injured() const {
  const auto injury = Injury();
  return std::any_of(injury.begin(), injury.end(), [](uint8_t b) { return b != 0; });
}

// Zeroes bytes 2 and 3 only; the other four bytes of the misc block keep what was read.
void PlayerRec::ClearInjury() { std::fill_n(bytes.begin() + kInjuryOffset, kInjuryWidth, uint8_t{0}); }

uint8_t PlayerRec::ActualRating(int k) const { return bytes[RatingIndex(kActualRatingsOffset, k)]; }
void PlayerRec::SetActualRating(int k, uint8_t value) { bytes[RatingIndex(kActualRatingsOffset, k)] = value; }
uint8_t PlayerRec::PotentialRating(int k) const { return bytes[RatingIndex(kPotentialRatingsOffset, k)]; }
void PlayerRec::SetPotentialRating(int k, uint8_t value) { bytes[RatingIndex(kPotentialRatingsOffset, k)] = value; }

int16_t PlayerRec::PositionCode() const {
  const auto low = static_cast<uint16_t>(bytes[kPositionCodeOffset]);
  const auto high = static_cast<uint16_t>(bytes[kPositionCodeOffset + 1]);
  // Bytes 0x0F, 0x02 give 0x020F, the code of "HB". Assembling by hand keeps the file's byte order
  // on every machine.
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

void PlayerRec::SetPositionCode(int16_t code) {
  const auto value = static_cast<uint16_t>(code);
  bytes[kPositionCodeOffset] = static_cast<uint8_t>(value & 0xFF);
  bytes[kPositionCodeOffset + 1] = static_cast<uint8_t>(value >> 8);
}

std::string DecodeName(std::span<const uint8_t, kNameWidth> field) {
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}

void EncodeName(std::string_view text, std::span<uint8_t, kNameWidth> field) {
  const std::size_t copied = std::min(text.size(), field.size());
  std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(copied), field.begin(),
                 [](char c) { return static_cast<uint8_t>(c); });
  // Overwrites what a longer earlier name left behind.
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(copied), field.end(), kBlank);
  // Finds the end of the text by skipping blanks from the right, so blanks ending the text itself
  // count as padding. "Al" gives content 2: the zero goes to index 2 and blanks stay in 3 to 12.
  // An empty text puts the zero at index 0.
  std::size_t content = field.size();
  while (content > 0 && field[content - 1] == kBlank) --content;
  if (content < field.size()) field[content] = 0;
}

void ReadPlayer(tk::FileServices& files, int16_t n) { files.get_record(kPlayerFile, n, Player.bytes); }

tk::RecordRead ReadPlayerAfresh(tk::FileServices& files, int16_t n, std::span<uint8_t, kPlayerRecordLength> record) {
  return files.read_record_afresh(kPlayerFile, n, record);
}

tk::WriteResult WritePlayer(tk::FileServices& files, int16_t n,
                            std::span<const uint8_t, kPlayerRecordLength> previous) {
  return files.put_record(kPlayerFile, n, Player.bytes, previous);
}
