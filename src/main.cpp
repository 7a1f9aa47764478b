// The entry: reads the arguments, then runs the editor on the real terminal
// or one of the forms that need no terminal.
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "command_line.h"
#include "printable_text.h"
#include "program.h"
#include "toolkit/curses_terminal.h"
#include "version.h"

int main(int argc, char* argv[]) {
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.action) {
    case Action::Help: std::cout << HelpText(); return 0;
    case Action::Version: std::cout << "quillmoor " << kQuillmoorVersion << '\n'; return 0;
    case Action::UsageError: std::cerr << "quillmoor: " << line.error << '\n' << UsageLine() << '\n'; return kExitUsage;
    case Action::Check: return RunCheck(line.league, std::cout);
    case Action::List: return RunList(line.league, line.pool, std::cout, std::cerr);
    case Action::Edit: break;
  }
  try {
    tk::CursesTerminal terminal;
    return RunQuillmoor(terminal, tk::SystemFiles(), line.league);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "%s\n", PrintableText(error.what()).c_str());
    return 1;
  }
}
