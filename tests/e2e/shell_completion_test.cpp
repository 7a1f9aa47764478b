// SPDX-License-Identifier: MIT
// End to end: the bash completion in an interactive bash in a real
// terminal, completed by readline on Tab. League files are offered and the
// player file is not; a folder with a space comes back quoted and with its
// slash; Tab twice after --list lists the two pools.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_in_tmux.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::WriteFileBytes;

// Whether a row of the pane, not the one typed, lists both pools.
bool ListsThePools(const TmuxSession& tmux) {
  for (const std::string& row : tmux.rows())
    if (row.find("quillmoor") == std::string::npos && row.find("free-agents") != std::string::npos &&
        row.find("rookies") != std::string::npos)
      return true;
  return false;
}

TEST(ShellCompletion, TabCompletesLeaguesFoldersAndPools) {
  TempDir dir;
  WriteFileBytes(dir / "LEAGUE1.LGE", {});
  WriteFileBytes(dir / "LEAGUE1.PYR", {});
  std::filesystem::create_directory(dir / "old seasons");
  TmuxSession tmux(e2e::ShellIn(dir.path()));
  tmux.send_bytes("source '" QUILLMOOR_COMPLETION "' && echo completion-$((6 * 7))");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text("completion-42")) << "the completion did not load";

  tmux.send_bytes("quillmoor L");
  tmux.send_keys({"Tab"});
  EXPECT_TRUE(tmux.wait_for_text("quillmoor LEAGUE1.LGE")) << "the league file was not completed whole";
  tmux.send_keys({"C-c"});

  tmux.send_bytes("quillmoor --check ol");
  tmux.send_keys({"Tab"});
  EXPECT_TRUE(tmux.wait_for_text("quillmoor --check old\\ seasons/")) << "the folder was not quoted as a file name";
  tmux.send_keys({"C-c"});

  tmux.send_bytes("quillmoor --list ");
  tmux.send_keys({"Tab", "Tab"});
  EXPECT_TRUE(TmuxSession::wait_until([&] { return ListsThePools(tmux); })) << "the pools were not listed";
}

}  // namespace
