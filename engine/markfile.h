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
// which line it was.
//
// Lines 18 (data folders), 51 (language), 57 (video mode) and 65 (comet
// checksum) hold settings of the whole program: only the start-up globals
// reader takes them, so loading a named mark file never changes them.
#pragma once

#include <cstdint>

struct CHART_INFO;

constexpr int MARK_FILE_VERSION = 702;

// The longest mark-file name, before ".mar" is added.
constexpr int MARK_FILE_NAME_LIMIT = 95;

// The video mode of the start-up mark file; -1 until one is read.
extern int16_t VIDEO_MODE;

// 1 when the USNO-A data in use is edition A2.0, 0 for A1.0.  Set by the
// USNO-A extraction commands; carried by mark-file line 74.
extern int USNO_A2_FLAG;

// Writes the chart to a mark file, atomically: the file is either the old
// one or the whole new one.  A name without '.' gets ".mar"; a name without
// a folder is in the working folder.  description (may be null or empty:
// none) becomes line 999.  0; 1 when the file cannot be written (or the name
// is longer than MARK_FILE_NAME_LIMIT).
int write_mar_file(CHART_INFO* chart, const char* name, const char* description);

// Reads a mark file into the chart: the captions are dropped first, and
// every line found sets its fields.  0; -1 when the file does not open (the
// chart is unchanged then).
int read_mar_file(CHART_INFO* chart, const char* name);

// Reads the program-wide lines of "startup.mar" before the first chart is
// made: the language letter (only the first time, or while LANGUAGE_LETTER
// is 0), the language variant, the data-folder list (copied into the
// data_drive of every chart in the table), the video mode and the comet
// checksum.  The working-folder copy of "startup.mar" is made from the data
// folders when missing.  Also installs the engine's heap report, allocates
// the body-record table and refreshes the hemisphere letters and month
// names of the language.  0; -1 when "startup.mar" does not open; -2 when
// "vsop\vsop.bin" is not found in the data folders.
int read_startup_globals();

// Replaces the chart's satellite-elements file name by a copy of name with
// trailing blanks and control characters cut.  When the copy cannot be
// allocated the name in place stays.
void set_tle_file_name(CHART_INFO* chart, const char* name);
