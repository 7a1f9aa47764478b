// SPDX-License-Identifier: MIT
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

// DEL and the C1 controls in their UTF-8 form (U+009B is CSI to some
// terminals) come out as glyphs too, byte by byte.
TEST(RuntimeErrorTest, DelAndC1ControlsOfAPathBecomeGlyphs) {
  const struct {
    const char* path;
    const char* shown;
  } cases[] = {
      {"/tmp/A\x7f.PYR", "/tmp/A⌂.PYR"},
      {"/tmp/A\xc2\x9b" "2J.PYR", "/tmp/A┬¢2J.PYR"},
      {"/tmp/A\xc2\x85.PYR", "/tmp/A┬à.PYR"},
  };
  for (const auto& c : cases) {
    const tk::RuntimeError error(tk::kDeviceIoError, c.path);
    EXPECT_EQ(error.where(), c.shown) << c.shown;
  }
}

}  // namespace
