// The data folder list and the two name helpers that the trace and the
// outside programs share with the data files (engine/files/data_files.h,
// which includes this header).
#pragma once

#include <string>
#include <string_view>

// The data folders, separated by ';' (at most 139 characters).  Entry "@" is
// the working folder and an empty entry the root "\"; a "\" is added to an
// entry that does not end with one.  Drive letters ("D:\") map through the
// DRIVE_X settings.
//
// While the list is empty (no start-up mark file has set it yet) the one
// data folder is the program's own data tree (platform::default_data_folder).
// Whoever sets the list also copies its first character into the chart
// record's data_drive; that is the start-up globals reader, not this module.
constexpr int DATA_DIR_LIST_SIZE = 140;

// The working folder's scratch file, through which one step hands its
// result to the next: a merged name list, the comet list, a compressed
// plate on its way to the decompressor.  Each role has a name of its own
// for it; this is the one file name.
inline constexpr char SCRATCH_FILE[] = "scratch.nam";
extern char data_dir_list[DATA_DIR_LIST_SIZE];

// Sets data_dir_list, cut to 139 characters.
void set_data_dir_list(std::string_view list);

// 0 with entry n of the list in `out` ("" for "@", "\" for an empty entry,
// else the entry ending in "\"); -1 when the list has no entry n.
int get_data_dir(std::string& out, int n);

// The part of a path after its last '\' (or '/'); the whole path when it has
// none.
std::string_view bare_name(std::string_view path);
// True when `text` begins with `prefix`, ASCII letters compared without
// regard to case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);
