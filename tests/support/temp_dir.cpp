// SPDX-License-Identifier: MIT
#include "support/temp_dir.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

// Gives tests a folder of their own that goes away with the object, whole-file reading and
// writing, a snapshot of a folder tree to compare, and a change of current folder that is undone
// at scope end. mkdtemp writes the final name over the X's in pattern, and canonical then resolves
// symbolic links in it.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = std::filesystem::canonical(pattern);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken away its own rights to the folder, which would stop the removal. The
  // error_code forms keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteFileBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives an empty string for a missing file as well as for an empty one, unlike ReadFileBytes,
// which throws.
std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

TreeSnapshot SnapshotTree(const std::filesystem::path& root) {
  TreeSnapshot snapshot;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    // Relative names let snapshots of two different roots compare equal; empty folders leave no
    // trace.
    snapshot.files.emplace_back(std::filesystem::relative(entry.path(), root).string(), ReadFileBytes(entry.path()));
  }
  // Directory iteration has no fixed order, so sorting is what makes snapshots comparable.
  std::sort(snapshot.files.begin(), snapshot.files.end());
  return snapshot;
}

// The current folder belongs to the whole process, so nested objects must end in reverse order to
// get back to the first one.
ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace testing_support
