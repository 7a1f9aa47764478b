// SPDX-License-Identifier: MIT
#include "data/crc32.h"

#include <zlib.h>

// Runs zlib's crc32 once from its initial value; an empty span gives 0.
uint32_t Crc32(std::span<const uint8_t> bytes) {
  return static_cast<uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}
