// SPDX-License-Identifier: MIT
#pragma once
// Opening a league's two files: the league file (read only) and the player
// file beside it, with every refusal worded for the user. The editor and the
// batch check open a league through here, so both refuse the same leagues
// with the same words.
#include <string>

#include "toolkit/files/file_services.h"
#include "toolkit/files/os_files.h"

enum class PlayerFileAccess { ReadWrite, ReadOnly };

// A name given by the user made absolute (from the current folder), with
// every component that does not exist as written matched without regard to
// case.
std::string ResolveLeagueName(tk::OsFiles& os, const std::string& given);

// Whether a file's own name ends in ".LGE", in any case.
bool IsLeagueFileName(const std::string& name);

// The player file's name for a league file's name: ".LGE" becomes ".PYR".
std::string PlayerFileName(const std::string& league_name);

// Opens the league file as kLeagueFile and its player file as kPlayerFile.
// Returns why the league cannot be used, with both files closed, or an
// empty text when both are open.
std::string OpenLeague(tk::FileServices& files, const std::string& league_name, PlayerFileAccess access);
