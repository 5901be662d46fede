// Mark files: the numbered text form of a chart, and the few lines of the
// start-up mark file that hold settings of the whole program.
#pragma once

struct CHART_INFO;

// Reads the program-wide lines of "startup.mar" (language, data folders,
// video mode, comet checksum) before the first chart is made.  0; -1 when
// "startup.mar" does not open; -2 when "vsop\vsop.bin" is not found.
int read_startup_globals();

// Replaces the chart's satellite-elements file name by a copy of name with
// trailing blanks and control characters cut.  When the copy cannot be
// allocated the name in place stays.
void set_tle_file_name(CHART_INFO* chart, const char* name);
