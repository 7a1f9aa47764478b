// SPDX-License-Identifier: MIT
#pragma once
// A private temporary folder that is removed with everything in it when the
// test ends, and small helpers to put and read whole files in it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteFileBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);
// The first line of a small text file; empty when the file is missing.
std::string FirstLine(const std::filesystem::path& file);

// Every file below a folder with its bytes, to show that nothing changed.
struct TreeSnapshot {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  bool operator==(const TreeSnapshot&) const = default;
};
TreeSnapshot SnapshotTree(const std::filesystem::path& root);

// Runs the current directory at a folder for a scope.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::filesystem::path& dir);
  ~ScopedCurrentDir();
  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace testing_support
