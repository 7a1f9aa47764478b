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

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  std::FILE* file_;
};

// Flushes what was written when it goes.
class StdioStream final : public std::ostream {
 public:
  explicit StdioStream(std::FILE* file) : std::ostream(nullptr), buf_(file) { rdbuf(&buf_); }
  ~StdioStream() override { flush(); }
  StdioStream(const StdioStream&) = delete;
  StdioStream& operator=(const StdioStream&) = delete;

 private:
  StdioStreamBuf buf_;
};
