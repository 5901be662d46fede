// Data files are found along a list of data folders; files read often are
// served from copies in the working folder or in a cache folder.  This
// module also keeps the two list indexes (marks.nam, overlays.nam) in step
// with the files of the working folder.
#pragma once

#include <cstdio>

// The data folders separated by ";", at most 139 characters; empty until
// the start-up mark file has been read.
constexpr int DATA_DIR_LIST_SIZE = 140;
extern char DATA_DIR_LIST[DATA_DIR_LIST_SIZE];

// Tries the bare name in the working folder, the path itself, then each
// data folder; a mode beginning with "c" searches the data folders only.
// Null when the file is found nowhere.
std::FILE* open_data_file(const char* path, const char* mode);

// Kind 0 marks.nam, 1 overlays.nam.
void update_list_index(int kind);

// Empties and removes the cache folder (at shutdown).
void clear_cache();
