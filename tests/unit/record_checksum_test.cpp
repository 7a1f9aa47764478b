// SPDX-License-Identifier: MIT
// The checksum the list writes: CRC-32 of the record's bytes after an x,
// and how the import reads a checksum cell.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "batch/record_checksum.h"
#include "data/player_file.h"

namespace {

// CRC-32's known answers, and records of 51 bytes worked out bit by bit.
TEST(RecordChecksum, IsCrc32WrittenAfterAnX) {
  const auto bytes = [](std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
  };
  std::vector<uint8_t> ascending(kPlayerRecordLength);
  for (std::size_t i = 0; i < ascending.size(); ++i) ascending[i] = static_cast<uint8_t>(i);
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases{
      {bytes(""), "x00000000"},
      {bytes("123456789"), "xcbf43926"},
      {bytes("The quick brown fox jumps over the lazy dog"), "x414fa339"},
      {std::vector<uint8_t>(kPlayerRecordLength, 0), "x28125592"},
      {std::vector<uint8_t>(kPlayerRecordLength, 0xFF), "x6e07fb1c"},
      {ascending, "x37625df9"},
  };
  for (const auto& [input, text] : cases) {
    const uint32_t sum = RecordChecksum(input);
    std::string written;
    AppendChecksum(written, sum);
    EXPECT_EQ(written, text);
    const ChecksumCell cell = ReadChecksumCell(text);
    EXPECT_EQ(cell.kind, ChecksumCell::Kind::Checksum) << text;
    EXPECT_EQ(cell.value, sum) << text;
  }
}

// The list's form and the eight hex digits of lists made before it are
// checksums; what a spreadsheet makes of eight hex digits is a number.
TEST(RecordChecksum, CellsReadAsChecksumsNumbersOrNeither) {
  using Kind = ChecksumCell::Kind;
  const std::vector<std::tuple<std::string, Kind, uint32_t>> cases{
      {"xcbf43926", Kind::Checksum, 0xCBF43926U}, {"XCBF43926", Kind::Checksum, 0xCBF43926U},
      {"CBF43926", Kind::Checksum, 0xCBF43926U},  {"940034e9", Kind::Checksum, 0x940034E9U},
      {"06037300", Kind::Checksum, 0x06037300U},  {"9.40E+14", Kind::Number, 0},
      {"940034000000000", Kind::Number, 0},       {"6037300", Kind::Number, 0},
      {"6,037,300", Kind::Number, 0},             {"-1.5e-3", Kind::Number, 0},
      {"cbf4392", Kind::Other, 0},                {"cbf439260", Kind::Other, 0},
      {"cbf4392g", Kind::Other, 0},               {" bf43926", Kind::Other, 0},
      {"", Kind::Other, 0},                       {"ycbf43926", Kind::Other, 0},
      {"xcbf4392", Kind::Other, 0},               {"x", Kind::Other, 0},
  };
  for (const auto& [text, kind, value] : cases) {
    const ChecksumCell cell = ReadChecksumCell(text);
    EXPECT_EQ(cell.kind, kind) << text;
    EXPECT_EQ(cell.value, value) << text;
  }
}

}  // namespace
