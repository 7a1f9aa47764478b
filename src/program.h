#pragma once
// Runs the whole program on a terminal and returns its exit status.
#include "toolkit/os_files.h"
#include "toolkit/terminal.h"

int RunQuillmoor(tk::Terminal& terminal, tk::OsFiles& os = tk::SystemFiles());
