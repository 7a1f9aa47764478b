// SPDX-License-Identifier: MIT
// Save takes the same lock as the import around its check of the disk and
// its write: while another process holds the record's lock, Save says so
// and writes nothing, keeping the edits; once the lock is gone it saves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/players.h"
#include "players_fixture.h"
#include "support/held_lock.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "toolkit/forms/session.h"

namespace {

using tk::Key;

TEST(SaveLock, ARecordAnotherProcessIsWritingIsNotSavedOverUntilItsLockIsGone) {
  testing_support::PlayerFields player;
  player.years = 0;
  player.first = "Al";
  player.last = "Abel";
  players_test::LeagueOnDisk league({player, player});
  testing_support::ScopedCurrentDir here(league.dir.path());
  const auto before = league.PlayerBytes();
  tk::ScriptedTerminal term;
  testing_support::OpenLeague(term, "LEAGUE.LGE");
  std::unique_ptr<testing_support::HeldLock> lock;
  std::string message, kept;
  std::vector<uint8_t> while_locked;
  int step = 0;
  term.on_script_end(testing_support::Bounded([&](tk::ScriptedTerminal& t) {
    switch (step++) {
      case 0:
        t.click(40, 2).key(Key::End).type("son");  // Abel -> Abelson, record 1
        lock = std::make_unique<testing_support::HeldLock>(league.players, 1, 1);
        t.alt('s');
        return;
      case 1:
        message = testing_support::MessageBoxText();
        t.key(Key::Enter);
        return;
      case 2:
        kept = Players().control("Text1", 0).Text();
        while_locked = league.PlayerBytes();
        lock.reset();
        t.alt('s');
        return;
      default: t.alt('x');
    }
  }));
  EXPECT_EQ(testing_support::RunProgramScripted(term).status, 0);
  EXPECT_NE(message.find("Another Quillmoor process is writing record 1 of"), std::string::npos) << message;
  EXPECT_NE(message.find("nothing was written. Try again."), std::string::npos) << message;
  EXPECT_EQ(kept, "Abelson");
  EXPECT_EQ(while_locked, before);
  const auto after = league.PlayerBytes();
  EXPECT_EQ(std::string(after.begin() + kLastNameOffset, after.begin() + kLastNameOffset + 8),
            std::string("Abelson\0", 8));
  EXPECT_TRUE(std::equal(after.begin() + kPlayerRecordLength, after.end(), before.begin() + kPlayerRecordLength));
}

}  // namespace
