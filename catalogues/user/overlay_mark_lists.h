// The list files of the working folder (overlays.nam, marks.nam): fixed
// records with a count line, a number of leading records that keep their
// places and the rest sorted on the display name from column 15.  Every
// change is written to a temporary file and renamed over the list.
#pragma once

#include <cstddef>
#include <cstdio>

// Appends a record for display_name.  entry holds a file-name template
// ("mark0000.mar") and receives the file name chosen (at most size - 1
// characters); for marks.nam an entry of that display name gives its file
// name and the list is left as it is.  0; -1 when the list cannot be opened
// or rewritten.
int add_list_entry(char* entry, size_t size, const char* list_name, const char* display_name);

// Removes record index (between the fixed records and the count) and
// deletes the file it names when that is a bare file name in the working
// folder.  0; -1 when the list cannot be opened or the index is not an
// entry.
int remove_list_entry(const char* list_name, int index);

// Reads (column 0; text receives the record, at least 80 characters) or
// writes (13: toggles the shown mark; 45 and 49: a field size) one field of
// record index of overlays.nam.  0; -1 for an unsupported column, -2 when
// the list cannot be opened, -3 when the index is below -1 or past the
// records.
int edit_overlay_list_field(char* text, int index, int column);

// Writes size x count bytes through a temporary block.  The number of whole
// items written.
size_t write_file_block(const void* buffer, size_t size, size_t count, std::FILE* file);
