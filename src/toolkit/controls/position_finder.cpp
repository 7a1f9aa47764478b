// SPDX-License-Identifier: MIT
#include "toolkit/controls/position_finder.h"

#include <algorithm>
#include <bit>

namespace tk {

// Answers range queries on a fixed sequence by walking its bit levels from the highest down. The
// constructor builds the levels; each query maps a stretch [from, to) into the next level's order,
// using counts of ones taken from a running total per word plus a popcount. smallest_at_least
// counts the values under the bound, then fetches the value of that rank.
size_t PositionFinder::Level::ones_to(size_t i) const {
  const size_t word = i / 64, bit = i % 64;
  const uint64_t below = bit == 0 ? 0 : bits[word] & (~uint64_t{0} >> (64 - bit));
  return ones_before[word] + static_cast<size_t>(std::popcount(below));
}

PositionFinder::PositionFinder(std::span<const uint16_t> values) : size_(values.size()) {
  const uint16_t largest = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  // At least 1, so a sequence that is empty or all zeros still gets one level.
  width_ = std::max(1, static_cast<int>(std::bit_width(largest)));
  std::vector<uint16_t> now(values.begin(), values.end()), next(values.size());
  levels_.resize(static_cast<size_t>(width_));
  for (int l = 0; l < width_; ++l) {
    const int shift = width_ - 1 - l;
    Level& level = levels_[static_cast<size_t>(l)];
    // One word past the full ones, because ones_to(size_) reads ones_before there: 64 values need
    // 2 words.
    const size_t words = size_ / 64 + 1;
    level.bits.assign(words, 0);
    level.ones_before.assign(words, 0);
    for (size_t i = 0; i < size_; ++i)
      if ((now[i] >> shift) & 1) level.bits[i / 64] |= uint64_t{1} << (i % 64);
    for (size_t w = 1; w < words; ++w)
      level.ones_before[w] = level.ones_before[w - 1] + static_cast<uint32_t>(std::popcount(level.bits[w - 1]));
    // The next level's order: the values with a 0 here first, then those
    // with a 1, each in the order they had.
    size_t z = 0;
    for (size_t i = 0; i < size_; ++i)
      if (!((now[i] >> shift) & 1)) next[z++] = now[i];
    level.zeros = z;
    for (size_t i = 0; i < size_; ++i)
      if ((now[i] >> shift) & 1) next[z++] = now[i];
    now.swap(next);
  }
}

size_t PositionFinder::count_below(size_t from, size_t to, uint32_t bound) const {
  // The walk looks at width_ bits only, so a larger bound is settled here: with width_ 3, bound 8
  // exceeds every value.
  if (bound >= (uint32_t{1} << width_)) return to - from;
  size_t count = 0;
  for (int l = 0; l < width_; ++l) {
    const Level& level = levels_[static_cast<size_t>(l)];
    const size_t ones_from = level.ones_to(from), ones_to = level.ones_to(to);
    if ((bound >> (width_ - 1 - l)) & 1) {
      // Values with a 0 where bound has a 1, equal in the higher bits, are below it. Values equal
      // to bound are never counted.
      count += (to - ones_to) - (from - ones_from);
      from = level.zeros + ones_from;
      to = level.zeros + ones_to;
    } else {
      from -= ones_from;
      to -= ones_to;
    }
  }
  return count;
}

// k counts from 0 and must be less than to - from. In 5, 1, 6, k = 1 skips the one value without
// bit 4, then collects 4 + 1 = 5.
uint16_t PositionFinder::kth_smallest(size_t from, size_t to, size_t k) const {
  uint32_t value = 0;
  for (int l = 0; l < width_; ++l) {
    const Level& level = levels_[static_cast<size_t>(l)];
    const size_t ones_from = level.ones_to(from), ones_to = level.ones_to(to);
    const size_t zeros = (to - ones_to) - (from - ones_from);
    if (k < zeros) {
      from -= ones_from;
      to -= ones_to;
    } else {
      k -= zeros;
      value |= uint32_t{1} << (width_ - 1 - l);
      from = level.zeros + ones_from;
      to = level.zeros + ones_to;
    }
  }
  return static_cast<uint16_t>(value);
}

std::optional<uint16_t> PositionFinder::smallest_at_least(size_t from, size_t to, uint32_t least) const {
  to = std::min(to, size_);
  if (from >= to) return std::nullopt;
  const size_t below = count_below(from, to, least);
  if (below == to - from) return std::nullopt;
  return kth_smallest(from, to, below);
}

}  // namespace tk
