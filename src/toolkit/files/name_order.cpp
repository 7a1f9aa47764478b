// SPDX-License-Identifier: MIT
#include "toolkit/files/name_order.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

namespace tk {

NamePlace PlaceOf(const DirectoryListing& listing, uint32_t index) {
  const std::string_view name = listing.name(index);
  std::array<uint8_t, 8> first{};
  std::memcpy(first.data(), name.data(), std::min(first.size(), name.size()));
  uint64_t head = 0;
  for (const uint8_t byte : first) head = head << 8 | byte;
  return {head, index};
}

bool KeepFirstInNameOrder(const DirectoryListing& listing, std::vector<NamePlace>& chosen, size_t room) {
  const auto less = [&listing](const NamePlace& a, const NamePlace& b) {
    if (a.head != b.head) return a.head < b.head;
    return listing.name(a.index) < listing.name(b.index);
  };
  const auto same = [&listing](const NamePlace& a, const NamePlace& b) {
    return a.head == b.head && listing.name(a.index) == listing.name(b.index);
  };
  const auto at = [&chosen](size_t i) { return std::next(chosen.begin(), static_cast<std::ptrdiff_t>(i)); };
  const size_t n = chosen.size();
  // chosen[0, sorted) is in order and no name after it comes before its
  // last; distinct counts the different names in it. Repeats are rare, so
  // the first pass takes room names; a pass that finds too few doubles the
  // part, which bounds the passes by the log of the names over room.
  size_t sorted = 0, distinct = 0, end = std::min(n, room);
  for (;;) {
    if (end < n) std::nth_element(at(sorted), at(end), chosen.end(), less);
    std::sort(at(sorted), at(end), less);
    for (size_t i = sorted; i < end; ++i)
      if (i == 0 || !same(chosen[i - 1], chosen[i])) ++distinct;
    sorted = end;
    if (distinct >= room || sorted == n) break;
    end = std::min(n, 2 * sorted);
  }
  // Past the sorted part lie only names not before its last: any other than
  // that one is a name left out.
  const auto left_out = [&] {
    if (sorted == n) return false;
    if (sorted == 0) return true;
    const NamePlace last = chosen[sorted - 1];
    return std::any_of(at(sorted), chosen.end(), [&](const NamePlace& p) { return !same(last, p); });
  };
  const bool more = distinct > room || left_out();
  chosen.resize(sorted);
  chosen.erase(std::unique(chosen.begin(), chosen.end(), same), chosen.end());
  if (chosen.size() > room) chosen.resize(room);
  return more;
}

}  // namespace tk
