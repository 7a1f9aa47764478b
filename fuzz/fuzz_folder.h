// SPDX-License-Identifier: MIT
#pragma once
// A private temporary folder for the files a fuzz target writes, made on
// first use and removed when the process ends normally, and whole-file reads
// and writes quick enough for files of megabytes on every run.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace fuzz {

const std::filesystem::path& FuzzFolder();

void WriteBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file);

}  // namespace fuzz
