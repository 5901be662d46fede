// The development trace and the debug log.
//
// The trace is a character screen of 80 x 25 cells that the engine writes
// to while the trace flag is set (the user interface toggles the flag
// between 0 and 9, and shows the screen while it is set).  Callers test the
// flag before tracing.
//
// The debug log is the file named by the DEBUG_FILENAME setting.  Both are
// for the window's one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

extern int trace_flag;

constexpr int TRACE_COLUMNS = 80;
constexpr int TRACE_ROWS = 25;
constexpr int TRACE_CELLS = TRACE_COLUMNS * TRACE_ROWS;
// Bright white on black.
constexpr uint8_t TRACE_ATTRIBUTE = 15;
// The buffer debug_trace formats into.
constexpr int TRACE_BUFFER_SIZE = 440;

struct TraceCell {
  char character;
  uint8_t attribute;
};

// Formats into a 440-byte buffer (a longer text is cut to 439 characters)
// and writes the text to the trace screen; returns the number of characters
// written.
int debug_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a fixed text to the trace while the trace flag is set.
inline void trace_text(const char* text) {
  if (trace_flag) debug_trace("%s", text);
}

// Writes the text at the cursor; returns its length.
int trace_write(const char* text);

// Writes n characters at the cursor.  A line end moves the cursor to the
// start of the next row; any other character is stored with attribute 15 and
// moves it on by one.  When the cursor reaches cell 2000 the screen scrolls
// up one row (the last row becomes blank) and the cursor moves back a row.
void trace_write_n(const char* text, int n);

// Puts the cursor at (column, row): 0; -1 when outside 0..79 / 0..24 (the
// cursor stays).
int set_trace_cursor(int column, int row);

// The 2000 cells of the screen, row by row, and the cursor's cell index.
const TraceCell* trace_screen();
int trace_cursor();
// One row's characters with trailing blanks cut.
std::string trace_screen_row(int row);
// Grows by one with each change of the screen, so that a viewer can tell
// when to show it again.
unsigned trace_screen_changes();
// Blanks the screen and puts the cursor at the top left.
void clear_trace_screen();

// The time of day in PC clock ticks (1193180 / 65536, about 18.2 a second)
// counted from local midnight.  It is taken from the steady clock after the
// first call, so it never jumps back when the system clock is set; it comes
// back to 0 a day after midnight.
long read_bios_ticks();
constexpr double TICKS_PER_SECOND = 1193180.0 / 65536.0;

// Appends an entry to the debug log, the file named by the DEBUG_FILENAME
// setting (read through platform::setting, so nothing is logged before the
// settings have first loaded); nothing when that is empty.  An entry is the local time in the
// 24-character form "Www Mmm dd hh:mm:ss yyyy" and a line end, then two
// blanks and the message (a line end is added when it brings none).
// Returns 0.
int debug_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The 24-character local time stamp of a debug log entry, for a moment in
// seconds since 1970.
std::string debug_time_stamp(long long seconds);

// Opens a diagnostics file for appending, as a plain file only: its name
// (a program file name) must lie in the working folder or a data folder, or
// below one, in a folder that exists; a symbolic link, a device, a pipe or
// a folder there is not opened.  Null when it may not or cannot be opened.
std::FILE* open_log_file(std::string_view name);
