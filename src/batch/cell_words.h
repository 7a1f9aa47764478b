// SPDX-License-Identifier: MIT
#pragma once
// Words that data tools read as a value rather than as text, in any case:
// the true and false words of every locale of the office suites (a cell
// "Wahr" becomes the boolean WAHR in a German one, "Vrai" VRAI in a French
// one), and the words pandas and R read as a missing value by default (a
// cell "NA" becomes an empty one). Names are code page 437 bytes; the words
// are those code page 437 can spell.
#include <string_view>

// Whether the name, blanks around it ignored, is such a boolean word.
bool IsBooleanWord(std::string_view name);

// Whether it is a boolean word in upper case (no letter that code page 437
// has in both cases is small), as spreadsheets write a boolean: WAHR, VRAI.
bool IsUpperCaseBooleanWord(std::string_view name);

// Whether it is a boolean word or a missing-value word.
bool IsValueWord(std::string_view name);
