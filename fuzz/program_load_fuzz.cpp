// SPDX-License-Identifier: MIT
// The whole program on a league made from the input. Header: two bytes
// (low byte first) give the length of the league bytes that follow it; the
// third byte puts that many units of 16 KiB of blanks (less three bytes)
// before them in the league file, so that tags and team records meet the
// read-ahead blocks and scan pieces at their boundaries; the fourth makes
// the player file longer by that many times 129 empty records (sparse), up to
// beyond the 32,767 records the program can address. The bytes after the
// league bytes start the player file. The program is driven from the opening
// window through the file dialog into the editor and out with Alt+X. It must
// end normally after reaching the editor, refuse a player file too long to
// address or a league file with no team record with a message and end when
// the dialog is cancelled, or end with
// the error report (status 255) for a league it cannot use, and no byte of
// either file may change.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/league_file.h"
#include "data/player_file.h"
#include "fuzz_folder.h"
#include "program.h"
#include "require.h"
#include "toolkit/forms/form.h"
#include "toolkit/forms/session.h"
#include "toolkit/terminal/scripted_terminal.h"

namespace {

using fuzz::Require;

constexpr size_t kPadUnit = 16 * 1024;
constexpr int64_t kEmptyRecordsUnit = 129;
constexpr int64_t kRecordLimit = 32767;

struct Run {
  int status = -1;
  bool reached_editor = false;
  bool refused_as_too_long = false;
  bool refused_as_teamless = false;
  bool refused() const { return refused_as_too_long || refused_as_teamless; }
};

Run RunProgram(const std::string& league_path) {
  Run run;
  bool name_entered = false;
  bool exit_pressed = false;
  tk::ScriptedTerminal terminal;
  terminal.key(tk::Key::Enter);  // the opening window
  terminal.on_script_end([&](tk::ScriptedTerminal& t) {
    const tk::Session& session = tk::Session::Current();
    if (const tk::Form* box = session.Find("MsgBox")) {
      std::string message = box->control("Label1").Caption();
      std::replace(message.begin(), message.end(), '\n', ' ');  // the box breaks its lines
      Require(!run.refused(), "a league is refused once");
      run.refused_as_too_long = message.find("more than 32,767 players") != std::string::npos;
      run.refused_as_teamless = message.find("holds no team record") != std::string::npos;
      Require(run.refused(), "the only messages while loading refuse a player file too long to address or a "
                             "league file with no team record");
      t.key(tk::Key::Enter);
      return;
    }
    if (run.refused()) {
      Require(session.Find("FileOpen") != nullptr, "the dialog comes back after the refusal");
      t.key(tk::Key::Escape);
      return;
    }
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
    t.type(league_path).key(tk::Key::Enter);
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const size_t header = std::min<size_t>(4, size);
  const size_t wanted = size >= 2 ? static_cast<size_t>(data[0] | (data[1] << 8)) : 0;
  const size_t pad_units = size >= 3 ? data[2] : 0;
  const int64_t empty_records = size >= 4 ? data[3] * kEmptyRecordsUnit : 0;
  const std::span<const uint8_t> league = input.subspan(header, std::min(wanted, size - header));
  const std::span<const uint8_t> players = input.subspan(header + league.size());

  std::vector<uint8_t> league_bytes(pad_units == 0 ? 0 : pad_units * kPadUnit - 3, ' ');
  league_bytes.insert(league_bytes.end(), league.begin(), league.end());
  const std::string league_path = (fuzz::FuzzFolder() / "FUZZ.LGE").string();
  const std::string player_path = (fuzz::FuzzFolder() / "FUZZ.PYR").string();
  fuzz::WriteBytes(league_path, league_bytes);
  fuzz::WriteBytes(player_path, players);
  const int64_t records = static_cast<int64_t>(players.size()) / kPlayerRecordLength + empty_records;
  if (empty_records > 0)
    Require(::truncate(player_path.c_str(), static_cast<off_t>(static_cast<int64_t>(players.size()) +
                                                               empty_records * kPlayerRecordLength)) == 0,
            "the player file can be made longer");
  const std::vector<uint8_t> player_bytes = fuzz::ReadBytes(player_path);

  const Run run = RunProgram(league_path);
  Require(run.status == tk::kExitNormal || run.status == tk::kExitRuntimeError, "the program ends with 0 or 255");
  Require(run.refused_as_too_long == (records > kRecordLimit), "exactly a player file too long to address is refused");
  Require(run.refused_as_teamless == (records <= kRecordLimit && FindTeamRecordStarts(league_bytes).empty()),
          "exactly a league file with no team record is refused for it");
  Require(run.reached_editor == (run.status == tk::kExitNormal && !run.refused()),
          "status 0 exactly when the editor came up or the league was refused");
  Require(fuzz::ReadBytes(league_path) == league_bytes, "the league file is unchanged");
  Require(fuzz::ReadBytes(player_path) == player_bytes, "the player file is unchanged");
  return 0;
}
