// SPDX-License-Identifier: MIT
// The search by typed letters through a list's index: the finder of the
// smallest value not below a bound in a stretch, checked against a plain
// scan; and the list's search, checked against the scan it stands for (the
// first line from a given one on, wrapping, whose first part starts with
// the text in any case, else whose second part does), over names that share
// beginnings, differ in case only, are empty or shorter than the text; and
// the index made afresh whenever the lines change.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/controls/item_list.h"
#include "toolkit/controls/position_finder.h"
#include "toolkit/text/ascii_case.h"

namespace {

// A small generator of its own, so that every platform sees the same cases.
struct Numbers {
  uint32_t state;
  uint32_t next(uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % below;
  }
};

std::optional<uint16_t> SmallestAtLeastByScan(const std::vector<uint16_t>& values, size_t from, size_t to,
                                              uint32_t least) {
  std::optional<uint16_t> found;
  for (size_t i = from; i < to; ++i)
    if (values[i] >= least && (!found || values[i] < *found)) found = values[i];
  return found;
}

TEST(PositionFinder, FindsWhatAScanFindsInEveryStretch) {
  struct Case {
    size_t length;
    uint32_t largest;  // values from 0 to this
  };
  for (const Case c : {Case{1, 0}, Case{2, 1}, Case{63, 7}, Case{64, 64}, Case{65, 1000}, Case{300, 65535},
                       Case{1000, 999}}) {
    Numbers numbers{static_cast<uint32_t>(c.length)};
    std::vector<uint16_t> values(c.length);
    for (uint16_t& v : values) v = static_cast<uint16_t>(numbers.next(c.largest + 1));
    const tk::PositionFinder finder(values);
    for (int k = 0; k < 400; ++k) {
      size_t from = numbers.next(static_cast<uint32_t>(c.length) + 1);
      size_t to = numbers.next(static_cast<uint32_t>(c.length) + 1);
      if (from > to) std::swap(from, to);
      const uint32_t least = numbers.next(c.largest + 2);
      EXPECT_EQ(finder.smallest_at_least(from, to, least), SmallestAtLeastByScan(values, from, to, least))
          << c.length << " values, [" << from << ", " << to << "), at least " << least;
    }
  }
}

// The pool list's parts: the last name after the first blank, the first
// name before it.
tk::ItemList::SearchFields LastThenFirst(std::string_view line) {
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return {std::string_view(), line};
  return {line.substr(blank + 1), line.substr(0, blank)};
}

bool StartsWithAnyCase(std::string_view field, std::string_view text) {
  return !text.empty() && field.size() >= text.size() && tk::SameWithoutCase(field.substr(0, text.size()), text);
}

std::optional<int16_t> FindByScan(const std::vector<std::string>& lines, std::string_view text, int from) {
  const int n = static_cast<int>(lines.size());
  if (n == 0) return std::nullopt;
  for (size_t part = 0; part < 2; ++part)
    for (int step = 0; step < n; ++step) {
      const int i = ((from % n) + n + step) % n;
      if (StartsWithAnyCase(LastThenFirst(lines[static_cast<size_t>(i)])[part], text)) return static_cast<int16_t>(i);
    }
  return std::nullopt;
}

TEST(ListSearch, FindsWhatTheScanFindsFromEveryLine) {
  const std::vector<std::string> lines{
      "Al Smith",   "al SMITH", "Bo Smithers", "Smith Al",  "Cy Smyth", " Smi",   "Dee",      "Ed smith",
      "Al Smith",   "Flo Zed",  "Gus zed",     "Hal Öberg", "Ida Aa",   "Jo a",   "Al B",     "Kim ",
      "Lou Mc Kay", "Mo McKay", "Ned mckay",   "zed Zed",   "Al Zz",    "Al Zzz", "Ozzy Zzzz", "Pip [x",
  };
  tk::ItemList list;
  for (const std::string& line : lines) list.add(line);
  list.set_search_fields(&LastThenFirst);
  const std::vector<std::string> texts{"s",    "S",  "sm", "smith", "SMITHE", "smithers", "smithersx", "smy", "a",
                                       "al",   "AL", "z",  "zz",    "zzz",    "zzzzz",    "mc",        "mc ", "m",
                                       "Öb",   "ö",  "[", "d",     "k",      "x",        "dee",       "e"};
  for (const std::string& text : texts)
    for (int from = 0; from <= static_cast<int>(lines.size()); ++from)
      EXPECT_EQ(list.find(text, from), FindByScan(lines, text, from)) << "\"" << text << "\" from " << from;
  EXPECT_FALSE(list.find("", 0).has_value());
}

TEST(ListSearch, TheIndexFollowsTheLinesAsTheyChange) {
  tk::ItemList list;
  list.set_search_fields(&LastThenFirst);
  for (const char* line : {"Al Baker", "Bo Cole", "Cy Dunn"}) list.add(line);
  EXPECT_EQ(list.find("c", 0), 1);
  list.add("Di Cobb");
  EXPECT_EQ(list.find("cob", 0), 3);
  list.remove(1);
  EXPECT_EQ(list.find("c", 0), 2) << "Di Cobb moved up";
  list.clear();
  EXPECT_FALSE(list.find("c", 0).has_value());
  // Without parts, the whole line is searched.
  list.set_search_fields(nullptr);
  for (const char* line : {"Al Baker", "Bo Cole"}) list.add(line);
  EXPECT_EQ(list.find("bo", 0), 1);
  EXPECT_FALSE(list.find("cole", 0).has_value());
}

// Many lines of few different names: the scan and the index agree from
// lines all over the list, for texts that match many lines, one or none.
TEST(ListSearch, AgreesWithTheScanOverThousandsOfLines) {
  const std::vector<std::string> firsts{"Al", "bo", "Cy", "DEE", "ed", "Flo"};
  const std::vector<std::string> lasts{"Smith", "smithers", "Cole", "COBB", "Baker", "Zed", "a", ""};
  std::vector<std::string> lines;
  Numbers numbers{7};
  for (int i = 0; i < 5000; ++i)
    lines.push_back(firsts[numbers.next(static_cast<uint32_t>(firsts.size()))] + " " +
                    lasts[numbers.next(static_cast<uint32_t>(lasts.size()))]);
  tk::ItemList list;
  for (const std::string& line : lines) list.add(line);
  list.set_search_fields(&LastThenFirst);
  for (const char* text : {"s", "smithers", "co", "cob", "b", "z", "a", "al", "de", "f", "q"})
    for (int k = 0; k < 60; ++k) {
      const int from = static_cast<int>(numbers.next(5000));
      EXPECT_EQ(list.find(text, from), FindByScan(lines, text, from)) << "\"" << text << "\" from " << from;
    }
}

}  // namespace
