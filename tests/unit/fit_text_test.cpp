// SPDX-License-Identifier: MIT
// Fitting messages into their room: the longest path gives way in its
// middle so that the end of the message shows.
#include "toolkit/text/fit_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FitCase {
  std::string text;
  std::size_t width;
  std::string fitted;
};

TEST(FitText, OneLineTable) {
  const std::vector<FitCase> cases{
      {"Cannot read /a: Permission denied", 40, "Cannot read /a: Permission denied"},
      {"Cannot read /home/user/leagues/2026/archive: Permission denied", 40,
       "Cannot read /ho...ive: Permission denied"},
      {"Cannot read /home/user/leagues/2026/archive: Permission denied", 50,
       "Cannot read /home/us.../archive: Permission denied"},
      // Words that are not paths keep their letters: the end is cut.
      {"This folder has too many entries to list all: type a name", 40, "This folder has too many entries to list"},
      // Too long even with its path at its narrowest: the end is cut.
      {"at /aaaaaaaaaaaa/b: ccccccccccccccccc", 12, "at /...: ccc"},
      // The longest path gives way, not a shorter one.
      {"/a/b to /cccccccccccccccc/d failed", 26, "/a/b to /ccc...cc/d failed"},
  };
  for (const FitCase& c : cases) {
    const std::string fitted = tk::FitOneLine(c.text, c.width);
    EXPECT_EQ(fitted, c.fitted) << c.text;
    EXPECT_LE(fitted.size(), c.width) << c.text;
  }
}

TEST(FitText, ShortenInMiddleKeepsBothEnds) {
  EXPECT_EQ(tk::ShortenInMiddle("/home/user/LEAGUE.LGE", 12), "/hom...E.LGE");
  EXPECT_EQ(tk::ShortenInMiddle("short", 12), "short");
}

}  // namespace
