// The whole program on a league made from the input: its first two bytes
// (low byte first) give the league file's length, the bytes after them are
// the league file up to that length and the player file after it. The
// program is driven from the opening window through the file dialog into the
// editor and out with Alt+X. It must end normally after reaching the editor,
// or with the error report (status 255) for a league it cannot use, and no
// byte of either file may change.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_folder.h"
#include "support/temp_dir.h"
#include "program.h"
#include "require.h"
#include "toolkit/form.h"
#include "toolkit/scripted_terminal.h"
#include "toolkit/session.h"

namespace {

using fuzz::Require;

constexpr const char* kLeagueName = "FUZZ.LGE";
constexpr const char* kPlayerName = "FUZZ.PYR";

struct Run {
  int status = -1;
  bool reached_editor = false;
};

Run RunProgram() {
  Run run;
  bool name_entered = false;
  bool exit_pressed = false;
  tk::ScriptedTerminal terminal;
  terminal.key(tk::Key::Enter);  // the opening window
  terminal.on_script_end([&](tk::ScriptedTerminal& t) {
    const tk::Session& session = tk::Session::Current();
    Require(!session.Find("MsgBox"), "loading a league shows no message box");
    if (session.Find("Players")) {
      Require(!exit_pressed, "Alt+X leaves the editor");
      run.reached_editor = true;
      exit_pressed = true;
      t.alt('x');
      return;
    }
    const tk::Form* dialog = session.Find("FileOpen");
    Require(dialog && !name_entered, "the dialog is shown once");
    t.key(tk::Key::End);
    for (size_t i = dialog->control("Name").Text().size(); i > 0; --i) t.key(tk::Key::Backspace);
    t.type(kLeagueName).key(tk::Key::Enter);
    name_entered = true;
  });
  try {
    run.status = RunQuillmoor(terminal);
  } catch (const tk::ScriptExhausted&) {
    Require(false, "the program never waits for input it is not given");
  }
  if (run.status == tk::kExitRuntimeError) Require(!terminal.report_lines().empty(), "status 255 comes with a report");
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The file dialog opens in the current directory.
  Require(::chdir(fuzz::FuzzFolder().c_str()) == 0, "the fuzz folder can be entered");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const size_t header = std::min<size_t>(2, size);
  const size_t wanted = size >= 2 ? static_cast<size_t>(data[0] | (data[1] << 8)) : 0;
  const std::span<const uint8_t> league = input.subspan(header, std::min(wanted, size - header));
  const std::span<const uint8_t> players = input.subspan(header + league.size());
  const std::vector<uint8_t> league_bytes(league.begin(), league.end());
  const std::vector<uint8_t> player_bytes(players.begin(), players.end());
  testing_support::WriteFileBytes(kLeagueName, league_bytes);
  testing_support::WriteFileBytes(kPlayerName, player_bytes);

  const Run run = RunProgram();
  Require(run.status == tk::kExitNormal || run.status == tk::kExitRuntimeError, "the program ends with 0 or 255");
  Require(run.reached_editor == (run.status == tk::kExitNormal), "status 0 exactly when the editor came up");
  Require(testing_support::ReadFileBytes(kLeagueName) == league_bytes,
          "the league file is unchanged");
  Require(testing_support::ReadFileBytes(kPlayerName) == player_bytes,
          "the player file is unchanged");
  return 0;
}
