// SPDX-License-Identifier: MIT
#pragma once
// The CRC-32 of bytes (the one of zip and PNG), from zlib, which takes
// several bytes at a time.
#include <cstdint>
#include <span>

uint32_t Crc32(std::span<const uint8_t> bytes);
