// SPDX-License-Identifier: MIT
#pragma once
// The modal file-open dialog: drive, directory and file lists, a name box,
// OK and Cancel.
#include <cstdint>
#include <string>

namespace tk {

// file_name: in, shown in capitals (the pattern when empty); out on OK, the
// chosen file's name without directory, in capitals. directory: in, where to
// start (the current directory when empty); out on OK, the real path of the
// listed directory. pattern: "*.*" when empty. title: "Open" when empty.
// fore/back: the dialog's colours (the buttons keep their own foreground).
// flags: not used. cancel: 0 after OK, -1 after Cancel, which leaves
// file_name and directory untouched.
void FileOpen(std::string& file_name, std::string& directory, const std::string& pattern, const std::string& title,
              int16_t fore, int16_t back, int16_t flags, int16_t& cancel);

}  // namespace tk
