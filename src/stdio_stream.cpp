// SPDX-License-Identifier: MIT
#include "stdio_stream.h"

StdioStreamBuf::int_type StdioStreamBuf::overflow(int_type ch) {
  // Called with eof there is no character to write; the answer must differ from eof, which would
  // mean failure.
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  return std::fputc(ch, file_) == EOF ? traits_type::eof() : ch;
}

std::streamsize StdioStreamBuf::xsputn(const char* text, std::streamsize count) {
  // A short count makes the ostream set badbit.
  return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<size_t>(count), file_));
}

int StdioStreamBuf::sync() { return std::fflush(file_) == 0 ? 0 : -1; }
