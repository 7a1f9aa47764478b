// SPDX-License-Identifier: MIT
#pragma once
// The columns of a pool's CSV, in the order the list writes them; the import
// finds them by these names.
#include <array>
#include <cstddef>
#include <string_view>

enum PoolColumn : std::size_t {
  kRecordColumn,
  kLastNameColumn,
  kFirstNameColumn,
  kPositionColumn,
  kYearsColumn,
  kFirstActualColumn,                     // actual AC; the eight actual ratings follow in record order
  kFirstPotentialColumn = kFirstActualColumn + 8,  // potential AC, then the other seven
  kInjuredColumn = kFirstPotentialColumn + 8,
  kChecksumColumn,
  kPoolColumnCount
};

inline constexpr std::array<std::string_view, kPoolColumnCount> kPoolColumnNames{
    "record",       "last name",    "first name",   "position",     "years",        "actual AC",
    "actual AG",    "actual DI",    "actual EN",    "actual HA",    "actual IN",    "actual SP",
    "actual ST",    "potential AC", "potential AG", "potential DI", "potential EN", "potential HA",
    "potential IN", "potential SP", "potential ST", "injured",      "checksum"};
