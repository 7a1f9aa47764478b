// SPDX-License-Identifier: MIT
// League file names made to attack a terminal, or not valid UTF-8, run as
// the real binary: --check and --list print them as valid text with every
// control code shown as a glyph or U+FFFD, never as the code itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/league_fixture.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace {

using testing_support::LeagueBytes;
using testing_support::RunProcess;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// No byte that a terminal would act on: C0 controls but the line break,
// DEL, and C1 controls in their UTF-8 form.
bool HasNoControlCode(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\n') || b == 0x7F) return false;
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
  }
  return true;
}

struct NameCase {
  const char* what;
  std::string name;   // the league file's name
  std::string shown;  // how the output shows it
};

// Each league has no player file beside it, so the check refuses it and
// the list says it does not load: both name it, on standard output or error.
TEST(PrintableNames, CheckAndListShowControlCodesAndBadBytesEscaped) {
  const std::vector<NameCase> cases{
      {"ESC [2J", "\x1b[2J.LGE", "\xe2\x86\x90[2J.LGE"},
      {"DEL", "A\x7f.LGE", "A\xe2\x8c\x82.LGE"},
      {"U+009B, taken as CSI by some terminals", "A\xc2\x9b" "2J.LGE", "A\xef\xbf\xbd" "2J.LGE"},
      {"bytes FF FE 80", "\xff\xfe\x80.LGE", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.LGE"},
  };
  for (const NameCase& c : cases) {
    TempDir dir;
    WriteFileBytes(dir / c.name, LeagueBytes(300, {}));
    const auto check = RunProcess({QUILLMOOR_BINARY, "--check", c.name}, dir.path());
    EXPECT_EQ(check.status, 1) << c.what;
    EXPECT_NE(check.out.find("/" + c.shown + "\n"), std::string::npos) << c.what << ": " << check.out;
    EXPECT_NE(check.out.find("refused: The league " + c.shown + " has no player file"), std::string::npos)
        << c.what << ": " << check.out;
    EXPECT_TRUE(HasNoControlCode(check.out + check.err)) << c.what << ": " << check.out << check.err;

    const auto list = RunProcess({QUILLMOOR_BINARY, "--list", "rookies", c.name}, dir.path());
    EXPECT_EQ(list.status, 1) << c.what;
    EXPECT_EQ(list.out, "") << c.what;
    EXPECT_NE(list.err.find(c.shown), std::string::npos) << c.what << ": " << list.err;
    EXPECT_TRUE(HasNoControlCode(list.err)) << c.what << ": " << list.err;
  }
}

}  // namespace
