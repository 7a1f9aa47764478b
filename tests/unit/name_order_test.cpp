// SPDX-License-Identifier: MIT
// The file dialog's first names in order: whatever the folder, the same
// names in the same order as sorting them all, dropping repeats and keeping
// the first the list holds; and whether any were left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "toolkit/files/name_order.h"

namespace {

struct Kept {
  std::vector<std::string> names;
  bool more = false;
};

// What sorting every chosen name would show.
Kept BySortingAll(const std::vector<std::string>& names, size_t room) {
  Kept kept;
  kept.names = names;
  std::sort(kept.names.begin(), kept.names.end());
  kept.names.erase(std::unique(kept.names.begin(), kept.names.end()), kept.names.end());
  kept.more = kept.names.size() > room;
  if (kept.more) kept.names.resize(room);
  return kept;
}

// What the selection shows, from a listing that holds others too (at the
// odd places) which were not chosen.
Kept BySelection(const std::vector<std::string>& names, size_t room) {
  tk::DirectoryListing listing;
  std::vector<tk::NamePlace> chosen;
  for (const std::string& name : names) {
    listing.add("!not chosen", tk::EntryKind::File);
    listing.add(name, tk::EntryKind::File);
    chosen.push_back(tk::PlaceOf(listing, static_cast<uint32_t>(listing.size() - 1)));
  }
  std::shuffle(chosen.begin(), chosen.end(), std::mt19937(7));
  Kept kept;
  kept.more = tk::KeepFirstInNameOrder(listing, chosen, room);
  for (const tk::NamePlace& place : chosen) kept.names.emplace_back(listing.name(place.index));
  return kept;
}

void ExpectSameAsSortingAll(const std::vector<std::string>& names, size_t room, const std::string& what) {
  const Kept want = BySortingAll(names, room), got = BySelection(names, room);
  EXPECT_EQ(got.names, want.names) << what << ", room " << room;
  EXPECT_EQ(got.more, want.more) << what << ", room " << room;
}

// Names of a few letters after a prefix, bytes that are no text in any
// locale among them, so that repeats come by chance and some names are the
// start of others. A prefix of eight bytes or more leaves the order to the
// bytes past the first eight.
std::vector<std::string> RandomNames(size_t count, size_t alphabet, uint32_t seed, const std::string& prefix = "") {
  static const std::string kBytes = std::string("AB.Z09_~\x7f\x80\xc3\xa9\xff\xfe", 14) + std::string(1, '\0');
  std::mt19937 random(seed);
  std::vector<std::string> names(count);
  for (std::string& name : names) {
    name = random() % 2 ? prefix : prefix.substr(0, random() % (prefix.size() + 1));
    const size_t length = 1 + random() % 4;
    for (size_t i = 0; i < length; ++i) name.push_back(kBytes[random() % std::min(alphabet, kBytes.size())]);
  }
  return names;
}

TEST(KeepFirstInNameOrder, KeepsWhatSortingAllKeepsAcrossSizesRoomsAndRepeats) {
  for (const size_t room : {size_t{0}, size_t{1}, size_t{5}, size_t{64}, size_t{1000}})
    for (const size_t count : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{3000}})
      for (const size_t alphabet : {size_t{2}, size_t{15}})
        for (const std::string prefix : {"", "LEAGUE", "SEASON_1999_"})
          ExpectSameAsSortingAll(
              RandomNames(count, alphabet, static_cast<uint32_t>(room * 31 + count + alphabet), prefix), room,
              std::to_string(count) + " names of " + std::to_string(alphabet) + " bytes after '" + prefix + "'");
}

// Every name many times over: the first passes find few different names,
// and the part sorted has to grow.
TEST(KeepFirstInNameOrder, NamesRepeatedManyTimesStillFillTheRoom) {
  std::vector<std::string> names;
  for (int copy = 0; copy < 40; ++copy)
    for (int i = 0; i < 500; ++i) names.push_back("N" + std::to_string(i));
  for (const size_t room : {size_t{1}, size_t{100}, size_t{499}, size_t{500}, size_t{501}})
    ExpectSameAsSortingAll(names, room, "500 names 40 times each");
  // One name left beyond the room, in many copies, is no name left out.
  std::vector<std::string> one_more(1000, "B");
  one_more.push_back("A");
  ExpectSameAsSortingAll(one_more, 2, "A once and B 1000 times");
  ExpectSameAsSortingAll(one_more, 1, "A once and B 1000 times");
}

// At the list's real size, with more names than it holds.
TEST(KeepFirstInNameOrder, AFolderLargerThanTheListKeepsTheListsWorthInOrder) {
  std::vector<std::string> names;
  std::mt19937 random(11);
  for (int i = 0; i < 40000; ++i) names.push_back("F" + std::to_string(random() % 60000) + ".LGE");
  ExpectSameAsSortingAll(names, 32767, "40,000 league names");
}

}  // namespace
