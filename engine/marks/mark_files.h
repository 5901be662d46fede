// Mark files: the numbered text form of a chart, and the few lines of the
// start-up mark file that hold settings of the whole program.
//
// A mark file has one line per group of values: the line number
// left-justified in two characters (three for 998 and 999), a blank and an
// eight-character tag, so that the values start in column 12.  Lines end
// with CR LF.  Line 998 carries the version of the writer (MARK_FILE_VERSION);
// a file without it is version 0, and older versions are read with the
// conversions their writers need.  Lines with other numbers are skipped, so
// lines may be added or left out.  A file with a line whose values cannot
// all be read is not taken at all (see read_mar_file).  The eclipse lines (72 and 82) are read once all the
// others are in: the rows only when the file leaves the chart an Earth map,
// the selected objects only when the chart then has eclipse elements.
//
// Lines 18 (data folders), 51 (language), 57 (video mode) and 65 (comet
// checksum) hold settings of the whole program: only the start-up globals
// reader takes them (engine/marks/startup_globals.h), so loading a named mark file never changes them.
#pragma once

#include <array>
#include <string>

#include <cstdint>
#include <cstdio>

#include "engine/services/moving_bodies.h"
#include "engine/services/telescope_services.h"

struct ChartInfo;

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
int write_mar_file(ChartInfo* chart, const char* name, const char* description);

// Why the last write_mar_file failed (empty after one that succeeded).
const std::string& mark_file_write_error();

// The text write_mar_file writes for the chart.
std::string mark_file_text(ChartInfo* chart, const char* description);

// Results of read_mar_file and check_mar_file.
constexpr int MARK_FILE_NOT_OPENED = -1;
constexpr int MARK_FILE_DAMAGED = -2;

// No mark file comes near this size (the program writes a few kilobytes);
// a larger file is not read.
constexpr long long MARK_FILE_SIZE_LIMIT = 1 << 20;

// Where two charts differ in the values a mark file holds, to the
// precision the file writes them with: "line n value i: a and b" for the
// first such value, or "" when there is none.  The program-wide lines are
// left out.  A chart written and read back into a chart of the same start
// must give "".
std::string mark_file_difference(const ChartInfo& a, const ChartInfo& b);

// Reads a mark file into the chart: the captions are dropped first, and
// every line found sets its fields.  Only a file that reads whole is taken:
// a plain file of at most MARK_FILE_SIZE_LIMIT bytes that ends with a line
// end, holds at least one line this version knows, and whose every non-blank line
// is a numbered line whose values can all be read (lines with numbers this
// version does not know are passed over).  0; MARK_FILE_NOT_OPENED when the
// file does not open; MARK_FILE_DAMAGED when it does not read whole
// (mark_file_read_error says why).  On either failure the chart is
// unchanged.
int read_mar_file(ChartInfo* chart, const char* name);

// The program-wide values that reading a chart's lines can change (they
// are globals, not fields of the chart), as they stand when this is made;
// restore() puts them back.  A file that does not read whole leaves them
// as they were.
struct ProgramWideValues {
  ScopeGlobals scope;
  int usno_a2;
  std::array<uint8_t, BODY_COUNT> planet_maps;
  int16_t video_mode;
  uint32_t comet_checksum;
  int text_variant;
  ProgramWideValues();
  void restore() const;
  bool operator==(const ProgramWideValues&) const = default;
};

// Whether a mark file reads whole, without reading it into any chart: 0,
// MARK_FILE_NOT_OPENED or MARK_FILE_DAMAGED, as read_mar_file.  Its lines of
// the whole program are checked too.  The file is the name in the working
// folder (or with its path), never the data folders' start-up file.
int check_mar_file(const char* name);

// What was wrong with a file that does not read whole.
struct MarkFileDamage {
  enum Kind : uint8_t { NONE, NOT_READ, FOLDER, NOT_PLAIN, TOO_LARGE, EMPTY, CUT_SHORT, NOT_A_LINE, BAD_LINE, NO_KNOWN_LINE };
  Kind kind = NONE;
  long long where = 0;  // TOO_LARGE: the size; NOT_A_LINE, BAD_LINE: the line's index from 1
  int number = 0;       // BAD_LINE: the line's number
  int range_text = 0;   // BAD_LINE: the language text of the field out of its range (0: none)
};
// The damage the last read_mar_file or check_mar_file found (NONE after one
// that read).
MarkFileDamage mark_file_damage();
// A damage as a sentence of the language texts ("it is empty"); empty for
// NONE.
std::string describe_mark_file_damage(const MarkFileDamage& damage);
// describe_mark_file_damage of mark_file_damage().
std::string mark_file_read_error();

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
void set_tle_file_name(ChartInfo* chart, const char* name);
