// The user-catalogue layer: the objects of every shown user catalogue, their
// remarks, and the record template formatter that they share with the canned
// remark texts.
#pragma once

#include <cstddef>
#include <cstdio>

struct CHART_INFO;

// Draws the shown user catalogues whose definitions match the pattern.  0.
int draw_tdf_catalogues(CHART_INFO* chart, const char* pattern);

// The remarks of the found user-catalogue object: into the remarks file
// (text null) or its description lines appended to text (size bytes).  0.
int show_tdf_remarks(CHART_INFO* chart, char* text, size_t size);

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
