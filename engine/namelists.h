// Name lists, line sorting and the hotkey table.
#pragma once

#include <cstdint>

struct HOTKEY_ENTRY {
  uint16_t key;      // key code; 0 ends the table
  uint16_t command;  // command id
};

// The process's hotkey table (from the checked heap), or null when none was
// loaded.  Freed and cleared at engine shutdown.
extern HOTKEY_ENTRY* hotkey_table;

// The hotkey table of "text\hotkey.dat" (from the checked heap, ended by an
// entry whose key code is 0), or null when the file does not open.  An entry
// line has a character other than a blank in columns 0 and 34 and is longer
// than 34 characters with its line end; column 25 may hold a modifier letter
// ('A' and up add (letter - 64) x 256 to the key code), the key number
// starts in column 26 and the command id in column 30.  Lines are read in
// pieces of at most 79 characters; the continuation of a longer line is
// never an entry.
HOTKEY_ENTRY* load_hotkey_table();

// Where merge_record_file writes its result.
constexpr const char* MERGE_RESULT_FILE = "scratch.nam";

// Merges a change file into a numbered-record file (a count line, then one
// record per line: its number from column 1, its text from column 27) and
// writes the result to "scratch.nam"; the target itself is never touched.
// The change file's first line starts with 'A' for add mode: a change line
// then brings its new records (the change lines before it) in just before
// the record of its number.  In either mode the change line's text replaces
// the text of the record of its number.  0 done; -1 the change file cannot
// be loaded; -2 the target does not open; -3 "scratch.nam" cannot be
// written.
int merge_record_file(const char* target, const char* changes);
