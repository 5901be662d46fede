// The user-catalogue layer: the objects of every shown user catalogue, their
// remarks, and the record template formatter that they share with the canned
// remark texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "catalogues/user/user_catalogue_definitions.h"

struct ChartInfo;

// The list of user catalogues in the working folder.  Line 1 is the count
// ("%04d"); each further line is "%-55s %-23s %9ld %c %s": the data file, the
// definition file read, the definition's offset in it, '*' when it is shown
// and the title.
constexpr const char* TDF_LIST_FILE = "tdf_list.dat";
constexpr size_t TDF_LIST_DEFINITION_COLUMN = 56;
constexpr size_t TDF_LIST_OFFSET_COLUMN = 80;
constexpr size_t TDF_LIST_TITLE_COLUMN = 92;
// Set at start and whenever a definition file is rewritten: the next redraw
// rebuilds the list first.
extern bool tdf_list_rebuild;

// The display options that the user interface reads and changes.
struct TdfDisplayOptions {
  int32_t display_mode;    // 0 not shown, 1 shown, 2 own limit, 3 limit relative to the chart's
  int32_t labels;          // 1: labels drawn
  int32_t mag_limit;       // tenths
  int32_t smallest_field;  // tenths of a degree
  int32_t largest_field;
  int32_t has_name;       // read only
  int32_t has_magnitude;  // read only
  int32_t symbol_colour;
};

// Rebuilds a catalogue list from the definition files of the working folder
// that match the pattern: every definition with all_flag, else the shown
// ones whose data file opens (a "skyfetch." definition file's always).
// Sorted by definition file (by title with all_flag).  Written through a
// temporary file; 0, -1 when it cannot be written.
int rebuild_tdf_list(const char* list_file, const char* pattern, int all_flag);
// Reads the definition that a list line names: the reader's result, -1 when
// its file does not open.
int read_listed_tdf_definition(const std::string& list_line, TdfDefinition* def);
// The options of a listed catalogue; 0, -1 when the definition cannot be
// read.  A list line without a title gets the definition's.
int get_tdf_display_options(std::string* list_line, TdfDisplayOptions* options);
// Stores the options into the definition file (each language variant of it
// that exists): 0, -1 when the definition cannot be read or no file holds
// the definition.
int set_tdf_display_options(const std::string& list_line, const TdfDisplayOptions& options);
int write_tdf_display_options(const std::string& list_line, const TdfDefinition& def);
// Finds an object by its search field in one listed catalogue: 0 with its
// position (reversed RA, dec; radians, J2000), -1 when it is not there, the
// catalogue has no search field or a file does not open.
int find_in_tdf_catalogue(const std::string& list_line, const char* name, double position[2]);

// Draws the shown definitions of one definition file: the result of the
// last catalogue drawn, 0 when none was, -1 when the file does not open.
int draw_tdf_catalogue(ChartInfo* chart, const char* definition_file);
// Draws one catalogue: 0, -1 when its data file does not open.
int draw_tdf_objects(ChartInfo* chart, TdfDefinition* def);
// The chart's box (low RA, low dec, high RA, high dec; reversed RA, radians)
// at an equinox.  A pole on the chart widens it to every RA and the pole.
void chart_box_at_epoch(ChartInfo* chart, double equinox, double box[4]);
// Places a sorted data file near the first record that can lie in the box:
// a record number (fixed-length and compressed files) or a byte count from
// the data offset (text files).
long seek_sorted_tdf(std::FILE* file, TdfDefinition* def, const double box[4]);

// Draws the shown user catalogues whose definitions match the pattern.  0.
int draw_tdf_catalogues(ChartInfo* chart, const char* pattern);

// The remarks of the found user-catalogue object: into the remarks file
// (text null) or its description lines appended to text (size bytes).  0.
int show_tdf_remarks(ChartInfo* chart, char* text, size_t size);

// Formats the record template that follows the file's position (lines of at
// most 99 characters up to one beginning "end"; "go_to_top" goes back to the
// first line once) for one record.  A template line "~k  c  w t format":
// kind k ('r' remarks, 'c' description, 'b' both, 'n' notes), the 1-based
// start column c and width w of a field of the record from column 2, a test
// character at column 8 and from column 10 a text whose first "%s" receives
// the field.  The line is used when c is 0, when w is 0 and the record has
// the test character at column c, or when the field is not blank.  Without
// a text buffer remarks lines go to the remarks file and notes lines print
// the notes of the field from the notes file named by the text; with one,
// description lines are appended to it (size bytes, cut at a character
// boundary).  "\n" in a template line is a line end; with a position
// (reversed RA, dec) "%R" and "%D", or "%kR" and "%kD" with k decimals of a
// degree, are its RA and dec; without one they are left out.  The record's
// '^' are always left out, and the template's too unless own_template is set
// (a template of the program's own data).  0.
int format_record_template(char* text, size_t size, const char* record, std::FILE* file, const double* position,
                           int own_template);
