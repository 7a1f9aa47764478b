// SPDX-License-Identifier: MIT
// Player records: the name codec, the field layout, and reading and writing
// records in place in a player file.
#include "data/player_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/league_fixture.h"
#include "support/temp_dir.h"
#include "toolkit/runtime_error.h"

namespace {

using testing_support::PlayerFileBytes;
using testing_support::PlayerFields;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

using Field = std::array<uint8_t, kNameWidth>;

// Text shorter than 13 bytes makes at() throw, and anything past 13 is ignored. Callers with a
// zero byte inside pass the length 13 to std::string, as a plain literal would end at that zero.
Field FieldOf(const std::string& bytes) {
  Field field{};
  for (std::size_t i = 0; i < field.size(); ++i) field[i] = static_cast<uint8_t>(bytes.at(i));
  return field;
}

// ---- name codec ----

TEST(NameCodec, EncodeStoresTextThenAZeroByteThenBlanks) {
  struct Case {
    std::string text;
    std::string field;  // 13 bytes
  };
  // The cut to 13 comes before the trailing blanks are dropped. "Abcdefghijk  xyz" is cut to
  // eleven letters and two blanks, the blanks go, and the freed places take one zero byte and one
  // blank.
  const Case cases[] = {
      {"Smith", std::string("Smith\0       ", 13)},
      {"", std::string("\0            ", 13)},
      {"     ", std::string("\0            ", 13)},
      {"Abcdefghijklm", "Abcdefghijklm"},            // exactly 13: no zero byte
      {"Abcdefghijklmnop", "Abcdefghijklm"},         // cut to 13
      {"Abcdefghijk  xyz", std::string("Abcdefghijk\0 ", 13)},  // cut, then trailing blanks dropped
      {"Smith   ", std::string("Smith\0       ", 13)},  // trailing blanks as if not typed
      {"  Lee", std::string("  Lee\0       ", 13)},     // leading blanks kept
      {"M\x81ller", std::string("M\x81ller\0       ", 13)},  // code-page bytes as they are
  };
  for (const Case& c : cases) {
    Field field;
    // Filled with a byte that no expected field contains, so any place EncodeName fails to write
    // shows up in the comparison.
    field.fill(0xEE);
    EncodeName(c.text, field);
    EXPECT_EQ(field, FieldOf(c.field)) << '"' << c.text << '"';
  }
}

// Decoding does not trim: blanks before the zero byte, or in a field without one, belong to the
// name. Whatever follows the first zero is ignored, even if it is text with further zeros.
TEST(NameCodec, DecodeTakesTheBytesBeforeTheFirstZero) {
  struct Case {
    std::string field;  // 13 bytes
    std::string text;
  };
  const Case cases[] = {
      {std::string("Smith\0       ", 13), "Smith"},
      {std::string("Smith\0XYZ\0abc", 13), "Smith"},
      {"Smith        ", "Smith        "},  // no zero byte: trailing blanks stay
      {"Abcdefghijklm", "Abcdefghijklm"},
      {std::string("\0Smith       ", 13), ""},
      {std::string("  Lee\0       ", 13), "  Lee"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeName(FieldOf(c.field)), c.text) << '"' << c.field << '"';
}

// Decoding and encoding again is not byte for byte neutral, so saving a name nobody edited can
// still change the file.
TEST(NameCodec, SavingAReadNameBlanksWhatFollowedItsZeroByte) {
  Field field = FieldOf(std::string("Lee\0XYZW\0abcd", 13));
  EncodeName(DecodeName(field), field);
  EXPECT_EQ(field, FieldOf(std::string("Lee\0         ", 13)));

  // Without a zero byte the decoded name keeps its ten trailing blanks; EncodeName drops them and
  // puts a zero after "Lee".
  Field no_zero = FieldOf("Lee          ");
  EncodeName(DecodeName(no_zero), no_zero);
  EXPECT_EQ(no_zero, FieldOf(std::string("Lee\0         ", 13)));
}

// ---- record layout ----

TEST(PlayerRecord, FieldsSitAtTheirOffsets) {
  PlayerRec rec;
  // Each byte holds its own offset, so the value an accessor returns is the place it read from.
  for (std::size_t i = 0; i < rec.bytes.size(); ++i) rec.bytes[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(rec.MiscBlock()[0], 0);
  EXPECT_EQ(rec.MiscBlock()[5], 5);
  // The injury bytes lie inside the misc block, at offsets 2 and 3, so a change through one view
  // shows in the other.
  EXPECT_EQ(rec.Injury()[0], 2);
  EXPECT_EQ(rec.Injury()[1], 3);
  EXPECT_EQ(rec.PotentialRating(1), 6);
  EXPECT_EQ(rec.PotentialRating(8), 13);
  EXPECT_EQ(rec.ActualRating(1), 14);
  EXPECT_EQ(rec.ActualRating(8), 21);
  EXPECT_EQ(rec.Years(), 22);
  EXPECT_EQ(rec.PositionCode(), 23 + 24 * 256);  // low byte first
  EXPECT_EQ(rec.FirstName()[0], 25);
  EXPECT_EQ(rec.FirstName()[12], 37);
  EXPECT_EQ(rec.LastName()[0], 38);
  EXPECT_EQ(rec.LastName()[12], 50);

  // Ratings are numbered 1 to 8, and a number on either side throws. The potential ratings lie
  // directly before the actual ones, so an unchecked 9 would read actual rating 1.
  EXPECT_THROW(rec.ActualRating(0), tk::RuntimeError);
  EXPECT_THROW(rec.PotentialRating(9), tk::RuntimeError);
}

TEST(PlayerRecord, PositionCodeIsSignedLittleEndian) {
  PlayerRec rec;
  // 527 is 0x020F and is stored as 15 then 2; -2 is stored as 0xFE then 0xFF. The negative codes
  // show that the sign survives the trip through two unsigned bytes.
  for (const int16_t code : {int16_t{0}, int16_t{527}, int16_t{3598}, int16_t{-2}, int16_t{-32768}}) {
    rec.SetPositionCode(code);
    EXPECT_EQ(rec.bytes[kPositionCodeOffset], static_cast<uint8_t>(static_cast<uint16_t>(code) & 0xFF));
    EXPECT_EQ(rec.bytes[kPositionCodeOffset + 1], static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8));
    EXPECT_EQ(rec.PositionCode(), code);
  }
}

TEST(PlayerRecord, InjuredWhileEitherInjuryByteIsSetAndClearingTouchesOnlyThem) {
  const std::pair<std::array<uint8_t, 2>, bool> cases[] = {
      {{0, 0}, false}, {{1, 0}, true}, {{0, 1}, true}, {{255, 255}, true}};
  for (const auto& [injury, injured] : cases) {
    PlayerRec rec;
    // Every other byte is non-zero, so a check or a clear that reached beyond offsets 2 and 3
    // would give a wrong answer below.
    rec.bytes.fill(0x77);
    rec.bytes[2] = injury[0];
    rec.bytes[3] = injury[1];
    EXPECT_EQ(rec.Injured(), injured) << int{injury[0]} << "," << int{injury[1]};
    // Copied before ClearInjury runs, so the comparison covers the whole record and not just the
    // two cleared bytes.
    auto expected = rec.bytes;
    expected[2] = expected[3] = 0;
    rec.ClearInjury();
    EXPECT_EQ(rec.bytes, expected);
    EXPECT_FALSE(rec.Injured());
  }
}

// ---- reading and writing the file ----

class PlayerFileTest : public ::testing::Test {
 protected:
  // Three records of 51 bytes are written before the file is opened. Record 2, the one edited,
  // holds a different value in each rating and misc byte, so a mix-up of fields shows, and its
  // neighbours reveal a write that spills over.
  void SetUp() override {
    WriteFileBytes(path(), PlayerFileBytes({
                               {.years = 3, .first = "Ann", .last = "Abel", .misc = {1, 2, 3, 4}},
                               {.years = 0,
                                .injury = {2, 5},
                                .actual = {10, 20, 30, 40, 50, 60, 70, 80},
                                .potential = {11, 21, 31, 41, 51, 61, 71, 81},
                                .position = 527,
                                .first = "Bo",
                                .last = "Brandt",
                                .misc = {0xA1, 0xA2, 0xA3, 0xA4}},
                               {.years = 7, .first = "Cy", .last = "Cole", .misc = {9, 9, 9, 9}},
                           }));
    ASSERT_TRUE(files.open(kPlayerFile, path(), tk::FileAccess::Random, kPlayerRecordLength, false).ok());
  }
  std::filesystem::path path() const { return dir / "LEAGUE.PYR"; }

  TempDir dir;
  tk::FileServices files;
};

TEST_F(PlayerFileTest, WritingARecordChangesOnlyItsEditedBytes) {
  const auto before = ReadFileBytes(path());
  ReadPlayer(files, 2);
  // Player is shared and edited in place, so the bytes as read are copied first; WritePlayer is
  // given them along with the record number.
  const PlayerRec loaded = Player;
  EXPECT_EQ(DecodeName(Player.LastName()), "Brandt");
  // Exactly 13 characters, so the stored last name has no zero byte and reading it back must stop
  // at the field's end.
  EncodeName("Bradshaw-Kent", Player.LastName());
  EncodeName("Bob", Player.FirstName());
  Player.SetYears(1);
  Player.SetActualRating(3, 99);
  Player.SetPotentialRating(8, 130);
  Player.SetPositionCode(3598);
  const tk::WriteResult written = WritePlayer(files, 2, loaded.bytes);
  ASSERT_TRUE(written.ok) << written.message;

  const auto after = ReadFileBytes(path());
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Records count from 1, so record 2 covers zero-based bytes 51 to 101.
    const bool in_record_2 = i >= 51 && i < 102;
    if (!in_record_2) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i << " outside record 2 changed";
    }
  }
  // None of the edits touches the first six bytes, and these include the two injury bytes.
  for (const std::size_t b : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(after[51 + b], before[51 + b]) << "misc byte " << b;

  // Emptied so that the values checked below must come from the file and not from the edits still
  // in memory.
  Player = PlayerRec{};
  ReadPlayer(files, 2);
  EXPECT_EQ(DecodeName(Player.LastName()), "Bradshaw-Kent");
  EXPECT_EQ(DecodeName(Player.FirstName()), "Bob");
  EXPECT_EQ(Player.Years(), 1);
  EXPECT_EQ(Player.ActualRating(3), 99);
  EXPECT_EQ(Player.PotentialRating(8), 130);
  // The rating next to the edited one keeps its old value, and the injury of 2 and 5 is still set
  // at the end.
  EXPECT_EQ(Player.PotentialRating(7), 71);
  EXPECT_EQ(Player.PositionCode(), 3598);
  EXPECT_TRUE(Player.Injured());
}

// Record 3 ends on the file's last byte and leaves the end flag unset; record 4 would begin right
// there, at byte 153. Player still holds record 3 before the second read, so the zeros show that
// it was overwritten and not left alone.
TEST_F(PlayerFileTest, AReadPastTheEndZeroFillsAndSetsTheEndFlag) {
  ReadPlayer(files, 3);
  EXPECT_FALSE(files.eof(kPlayerFile));
  ReadPlayer(files, 4);
  EXPECT_EQ(Player.bytes, PlayerRec{}.bytes);
  EXPECT_TRUE(files.eof(kPlayerFile));
}

// Record 4 would follow directly on the last one, yet the write must not append it. The refusal
// comes back in the result's ok and not as an exception, so a caller has to look at it.
TEST_F(PlayerFileTest, ARecordBeyondTheFileIsNotWritten) {
  const auto before = ReadFileBytes(path());
  ReadPlayer(files, 1);
  const tk::WriteResult written = WritePlayer(files, 4, Player.bytes);
  EXPECT_FALSE(written.ok);
  EXPECT_EQ(ReadFileBytes(path()), before);
}

}  // namespace
