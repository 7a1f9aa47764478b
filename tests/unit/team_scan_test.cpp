// SPDX-License-Identifier: MIT
// The scan for team tags: a tag right after a "T" (or after the start of a
// tag cut short) is found, and the league file's scan in pieces finds every
// tag once wherever it stands, across the pieces' seams and in the file's
// last bytes. A tag missed loses its team: its players would be offered as
// free agents.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/league_file.h"
#include "data/league_scan.h"
#include "support/temp_dir.h"
#include "toolkit/files/file_services.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFileBytes;

std::vector<uint8_t> WithTag(std::size_t length, std::size_t at, const std::string& text = "T00:") {
  std::vector<uint8_t> bytes(length, ' ');
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

TEST(TeamTagScan, ATagRightAfterATOrACutTagIsFound) {
  const struct {
    const char* text;
    std::vector<int32_t> at_byte_11;  // the starts of the tags in text put at 0-based byte 10
    std::vector<int32_t> at_end;      // and put in the last bytes of the 40
  } cases[] = {
      {"TT00:", {7}, {32}},          {"TTT00:", {8}, {32}},          {"T0T00:", {8}, {32}},
      {"T00T00:", {9}, {32}},        {"TT00:TT00:", {7, 12}, {27, 32}}, {"T00:T00:", {6, 10}, {28, 32}},
      {"T00T00:T", {9}, {31}},
  };
  for (const auto& c : cases) {
    const std::size_t length = 40;
    EXPECT_EQ(FindTeamRecordStarts(WithTag(length, 10, c.text)), c.at_byte_11) << c.text;
    EXPECT_EQ(FindTeamRecordStarts(WithTag(length, length - std::string(c.text).size(), c.text)), c.at_end)
        << c.text << " at the end";
  }
}

// Files of two and three pieces with one tag each at every position near a
// seam and at the very end: each tag is found once, at its place.
TEST(TeamTagScan, TheScanInPiecesFindsEveryTagOnceWherever) {
  // The pieces are 64 KiB and overlap by 3 bytes, so the second starts at
  // 0-based byte 65533 and the third at 131066.
  constexpr std::size_t kSeam = 65533;
  TempDir dir;
  tk::FileServices files;
  const auto scan = [&](const std::vector<uint8_t>& league) {
    WriteFileBytes(dir / "L.LGE", league);
    EXPECT_TRUE(files.open(kLeagueFile, (dir / "L.LGE").string(), tk::FileAccess::Binary, 0, true).ok());
    return ScanLeagueTeams(files).positions;
  };
  for (const std::size_t length : {kSeam + 3 + 200, 2 * kSeam + 3 + 200, 2 * kSeam + 3}) {
    std::vector<std::size_t> places;
    for (std::size_t at = kSeam - 6; at <= kSeam + 3; ++at) places.push_back(at);
    for (std::size_t at = 2 * kSeam - 6; at <= 2 * kSeam + 3 && at + 4 <= length; ++at) places.push_back(at);
    places.push_back(length - 4);  // the scan's last position
    for (const std::size_t at : places) {
      const std::vector<int32_t> found = scan(WithTag(length, at));
      EXPECT_EQ(found, (std::vector<int32_t>{static_cast<int32_t>(at) + 1 - kTeamTagOffset}))
          << "tag at 0-based byte " << at << " of " << length;
    }
  }
}

}  // namespace
