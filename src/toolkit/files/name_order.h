// SPDX-License-Identifier: MIT
#pragma once
// The first names of a folder in order, for a list that shows only so many.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/files/os_files.h"

namespace tk {

// An entry of a listing to be put in order: its place, and its name's first
// eight bytes as a number that orders as the bytes do (a shorter name padded
// with zero bytes), so that most comparisons are decided without looking at
// the names; names whose numbers are equal are compared whole.
struct NamePlace {
  uint64_t head;
  uint32_t index;
};
NamePlace PlaceOf(const DirectoryListing& listing, uint32_t index);

// Leaves in chosen (entries of listing) the first room distinct names in
// byte order, each once, the same as sorting them all, dropping repeats and
// keeping the first room would leave. Only what is kept is sorted: a folder
// of a million names costs a selection over them and the sort of the shown
// part, not the sort of them all. True when names were left out: there
// were more than room distinct ones.
bool KeepFirstInNameOrder(const DirectoryListing& listing, std::vector<NamePlace>& chosen, size_t room);

}  // namespace tk
