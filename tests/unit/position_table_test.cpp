// SPDX-License-Identifier: MIT
// The position table and its two lookups, which leave their output alone
// when nothing matches.
#include "data/position_table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PositionTable, HoldsTheFifteenPositionsInTheirFixedOrder) {
  const std::pair<const char*, int16_t> expected[] = {
      {"QB", 0},    {"HB", 527},  {"FB", 271},  {"TE", 784},  {"WR", 1040}, {"C", 1297},  {"G", 1553}, {"T", 1809},
      {"DT", 2322}, {"DE", 2066}, {"LB", 2570}, {"S", 3091},  {"CB", 2835}, {"K", 3341},  {"P", 3598}};
  FillPositionArrays();
  for (int i = 1; i <= kPositionCount; ++i) {
    const auto& [name, code] = expected[i - 1];
    EXPECT_EQ(PosName[static_cast<std::size_t>(i)], name) << "entry " << i;
    EXPECT_EQ(PosCode[static_cast<std::size_t>(i)], code) << "entry " << i;
  }
}

TEST(PositionTable, CodeToPosNameLeavesTheNameWhenNoEntryMatches) {
  const std::pair<int16_t, const char*> cases[] = {
      {0, "QB"}, {3598, "P"}, {2066, "DE"}, {1, "keep"}, {0x0F02, "keep"}, {-1, "keep"}};
  for (const auto& [code, name] : cases) {
    std::string result = "keep";
    CodeToPosName(code, result);
    EXPECT_EQ(result, name) << "code " << code;
  }
}

// The lookup by code answers for every 16-bit code as a search of the table
// for its first entry with that code would.
TEST(PositionTable, PositionNameOfAgreesWithASearchForEveryCode) {
  for (int32_t value = INT16_MIN; value <= INT16_MAX; ++value) {
    const auto code = static_cast<int16_t>(value);
    const auto entry = std::find_if(kPositionTable.begin(), kPositionTable.end(),
                                    [code](const PositionEntry& e) { return e.code == code; });
    const std::string_view expected = entry != kPositionTable.end() ? entry->name : std::string_view();
    ASSERT_EQ(PositionNameOf(code), expected) << "code " << code;
  }
}

TEST(PositionTable, PosNameToCodeMatchesExactlyOrLeavesTheCode) {
  const std::pair<const char*, int16_t> cases[] = {
      {"QB", 0}, {"HB", 527}, {"CB", 2835}, {"qb", 1234}, {" QB", 1234}, {"QB ", 1234}, {"", 1234}, {"X", 1234}};
  for (const auto& [name, code] : cases) {
    int16_t result = 1234;
    PosNameToCode(name, result);
    EXPECT_EQ(result, code) << '"' << name << '"';
  }
}

}  // namespace
