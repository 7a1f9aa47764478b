// SPDX-License-Identifier: MIT
#pragma once
// The checksum a pool's CSV carries for each record: CRC-32 (the one of zip
// and PNG) of the record's bytes as they were listed, as eight hex digits.
// The import compares it with the record's bytes now, to see whether
// another program changed the record since the list was made.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

uint32_t RecordChecksum(std::span<const uint8_t> bytes);

// The eight hex digits, in small letters, appended to out.
void AppendChecksum(std::string& out, uint32_t checksum);

// The checksum eight hex digits (either case) stand for; nothing for any
// other text.
std::optional<uint32_t> ParseChecksum(std::string_view text);
