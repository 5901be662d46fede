// Name lists, line sorting and the hotkey table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/runtime/data_folders.h"

struct HotkeyEntry {
  uint16_t key;      // key code; 0 ends the table
  uint16_t command;  // command id
};

// The process's hotkey table (from the checked heap), or null when none was
// loaded.  Freed and cleared at engine shutdown.
extern HotkeyEntry* hotkey_table;

// The most entries the hotkey table takes; further entry lines of the file
// are left out and reported in the debug log.
constexpr int MAX_HOTKEYS = 1000;

// The hotkey table of "text\hotkey.dat" (from the checked heap, ended by an
// entry whose key code is 0), or null when the file does not open.  An entry
// line has a character other than a blank in columns 0 and 34 and is longer
// than 34 characters with its line end; column 25 may hold a modifier letter
// ('A' and up add (letter - 64) x 256 to the key code), the key number
// starts in column 26 and the command id in column 30.  Lines are read in
// pieces of at most 79 characters; the continuation of a longer line is
// never an entry.  A line whose key code comes to 0 is skipped (0 ends the
// table).
HotkeyEntry* load_hotkey_table();

// Where merge_record_file writes its result.
constexpr const char* MERGE_RESULT_FILE = SCRATCH_FILE;

// Merges a change file into a numbered-record file (a count line, then one
// record per line: its number from column 1, its text from column 27) and
// writes the result to "scratch.nam"; the target itself is never touched.
// The change file's first line starts with 'A' for add mode: a change line
// then brings its new records (the change lines before it) in just before
// the record of its number.  In either mode the change line's text replaces
// the text of the record of its number.  0 done; -1 the change file cannot
// be loaded; -2 the target does not open; -3 "scratch.nam" cannot be
// written.  In add mode the change lines behind the last matched one are
// new records at the end.  unapplied (when given) receives the number of
// change lines that matched no record (replace mode), so that the caller
// keeps the change file.
int merge_record_file(const char* target, const char* changes, int* unapplied = nullptr);

// The entries of a list file (a count line, then one record per line) for
// the list picker: one checked-heap block of count text pointers followed
// by the texts, each the characters column .. column + length - 1 of its
// record with trailing blanks and the line end removed.  "comets.dat" has
// two more records than its count line says.  For a comet list (the count
// line holds "Comet" at column 5) the 4 bytes before each text hold its
// record's 0-based index, the entries are sorted in object-name order and
// entries with equal names are dropped.  The count stops at the end of the
// file and at MAX_LIST_ENTRIES.  Null when the file does not open, column +
// length is not below 204, or memory runs out.  indexed (when given) tells
// whether the entries carry record indexes (a comet list).
constexpr int MAX_LIST_ENTRIES = 100000;
char** load_name_list(const char* file, int column, int length, int* count, bool* indexed = nullptr);
// The record index a comet-list entry carries.
int name_list_index(const char* entry);

// Sorts n string pointers in place, ascending: key_col -1 compares with
// compare_object_names, else the texts from column key_col on
// (by compare_list_texts: numbers by value, letters without case or
// accent; a shorter text sorts as if empty there).
void shell_sort_strings(int n, char** strings, int key_col);

// The most lines sort_file_lines sorts, and the longest line it takes (with
// its line end).
constexpr int MAX_SORTED_LINES = 200000;
constexpr int MAX_SORTED_LINE = 299;
// From the current position of fp (open "rb+"), skips skip lines and sorts
// the next count lines (fewer when the file ends first) in place by
// shell_sort_strings with key_col; the lines keep their own line ends (CR
// LF or LF) and the key never includes them.  0; -1 when out of memory or
// when a line is longer than MAX_SORTED_LINE or more than MAX_SORTED_LINES
// are asked for (reported in the debug log, the file unchanged).
int sort_file_lines(std::FILE* fp, int count, int skip, int key_col);

// A line of the object listing of the chart: the name, the right ascension
// and the declination in fields of these widths, each followed by a blank,
// then the magnitude ("%2d.%d") when the object has one.
inline constexpr int LISTING_NAME_WIDTH = 29;
inline constexpr int LISTING_POSITION_WIDTH = 14;
inline constexpr size_t LISTING_MAGNITUDE_COLUMN = LISTING_NAME_WIDTH + 1 + 2 * (LISTING_POSITION_WIDTH + 1);

// Sorts the listing in "remarks.txt" in place by mode: -2 after one header
// line by column 23, -1 by the magnitude (brightest first, objects without
// one last, in their order) under a heading of the columns in the fixed
// font, 0 by column 17, 1 after one header line by column 17; any other
// mode leaves it as it is.  0, or -1 when the file does not open.
int sort_remarks_listing(int mode);

// Writes the object listing in "remarks.txt" over itself for the
// information window: in its fixed font (turned on by the '!' of the first
// line), the objects' lines under the heading of their columns, then the
// stars' lines under theirs, then any others, each kind in its order.  0,
// or -1 when the file does not open or cannot be rewritten.
int head_object_listing();

// A node of a list for sort_list: its first field is the next pointer.
struct ListNode {
  ListNode* next;
};
// Stable merge sort of a linked list: cmp(a, b) > 0 puts b before a.  The
// new head.
ListNode* sort_list(ListNode* head, int (*cmp)(const ListNode*, const ListNode*));

