// The runtime error's texts are written to the terminal as they are, so
// every byte of a path in them comes out as its glyph.
#include "toolkit/runtime_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RuntimeErrorTest, ControlBytesAndHighBytesOfAPathBecomeGlyphs) {
  tk::RuntimeError error(tk::kDeviceIoError, "/tmp/\x1b]0;owned\x07/L\x81.PYR\n at byte 1");
  error.set_module_if_unset("ED\x1b[2J");
  EXPECT_STREQ(error.what(), "Device I/O error");
  EXPECT_EQ(error.where(), "/tmp/←]0;owned•/Lü.PYR◙ at byte 1");
  EXPECT_EQ(error.module(), "ED←[2J");
}

}  // namespace
