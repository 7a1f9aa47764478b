// SPDX-License-Identifier: MIT
// File-name patterns as the file dialog filters with them: '*' any run of
// characters, '?' any one, letters without regard to case.
#include <gtest/gtest.h>

#include "toolkit/files/dos_pattern.h"

namespace {

// Each row is one match, and a failure prints pattern and name. Rows with repeated letters test
// going back on a star: in "*ABA" on "ABABA" it may first stop at the leading ABA, but two letters
// remain, so it has to take in "AB" and try the tail again.
TEST(MatchesPattern, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // "*.*" matches NOEXT although that name has no dot, so the pattern cannot be taken literally as
  // "a dot somewhere".
  const Case cases[] = {
      {"*.LGE", "LEAGUE1.LGE", true},   {"*.LGE", "league1.lge", true}, {"*.lge", "LEAGUE1.LGE", true},
      {"*.LGE", "LEAGUE1.PYR", false},  {"*.LGE", "LGE", false},        {"*.LGE", ".LGE", true},
      {"*.LGE", "A.LGE.BAK", false},    {"*.LGE", "A.LGE.LGE", true},   {"*.*", "NOEXT", true},
      {"*", "", true},                  {"", "", true},                 {"", "A", false},
      {"L?AGUE.*", "LEAGUE.LGE", true}, {"L?AGUE.*", "LAGUE.LGE", false}, {"???", "ABC", true},
      {"???", "AB", false},             {"A*B*C", "AXXBYYC", true},     {"A*B*C", "AXXBYYCB", false},
      {"A*B*C", "ABCBC", true},         {"**A", "BA", true},            {"*A*", "BBB", false},
      {"*AB", "AAB", true},             {"*ABA", "ABABA", true},        {"*?", "", false},
      {"*A", "", false},                {"*a", "XA", true},             {"*.lge", "X.LGF", false},
      {"*\xff.LGE", "A\xff.lge", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tk::MatchesPattern(c.pattern, c.name), c.matches) << "'" << c.pattern << "' on '" << c.name << "'";
}

// Patterns with '?' or a '*' before their end are matched letter by letter;
// there too a letter matches its other case, as the dialog shows names in
// capitals that may be small on disk: "league?.lge" finds LEAGUE1.LGE.
TEST(MatchesPattern, WildcardsInsideThePatternMatchWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"league?.lge", "LEAGUE1.LGE", true}, {"LEAGUE?.LGE", "league1.lge", true}, {"LeAgUe?.LgE", "lEaGuE1.lGe", true},
      {"l*1.lge", "LEAGUE1.LGE", true},     {"L*E1.*", "league1.pyr", true},      {"*e?.LGE", "LEAGUE1.lge", true},
      {"?EAGUE1.LGE", "league1.lge", true}, {"league?.lge", "LEAGUE1.PYR", false}, {"l*2.lge", "LEAGUE1.LGE", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tk::MatchesPattern(c.pattern, c.name), c.matches) << "'" << c.pattern << "' on '" << c.name << "'";
    EXPECT_EQ(tk::NamePattern(c.pattern).matches(c.name), c.matches) << "'" << c.pattern << "' on '" << c.name << "'";
  }
}

}  // namespace
