/*
 * Joins, tidies and looks up slash-separated paths, and finds the home directory. NormalisePath
 * works on the text alone, while ResolvePathCaseInsensitive asks the file system about one
 * component after another. Both split through Components and build their result from the root, so
 * repeated and trailing slashes vanish.
 */
#include "toolkit/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace tk {
namespace {

bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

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

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  // "/a" and "/a/" join alike, and an empty dir gives a path from the root.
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
      // At the root ".." has nothing to drop: "/../a" becomes "/a".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(part));
  }
  std::string path;
  for (const auto& part : kept) path += "/" + part;
  return path.empty() ? "/" : path;
}

std::string BaseName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string HomeDirectory() {
  // A relative HOME is passed over in favour of the password database.
  if (const char* home = std::getenv("HOME"); home && *home == '/') return NormalisePath(home);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return NormalisePath(pw->pw_dir);
  return "/";
}

std::string ResolvePathCaseInsensitive(OsFiles& os, std::string_view absolute) {
  std::string resolved = "/";
  for (const auto& part : Components(absolute)) {
    std::vector<std::string> names;
    std::string next = JoinPath(resolved, part);
    struct stat st {};
    // An exact name wins, even where another differs from it only in case.
    if (::stat(next.c_str(), &st) == 0) {
      resolved = next;
      continue;
    }
    if (os.list_directory(resolved, names) == 0) {
      std::string match;
      int matches = 0;
      for (const auto& name : names)
        if (SameWithoutCase(name, part)) {
          match = name;
          ++matches;
        }
      // Two names that match but for case are ambiguous, so the component stays as given. So does
      // one without a match, which lets the result name a file that does not exist yet.
      if (matches == 1) next = JoinPath(resolved, match);
    }
    resolved = next;
  }
  return resolved;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  // ASCII letters only, whatever the locale; other bytes stay as they are.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace tk
