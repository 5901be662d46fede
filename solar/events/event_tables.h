// The event tables: text tables of astronomical events that the user picks
// from a list and reads in the help window.
#pragma once

// The index of the event tables (one table name a line, without extension)
// and the pick list the user interface shows.
inline constexpr const char* EVENT_TABLE_INDEX = "event/events.dat";
inline constexpr const char* EVENT_PICK_LIST = "z.nam";
// The pick list's column at which the titles start (and are sorted).
inline constexpr int EVENT_PICK_TITLE_COLUMN = 20;
inline constexpr int EVENT_TABLE_NAME_CHARS = 43;

// Writes the pick list "z.nam" in the working folder: a "%04d" count line,
// then per table its path padded to 20 characters (a longer path gets one
// blank behind it) and its title, sorted by
// the title without regard to case.  The tables of the index come first
// (a table of the working folder with the same name is listed once, by its
// bare name), then the working folder's "*.etb" tables.  The number of
// tables listed; 0 when there is none or the list cannot be written
// (reported).
int list_event_tables();

// Writes the table (found through the data folders) without its ';' lines
// into "remarks.txt", with every '^' left out.  0; -1 when the table does
// not open (the remarks file is then empty), -2 when the remarks file cannot
// be written.
int copy_event_table(const char* path);
