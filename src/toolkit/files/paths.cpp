// SPDX-License-Identifier: MIT
#include "toolkit/files/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "toolkit/text/ascii_case.h"

namespace tk {
namespace {

// Takes paths apart at '/' and puts them together again, turning to the system only for the home
// folder and for names whose case is in doubt. Empty parts are dropped, so repeated and trailing
// separators vanish from a rebuilt path. Case is resolved from the root down, each component being
// sought in the folder found so far; one without a single clear match stays as written, and no
// error is reported.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    size_t end = i;
    while (end < path.size() && path[end] != '/') ++end;
    if (end > i) parts.emplace_back(path.substr(i, end - i));
    i = end;
  }
  return parts;
}

}  // namespace

// An empty dir counts as the root, and a leading '/' in name does not restart the path: "/a" and
// "/b" give "/a/b".
std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  if (joined.empty() || joined.back() != '/') joined += '/';
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  joined += name;
  return joined;
}

std::string NormalisePath(std::string_view absolute) {
  std::vector<std::string> kept;
  for (auto& part : Components(absolute)) {
    if (part == ".") continue;
    if (part == "..") {
      // At the root ".." has no effect: "/a/../../b" becomes "/b". This works on the text alone,
      // so a symbolic link before ".." is not followed.
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(part));
  }
  std::string path;
  for (const auto& part : kept) path += "/" + part;
  return path.empty() ? "/" : path;
}

// A path that ends in '/' gives an empty name.
std::string BaseName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string HomeDirectory() {
  // A relative or empty HOME is passed over for the user's entry in the password database.
  if (const char* home = std::getenv("HOME"); home && *home == '/') return NormalisePath(home);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return NormalisePath(pw->pw_dir);
  return "/";
}

std::string EntryWithoutCase(OsFiles& os, const std::string& dir, const std::string& name) {
  std::vector<std::string> names;
  if (os.list_directory(dir, names) != 0) return name;
  return MatchWithoutCase(names, name);
}

std::string MatchWithoutCase(const std::vector<std::string>& names, const std::string& name) {
  // The exact name is sought in the whole list first, so it wins over other spellings: with
  // "Readme" and "README" present, "README" is found, while "readme" fits both and comes back
  // unchanged.
  if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  const std::string* match = nullptr;
  for (const auto& candidate : names) {
    if (!SameWithoutCase(candidate, name)) continue;
    if (match != nullptr) return name;  // two of them: which one is meant is open
    match = &candidate;
  }
  return match != nullptr ? *match : name;
}

std::string ResolvePathCaseInsensitive(OsFiles& os, std::string_view absolute) {
  std::string resolved = "/";
  for (const auto& part : Components(absolute)) {
    // A component that exists as written needs no listing of its folder.
    const std::string next = JoinPath(resolved, part);
    struct stat st {};
    resolved = ::stat(next.c_str(), &st) == 0 ? next : JoinPath(resolved, EntryWithoutCase(os, resolved, part));
  }
  return resolved;
}

}  // namespace tk
