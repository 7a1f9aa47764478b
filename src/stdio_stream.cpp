// SPDX-License-Identifier: MIT
#include "stdio_stream.h"

#include <cerrno>
#include <csignal>

StdioStreamBuf::int_type StdioStreamBuf::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  if (std::fputc(ch, file_) != EOF) return ch;
  failed();
  return traits_type::eof();
}

std::streamsize StdioStreamBuf::xsputn(const char* text, std::streamsize count) {
  const std::size_t written = std::fwrite(text, 1, static_cast<size_t>(count), file_);
  if (written != static_cast<size_t>(count)) failed();
  return static_cast<std::streamsize>(written);
}

int StdioStreamBuf::sync() {
  if (std::fflush(file_) == 0) return 0;
  failed();
  return -1;
}

void StdioStreamBuf::failed() const {
  if (!quiet_on_closed_pipe_ || errno != EPIPE) return;
  // SIGPIPE is ignored so that every other write failure is seen; here it
  // ends the program as it would have, with nothing said.
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
}
