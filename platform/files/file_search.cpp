/*
 * Lists a folder by wildcard. list_matching splits the pattern at its last separator, maps the
 * folder part to a real path, and filters the entries with wildcard_match, which leaves the
 * matching itself to match_here. Names from the shared working folder are merged into the same
 * list before it is sorted.
 */
#include "platform/files/file_search.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>

#include "platform/files/paths.h"
#include "platform/files/working_folder.h"

namespace platform {
namespace {

// The cast matters because tolower is undefined for a negative char other than EOF.
char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool match_here(std::string_view name, std::string_view pattern) {
  // Iterative, with one back-track point for the last '*': linear in the
  // usual case and never exponential.
  size_t n = 0, p = 0;
  // star is the position of the last '*' met, and star_name is where the name goes on after the
  // run it has taken so far.
  size_t star = std::string_view::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || folded(pattern[p]) == folded(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last '*' takes one more character and matching resumes after it. For
      // "abcbd" against "a*bd", "b" fits but "c" is not "d"; the star grows to "bc" and the final
      // "bd" fits.
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool wildcard_match(std::string_view name, std::string_view pattern) {
  if (match_here(name, pattern)) return true;
  // "readme" fails "read*.*" for want of a dot, then matches once the pattern is cut to "read*".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos) {
    return match_here(name, pattern.substr(0, pattern.size() - 2));
  }
  return false;
}

std::optional<std::vector<std::string>> list_matching(std::string_view pattern) {
  size_t cut = pattern.find_last_of("/\\");
  // A drive with no folder after it ("D:*.dat") names the drive's folder.
  if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
  const std::string_view folder_name = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
  const std::string_view match = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  const std::optional<std::string> folder = folder_name.empty() ? std::optional<std::string>(".") : map_path(folder_name);
  if (!folder) return std::nullopt;
  std::vector<std::string> names;
  const auto list = [&](const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      // A name present in both folders is listed once; the comparison is exact, so "A.txt" and
      // "a.txt" both stay.
      if (wildcard_match(name, match) && std::find(names.begin(), names.end(), name) == names.end())
        names.emplace_back(name);
    }
    ::closedir(dir);
    return true;
  };
  const bool listed = list(*folder);
  // A private working folder lists the files of the shared one too, as it
  // reads them.
  bool shared_listed = false;
  const std::string& shared = shared_working_folder();
  const bool relative = folder_name.empty() || (folder_name[0] != '/' && folder_name[0] != '\\' &&
                                                !(folder_name.size() >= 2 && folder_name[1] == ':'));
  if (!shared.empty() && relative) {
    if (const auto there = map_path(shared + "/" + std::string(folder_name))) shared_listed = list(*there);
  }
  // One readable folder is enough; an empty list means that nothing matched.
  if (!listed && !shared_listed) return std::nullopt;
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) { return folded(x) < folded(y); });
    const bool more = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                   [](char x, char y) { return folded(x) < folded(y); });
    // Names that differ only in case fall back to byte order, so the result does not depend on the
    // order of reading.
    return less || (!more && a < b);
  });
  return names;
}

}  // namespace platform
