// SPDX-License-Identifier: MIT
#pragma once
// data: the host game's file formats. Includes only the toolkit's file
// services; knows no window.
// The player file: a plain sequence of 51-byte player records, record 1
// first, no header. One shared buffer holds the record last read.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/files/file_services.h"

// The player file's number in the file services.
inline constexpr int16_t kPlayerFile = 2;

// Record layout: offset and width of every field, in bytes.
inline constexpr int kMiscBlockOffset = 0;  // six bytes carried as read, but for the injury
inline constexpr int kMiscBlockWidth = 6;
inline constexpr int kInjuryOffset = 2;  // two injury bytes inside the misc block
inline constexpr int kInjuryWidth = 2;
inline constexpr int kRatingsPerGroup = 8;  // one byte each: AC, AG, DI, EN, HA, IN, SP, ST
inline constexpr int kPotentialRatingsOffset = kMiscBlockOffset + kMiscBlockWidth;       // 6
inline constexpr int kActualRatingsOffset = kPotentialRatingsOffset + kRatingsPerGroup;  // 14
inline constexpr int kYearsOffset = kActualRatingsOffset + kRatingsPerGroup;             // 22, one byte
inline constexpr int kPositionCodeOffset = kYearsOffset + 1;                             // 23, low byte first
inline constexpr int kPositionCodeWidth = 2;
inline constexpr int kNameWidth = 13;  // text, followed by a zero byte when shorter
inline constexpr int kFirstNameOffset = kPositionCodeOffset + kPositionCodeWidth;  // 25
inline constexpr int kLastNameOffset = kFirstNameOffset + kNameWidth;              // 38
inline constexpr int kPlayerRecordLength = kLastNameOffset + kNameWidth;           // 51
static_assert(kPlayerRecordLength == 51);
static_assert(kInjuryOffset + kInjuryWidth <= kMiscBlockOffset + kMiscBlockWidth);

struct PlayerRec {
  std::array<uint8_t, kPlayerRecordLength> bytes{};

  std::span<const uint8_t, kMiscBlockWidth> MiscBlock() const { return field<kMiscBlockOffset, kMiscBlockWidth>(); }
  std::span<const uint8_t, kInjuryWidth> Injury() const { return field<kInjuryOffset, kInjuryWidth>(); }
  // Injured while either injury byte is 1 or more.
  bool Injured() const;
  void ClearInjury();

  uint8_t Years() const { return bytes[kYearsOffset]; }
  void SetYears(uint8_t years) { bytes[kYearsOffset] = years; }

  // Rating k of its group, k = 1 to 8 in the order AC, AG, DI, EN, HA, IN,
  // SP, ST; any other k is "Subscript out of range".
  uint8_t ActualRating(int k) const;
  void SetActualRating(int k, uint8_t value);
  uint8_t PotentialRating(int k) const;
  void SetPotentialRating(int k, uint8_t value);

  int16_t PositionCode() const;
  void SetPositionCode(int16_t code);

  std::span<uint8_t, kNameWidth> FirstName() { return field<kFirstNameOffset, kNameWidth>(); }
  std::span<const uint8_t, kNameWidth> FirstName() const { return field<kFirstNameOffset, kNameWidth>(); }
  std::span<uint8_t, kNameWidth> LastName() { return field<kLastNameOffset, kNameWidth>(); }
  std::span<const uint8_t, kNameWidth> LastName() const { return field<kLastNameOffset, kNameWidth>(); }

 private:
  template <int Offset, int Width>
  std::span<uint8_t, Width> field() {
    return std::span<uint8_t, kPlayerRecordLength>(bytes).subspan<Offset, Width>();
  }
  template <int Offset, int Width>
  std::span<const uint8_t, Width> field() const {
    return std::span<const uint8_t, kPlayerRecordLength>(bytes).subspan<Offset, Width>();
  }
};

// The one player record buffer: every read replaces it whole, every write
// stores it whole.
extern PlayerRec Player;

// The text of a name field: its bytes up to the first zero byte, or all 13
// when there is none. Nothing is trimmed or converted.
std::string DecodeName(std::span<const uint8_t, kNameWidth> field);

// Stores text in a name field: its first 13 bytes, or the text padded with
// blanks; then a zero byte right after the last non-blank byte unless that
// is byte 13.
void EncodeName(std::string_view text, std::span<uint8_t, kNameWidth> field);

// Reads record n (1 and up) into Player; missing bytes past the end of the
// file read as 0 and set the file's end flag.
void ReadPlayer(tk::FileServices& files, int16_t n);

// Reads record n (1 and up) from the disk itself into record, past any
// read-ahead: what the file holds now, whatever another program did to it.
tk::RecordRead ReadPlayerAfresh(tk::FileServices& files, int16_t n, std::span<uint8_t, kPlayerRecordLength> record);

// Writes all 51 bytes of Player to record n in place, with one positioned
// write, flushed to disk. A read-only file, a record that is not already in
// the file, and a failed write come back as a refusal with its message;
// previous (the record's bytes on disk, just read) is written back when a
// write fails half-way.
tk::WriteResult WritePlayer(tk::FileServices& files, int16_t n,
                            std::span<const uint8_t, kPlayerRecordLength> previous);
