#pragma once
// A private temporary folder for the files a fuzz target writes, made on
// first use and removed when the process ends normally.
#include <filesystem>

namespace fuzz {

const std::filesystem::path& FuzzFolder();

}  // namespace fuzz
