// Fitting messages into their room: the longest word (a path) gives way in
// its middle so that the end of the message shows.
#include "toolkit/fit_text.h"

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
      // Too long even with its longest word at its narrowest: the end is cut.
      {"aaaa bbbb cccc dddd eeee ffffffffff", 20, "aaaa bbbb cccc dddd "},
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
