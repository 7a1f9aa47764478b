// SPDX-License-Identifier: MIT
#pragma once
// The program's runtime errors. They end the program through the error report
// (exit status 255); nothing below the entry catches them.
#include <stdexcept>
#include <string>

namespace tk {

// The message, module and where-line are kept as the text of their bytes'
// glyphs (see GlyphText): they are written to the terminal as they are, and
// a path in them may hold any byte.
class RuntimeError : public std::runtime_error {
 public:
  // where: an optional line that says where in a file the error lies.
  explicit RuntimeError(const std::string& message, const std::string& where = {});
  const std::string& module() const { return module_; }
  const std::string& where() const { return where_; }
  // The module is filled in as the error passes out of the event procedure
  // or main routine it arose in.
  void set_module_if_unset(const std::string& module);

 private:
  std::string module_;
  std::string where_;
};

// Thrown to unwind every modal loop when the program ends normally (exit
// command, cancelled selection) or by interrupt.
struct ProgramEnd {
  int status = 0;
};

// Standard messages.
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kBadRecordNumber = "Bad record number";
inline constexpr const char* kSubscriptOutOfRange = "Subscript out of range";
inline constexpr const char* kInvalidPropertyValue = "Invalid property value";
inline constexpr const char* kInvalidPropertyArrayIndex = "Invalid property array index";
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kBadFileNumber = "Bad file name or number";
inline constexpr const char* kDeviceIoError = "Device I/O error";
inline constexpr const char* kOutOfMemory = "Out of memory";

}  // namespace tk
