// SPDX-License-Identifier: MIT
#pragma once
// Path helpers for a DOS-minded program on a case-sensitive file system.
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/files/os_files.h"

namespace tk {

// dir + "/" + name, never doubling the separator (a root directory).
std::string JoinPath(std::string_view dir, std::string_view name);
// Resolves ".", ".." and repeated separators of an absolute path.
std::string NormalisePath(std::string_view absolute);
// The last component of a path.
std::string BaseName(std::string_view path);
// The user's home folder.
std::string HomeDirectory();
// Walks an absolute path and, where a component does not exist as written,
// takes the one entry of its folder that equals it without regard to case.
std::string ResolvePathCaseInsensitive(OsFiles& os, std::string_view absolute);
// The entry of folder dir that equals name without regard to case: name
// itself when it exists as written, or when none or several entries match.
std::string EntryWithoutCase(OsFiles& os, const std::string& dir, const std::string& name);
// The same rule over the names a listing of the folder gave.
std::string MatchWithoutCase(const std::vector<std::string>& names, const std::string& name);

}  // namespace tk
