#pragma once
// The main module: the program's flow from the opening window to the editor,
// league selection, opening the league's two files and the loading passes.
#include <cstdint>

int16_t Main();
