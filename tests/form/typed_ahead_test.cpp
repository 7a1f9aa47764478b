// SPDX-License-Identifier: MIT
// Typeahead first: input already waiting is handled before a frame is made,
// so keys typed ahead at start go straight to the editor's frame, and a
// window that is replaced before it could be shown is never drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "players_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "toolkit/forms/session.h"

namespace {

using players_test::LeagueOnDisk;

bool AnyScreenShows(const tk::ScriptedTerminal& term, std::string_view text) {
  for (const tk::Screen& screen : term.screens()) {
    tk::ScriptedTerminal one;
    one.present(screen);
    if (one.shows(text)) return true;
  }
  return false;
}

// The same keys typed one at a time and typed ahead: the same editor in the
// end, but typed ahead neither the opening window nor the dialog is drawn,
// and a click and keys typed ahead into a box make one frame.
TEST(TypedAhead, KeysTypedAheadAtStartGoStraightToTheEditorsFrame) {
  std::vector<std::string> last_names;
  for (const bool typed_ahead : {false, true}) {
    const LeagueOnDisk league({players_test::Linebacker("Al", "Abel"), players_test::Linebacker("Bo", "Baker")});
    const testing_support::ScopedCurrentDir here(league.dir.path());
    tk::ScriptedTerminal term;
    term.set_typed_ahead(typed_ahead);
    testing_support::OpenLeague(term, "LEAGUE.LGE");
    size_t screens_before_digits = 0;
    size_t digit_frames = 0;
    std::string last_name;
    term.on_script_end(testing_support::Bounded([&](tk::ScriptedTerminal& t) {
      if (screens_before_digits == 0) {
        screens_before_digits = t.screens().size();
        t.click(40, 2).key(tk::Key::End).type("1234");  // the last name box
      } else if (last_name.empty()) {
        last_name = tk::Session::Current().Find("Players")->control("Text1", 0).Text();
        digit_frames = t.screens().size() - screens_before_digits;
        t.interrupt();  // leaves at once; Exit would ask about the changed name
      }
    }));
    EXPECT_EQ(testing_support::RunProgramScripted(term).status, tk::kExitInterrupted);
    EXPECT_NE(last_name.find("1234"), std::string::npos) << "typed ahead " << typed_ahead;
    last_names.push_back(last_name);
    EXPECT_EQ(AnyScreenShows(term, "companion utility"), !typed_ahead) << "the opening window";
    EXPECT_EQ(AnyScreenShows(term, "Directories:"), !typed_ahead) << "the file dialog";
    if (typed_ahead) EXPECT_EQ(digit_frames, 1u) << "the click, End and four digits, one frame";
    else EXPECT_GE(digit_frames, 5u);
  }
  ASSERT_EQ(last_names.size(), 2u);
  EXPECT_EQ(last_names[0], last_names[1]) << "the same keys, the same outcome";
}

}  // namespace
