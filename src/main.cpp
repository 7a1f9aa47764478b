// The entry: runs the program on the real terminal.
#include <cstdio>
#include <stdexcept>

#include "program.h"
#include "toolkit/curses_terminal.h"

int main() {
  try {
    tk::CursesTerminal terminal;
    return RunQuillmoor(terminal);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
