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

// The status of an import after which records may be partly written: a
// write failed and the old bytes could not all be put back (the rollback
// journal keeps them for the next run), or another program changed the
// player file while it was written.
inline constexpr int kImportPartlyWritten = 3;

// Imports the CSV file named into the league named; the report goes to out,
// the faults to err. Returns 0 when the import is done (or, for a dry run,
// could be), 1 when it is refused and nothing was written,
// kImportPartlyWritten, or 128 + N when signal N came while the records were
// written (held until they were all written or all put back, as err says).
int ImportPool(tk::FileServices& files, const std::string& csv_path, const std::string& league,
               const ImportOptions& options, std::ostream& out, std::ostream& err);
