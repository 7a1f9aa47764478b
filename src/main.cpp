// SPDX-License-Identifier: MIT
// The entry: reads the arguments, then runs the editor on the real terminal
// or one of the forms that need no terminal.
#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "batch/held_signals.h"
#include "command_line.h"
#include "program.h"
#include "stdio_stream.h"
#include "toolkit/terminal/curses_terminal.h"
#include "toolkit/text/printable_text.h"
#include "version.h"

namespace {

// The forms that need no terminal. Output that could not be written whole
// (a full disk) is a failure, not a success.
int RunWithoutTerminal(const CommandLine& line) {
  // A write that fails is seen as such: SIGPIPE is ignored. A closed pipe
  // ends the forms that change nothing quietly by SIGPIPE all the same
  // (quillmoor --list ... | head); the import's report says what was done.
  std::signal(SIGPIPE, SIG_IGN);
  StdioStream out(stdout);
  StdioStream err(stderr);
  if (line.action != Action::Import) out.end_quietly_on_closed_pipe();
  int status = 0;
  switch (line.action) {
    case Action::Help: out << HelpText(); break;
    case Action::Version: out << VersionText(kQuillmoorVersion); break;
    case Action::UsageError:
      err << "quillmoor: " << line.error << '\n' << UsageLine() << '\n';
      status = kExitUsage;
      break;
    case Action::Check: status = RunCheck(line.league, out, err); break;
    case Action::List: status = RunList(line.league, line.pool, out, err); break;
    case Action::Import: status = RunImport(line, out, err); break;
    case Action::Edit: break;
  }
  // The check and the list answer for their own output.
  if (status == 0 && !out.flush()) {
    err << "quillmoor: the output could not be written\n";
    return 1;
  }
  // An import that held a signal off has said what is on disk: it ends now
  // as that signal would have ended it.
  if (line.action == Action::Import) {
    out.flush();
    err.flush();
    EndBySignal(status);
  }
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  const CommandLine line = ParseCommandLine(argc, argv);
  if (line.action != Action::Edit) return RunWithoutTerminal(line);
  try {
    tk::CursesTerminal terminal;
    return RunQuillmoor(terminal, tk::SystemFiles(), line.league);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "%s\n", PrintableText(error.what()).c_str());
    return 1;
  }
}
