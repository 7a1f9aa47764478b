#pragma once
// Runs a program as a child process without a terminal: standard input from
// /dev/null, standard output and error captured, in a session of its own so
// that it has no controlling terminal either.
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
  int status = -1;  // the exit status, or 128 + N after signal N
  std::string out;
  std::string err;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder);

}  // namespace testing_support
