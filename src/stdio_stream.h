// SPDX-License-Identifier: MIT
#pragma once
// An output stream on a C stdio stream, for the forms that print (help,
// version, the batch mode). The standard streams are left out of the
// program on purpose: their start-up, which every run of the editor would
// pay, sets up locales the editor never uses and costs it a sizeable share
// of its memory.
#include <cstdio>
#include <ostream>
#include <streambuf>

class StdioStreamBuf final : public std::streambuf {
 public:
  explicit StdioStreamBuf(std::FILE* file) : file_(file) {}
  // A write to a closed pipe then ends the program by SIGPIPE, quietly, as
  // the tools one pipes into head do; for output that changes nothing.
  void end_quietly_on_closed_pipe() { quiet_on_closed_pipe_ = true; }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  // After a failed write: ends the program when the pipe was closed and
  // that is asked for.
  void failed() const;

  std::FILE* file_;
  bool quiet_on_closed_pipe_ = false;
};

// Flushes what was written when it goes.
class StdioStream final : public std::ostream {
 public:
  explicit StdioStream(std::FILE* file) : std::ostream(nullptr), buf_(file) { rdbuf(&buf_); }
  void end_quietly_on_closed_pipe() { buf_.end_quietly_on_closed_pipe(); }
  ~StdioStream() override { flush(); }
  StdioStream(const StdioStream&) = delete;
  StdioStream& operator=(const StdioStream&) = delete;

 private:
  StdioStreamBuf buf_;
};
