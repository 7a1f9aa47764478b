#pragma once
// A private temporary folder for the files a fuzz target writes, made on
// first use and removed when the process ends normally; and whole-file
// helpers for it.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace fuzz {

const std::filesystem::path& FuzzFolder();

// Replaces the file's contents with bytes (aborts when it cannot).
void WriteFileBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes);
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);

}  // namespace fuzz
