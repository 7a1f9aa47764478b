// SPDX-License-Identifier: MIT
#pragma once
// Finding, among the values in a stretch of a sequence, the smallest one not
// below a bound, in a number of steps that grows with the bits of a value
// and not with the length of the stretch (a wavelet matrix).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tk {

class PositionFinder {
 public:
  PositionFinder() = default;
  // values: any 16-bit unsigned values, kept as the finder's sequence.
  explicit PositionFinder(std::span<const uint16_t> values);
  size_t size() const { return size_; }
  // The smallest of values[from, to) that is least or more; nothing when
  // every one there is below least (or the stretch is empty).
  std::optional<uint16_t> smallest_at_least(size_t from, size_t to, uint32_t least) const;

 private:
  // One level per bit of a value, the highest first: the bit of each value
  // in the level's order, and the number of ones before each 64-bit word.
  struct Level {
    std::vector<uint64_t> bits;
    std::vector<uint32_t> ones_before;
    size_t zeros = 0;
    size_t ones_to(size_t i) const;  // ones among the first i
  };
  size_t size_ = 0;
  int width_ = 0;  // bits a value needs
  std::vector<Level> levels_;
  size_t count_below(size_t from, size_t to, uint32_t bound) const;
  uint16_t kth_smallest(size_t from, size_t to, size_t k) const;
};

}  // namespace tk
