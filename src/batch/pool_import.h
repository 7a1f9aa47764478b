// SPDX-License-Identifier: MIT
#pragma once
// A pool's CSV, as the list writes it and a spreadsheet gives it back,
// brought into the player file: every row checked first, by the editor's
// rules, against the record as it is now and the checksum it was listed
// with; then, only when no row has a fault, every record that changes is
// written in place and flushed once, or nothing is.
#include <ostream>
#include <string>

#include "toolkit/files/file_services.h"

struct ImportOptions {
  bool dry_run = false;  // show what would change, write nothing
  bool force = false;    // write over records changed on disk since the list was made
};

// Imports the CSV file named into the league named; the report goes to out,
// the faults to err. Returns 0 when the import is done (or, for a dry run,
// could be), 1 when it is refused and nothing was written.
int ImportPool(tk::FileServices& files, const std::string& csv_path, const std::string& league,
               const ImportOptions& options, std::ostream& out, std::ostream& err);
