// SPDX-License-Identifier: MIT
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

// Where the child's standard output goes: a file the result holds, or a
// pipe whose reading end is already closed, as in `quillmoor --help | true`
// once true has ended (out is then empty). The child starts with SIGPIPE
// at its default action, as a shell would start it.
enum class Output { Captured, ClosedPipe };

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                         Output output = Output::Captured);

}  // namespace testing_support
