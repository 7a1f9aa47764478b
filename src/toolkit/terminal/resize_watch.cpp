// SPDX-License-Identifier: MIT
#include "toolkit/terminal/resize_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace tk {

namespace {

// One process-wide pipe: there is one terminal.
std::array<int, 2> g_pipe{-1, -1};

void OnResize(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already says that a resize came.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

ResizeWatch::ResizeWatch() {
  if (::pipe2(g_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) g_pipe = {-1, -1};
  struct sigaction action{};
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, &previous_);
}

ResizeWatch::~ResizeWatch() {
  sigaction(SIGWINCH, &previous_, nullptr);
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

int ResizeWatch::fd() const { return g_pipe[0]; }

bool ResizeWatch::take() {
  bool resized = false;
  std::array<char, 64> bytes{};
  while (g_pipe[0] >= 0 && ::read(g_pipe[0], bytes.data(), bytes.size()) > 0) resized = true;
  return resized;
}

}  // namespace tk
