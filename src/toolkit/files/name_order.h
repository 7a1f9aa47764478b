// SPDX-License-Identifier: MIT
#pragma once
// The first names of a folder in order, for a list that shows only so many.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/files/os_files.h"

namespace tk {

// Leaves in chosen (places of entries in listing) the first room distinct
// names in byte order, each once, the same as sorting them all, dropping
// repeats and keeping the first room would leave. Only what is kept is
// sorted: a folder of a million names costs a selection over them and the
// sort of the shown part, not the sort of them all. True when names were
// left out: there were more than room distinct ones.
bool KeepFirstInNameOrder(const DirectoryListing& listing, std::vector<uint32_t>& chosen, size_t room);

}  // namespace tk
