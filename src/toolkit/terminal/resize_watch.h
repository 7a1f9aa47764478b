// SPDX-License-Identifier: MIT
#pragma once
// Tells the input loop that the terminal changed size: the SIGWINCH handler
// writes a byte to a pipe that the loop polls along with standard input, so
// that a resize wakes a wait however it falls between the loop's steps.
#include <csignal>

namespace tk {

class ResizeWatch {
 public:
  ResizeWatch();
  ~ResizeWatch();
  ResizeWatch(const ResizeWatch&) = delete;
  ResizeWatch& operator=(const ResizeWatch&) = delete;

  // The pipe end to poll for reading.
  int fd() const;
  // Empties the pipe; true when a resize came since the last call.
  bool take();

 private:
  struct sigaction previous_{};
};

}  // namespace tk
