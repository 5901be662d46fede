// File names inside the program are written the way its data files and mark
// files store them: '\' between folders, matched without regard to case, and
// an optional drive letter.  These functions turn such a name into a Linux
// path and open it.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Maps a program file name to a Linux path.
//  - '\' and '/' both separate folders;
//  - each component is taken as written when it exists, else the first entry
//    of its folder that matches it case-insensitively (ASCII) is taken;
//  - a component that matches nothing is kept as written, so that a new file
//    can be created and a missing one fails to open;
//  - "X:" maps to the folder named by the setting DRIVE_X; with no such
//    setting the name cannot be mapped (nullopt);
//  - a name starting with a separator is absolute, any other is relative to
//    the current folder.
std::optional<std::string> map_path(std::string_view name);

// fopen() on the mapped name; null when the name cannot be mapped or opened.
std::FILE* open_file(std::string_view name, const char* mode);

// True when the mapped name is an existing file or folder.
bool path_exists(std::string_view name);

// The length in bytes of an open file, its read position untouched; -1
// when it cannot be told.
long file_length(std::FILE* file);

// Removes the file behind the mapped name; false when it could not.
bool remove_file(std::string_view name);

// True for a name that stays in the current folder: not empty, "." or
// "..", and with no folder separator ('\\' or '/') and no drive (':').
bool is_bare_file_name(std::string_view name);

}  // namespace platform
