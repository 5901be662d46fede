// Listing the entries of one folder that match a wildcard pattern, the way
// the program's file names are matched: the folder part of the pattern goes
// through map_path ('\' names, letter case ignored), and its last component
// is matched against each entry's name without regard to ASCII letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when `name` matches `pattern`: '*' stands for any run of characters
// (none too), '?' for any one character, everything else for itself with
// ASCII letters compared without regard to case.  A pattern ending in ".*"
// also matches a name without a dot ("*.*" matches every name).
bool wildcard_match(std::string_view name, std::string_view pattern);

// The bare names of the files and folders that match the pattern's last
// component in the folder its other components name (the current folder
// when there are none), sorted without regard to case; "." and ".." are
// never listed.  nullopt when the folder cannot be read.
std::optional<std::vector<std::string>> list_matching(std::string_view pattern);

}  // namespace platform
