// SPDX-License-Identifier: MIT
#include "support/subprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <stdexcept>

#include "support/temp_dir.h"

// Starts a child with posix_spawn, waits for it to end and returns its status and output. The
// output goes through files in a temporary folder and not through pipes, so a child that writes a
// lot cannot block while the parent waits.
extern char** environ;

namespace testing_support {
// argv must not be empty, and argv[0] must be a path, since posix_spawn does not search PATH.
// Throws when the pipe or the child cannot be made.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder, Output output) {
  TempDir capture;
  std::array<int, 2> pipe_ends{-1, -1};
  if (output == Output::ClosedPipe) {
    // O_CLOEXEC keeps the original ends out of the child; the copy dup2 makes on standard output
    // does not carry the flag.
    if (::pipe2(pipe_ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    ::close(pipe_ends[0]);
  }
  const std::string out_path = (capture / "out").string();
  const std::string err_path = (capture / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output == Output::ClosedPipe)
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  // An ignored signal stays ignored across exec, so SIGPIPE is put back to its default in case the
  // test process ignores it.
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  // The argument list has to end with a null pointer.
  args.push_back(nullptr);
  pid_t pid = 0;
  // The error comes back as the return value, not in errno.
  const int spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);

  int wait_status = 0;
  // A signal can interrupt the wait, which is then simply taken up again.
  while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  ProcessResult result;
  // Exit status 3 gives 3; an end by SIGPIPE (13) gives 141.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  // With a closed pipe no out file was made, and ReadFileBytes throws for a missing file.
  const std::vector<uint8_t> out = output == Output::Captured ? ReadFileBytes(out_path) : std::vector<uint8_t>{};
  const std::vector<uint8_t> err = ReadFileBytes(err_path);
  result.out.assign(out.begin(), out.end());
  result.err.assign(err.begin(), err.end());
  return result;
}

}  // namespace testing_support
