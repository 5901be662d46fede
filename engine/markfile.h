// Mark files: the numbered text form of a chart, and the few lines of the
// start-up mark file that hold settings of the whole program.
//
// A mark file has one line per group of values: the line number
// left-justified in two characters (three for 998 and 999), a blank and an
// eight-character tag, so that the values start in column 12.  Lines end
// with CR LF.  Line 998 carries the version of the writer (MARK_FILE_VERSION);
// a file without it is version 0, and older versions are read with the
// conversions their writers need.  Lines with other numbers are skipped, so
// lines may be added or left out.  A line whose values cannot all be read
// is skipped whole (the fields keep what they held) and the debug log says
// which line it was.  The eclipse lines (72 and 82) are read once all the
// others are in: the rows only when the file leaves the chart an Earth map,
// the selected objects only when the chart then has eclipse elements.
//
// Lines 18 (data folders), 51 (language), 57 (video mode) and 65 (comet
// checksum) hold settings of the whole program: only the start-up globals
// reader takes them (engine/startup.h), so loading a named mark file never changes them.
#pragma once

#include <string>

#include <cstdint>
#include <cstdio>

struct CHART_INFO;

constexpr int MARK_FILE_VERSION = 702;

// The longest mark-file name, before ".mar" is added.
constexpr int MARK_FILE_NAME_LIMIT = 95;

// 1 when the USNO-A data in use is edition A2.0, 0 for A1.0.  Set by the
// USNO-A extraction commands; carried by mark-file line 74.
extern int USNO_A2_FLAG;

// Writes the chart to a mark file, atomically: the file is either the old
// one or the whole new one.  A name without '.' gets ".mar"; a name without
// a folder is in the working folder.  description (may be null or empty:
// none) becomes line 999.  0; 1 when the file cannot be written (or the name
// is longer than MARK_FILE_NAME_LIMIT).
int write_mar_file(CHART_INFO* chart, const char* name, const char* description);

// Why the last write_mar_file failed (empty after one that succeeded).
const std::string& mark_file_write_error();

// The text write_mar_file writes for the chart.
std::string mark_file_text(CHART_INFO* chart, const char* description);

// Where two charts differ in the values a mark file holds, to the
// precision the file writes them with: "line n value i: a and b" for the
// first such value, or "" when there is none.  The program-wide lines are
// left out.  A chart written and read back into a chart of the same start
// must give "".
std::string mark_file_difference(const CHART_INFO& a, const CHART_INFO& b);

// Reads a mark file into the chart: the captions are dropped first, and
// every line found sets its fields.  0; -1 when the file does not open (the
// chart is unchanged then).
int read_mar_file(CHART_INFO* chart, const char* name);

// The language letter of an open mark file: the character in column 12 of
// its first line 51, or 'e' when it has none (or a blank there).  Reads on
// from where the file stands.
int mark_file_language_letter(std::FILE* file);

// Reads the program-wide lines (18, 51, 57, 65) of an open mark file into
// their globals, from where the file stands to its end; a line that cannot
// be read is reported to the debug log under the file's name.
void read_program_wide_lines(std::FILE* file, const char* name);

// Replaces the chart's satellite-elements file name by a copy of name with
// trailing blanks and control characters cut.  When the copy cannot be
// allocated the name in place stays.
void set_tle_file_name(CHART_INFO* chart, const char* name);
