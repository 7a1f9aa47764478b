// SPDX-License-Identifier: MIT
#pragma once
// What the end-to-end tests run in a private tmux pane: the built program,
// or an interactive shell to start it from where job control is wanted; and
// the demo league they run it on.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/subprocess.h"
#include "support/tmux_session.h"

namespace e2e {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The program, with these arguments, in folder.
inline testing_support::TmuxSession::Program QuillmoorIn(const std::filesystem::path& folder,
                                                         const std::string& term = "tmux-256color",
                                                         Environment environment = {},
                                                         std::vector<std::string> arguments = {}) {
  testing_support::TmuxSession::Program p;
  p.tmux = TMUX_BINARY;
  p.command = {QUILLMOOR_BINARY};
  p.command.insert(p.command.end(), arguments.begin(), arguments.end());
  p.term = term;
  p.folder = folder;
  p.environment = std::move(environment);
  return p;
}

// An interactive bash without start-up files, in folder.
inline testing_support::TmuxSession::Program ShellIn(const std::filesystem::path& folder) {
  testing_support::TmuxSession::Program p;
  p.tmux = TMUX_BINARY;
  p.command = {"/bin/bash", "--norc", "--noprofile", "-i"};
  p.folder = folder;
  return p;
}

// Writes the demo league (DEMO.LGE and DEMO.PYR) into folder; false when
// the writer failed.
inline bool WriteDemoLeague(const std::filesystem::path& folder) {
  return testing_support::RunProcess({MAKE_DEMO_LEAGUE_BINARY, folder.string()}, folder).status == 0;
}

// Leaves the editor with Alt+X, answering No (drop the changes) when it asks
// about a changed player.
inline void LeaveDroppingChanges(const testing_support::TmuxSession& tmux) {
  tmux.send_keys({"M-x"});
  using testing_support::TmuxSession;
  if (TmuxSession::wait_until([&] { return !tmux.running() || tmux.shows("Save changes to"); }) && tmux.running())
    tmux.send_keys({"M-n"});
}

}  // namespace e2e
