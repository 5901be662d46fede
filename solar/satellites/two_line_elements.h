// Two-line element sets: reading them one set at a time from an element
// file, their checksums, and their conversion into the units of the SGP4
// propagator (solar/satellites/sgp4_propagator.h).  Columns are counted from 0.
#pragma once

#include <cstdio>

// The text of the set last read; the caller keeps it between calls (start
// with a zeroed record).  Every field holds a NUL-terminated text.
struct TleText {
  char name[72];   // the name line before line 1: its first 71 characters, cut to 15 after a set is read
  char line1[81];  // element line 1, trimmed (69 characters after a set is read)
  char line2[81];  // element line 2, trimmed (69 characters after a set is read)
  // A magnitude column after the name (columns 31 to 34 of the name line,
  // with its '.' in column 33), read when the name line is taken.
  int has_name_magnitude;
  double name_magnitude;
  // The damaged sets read_tle_set passed over so far, and the line 1 (or
  // lone line) of the first of them.
  long skipped;
  char first_skipped[81];
};

// One element set in the propagator's units.
struct TleElements {
  double mean_anomaly;    // radians
  double ascending_node;  // right ascension of the ascending node, radians
  double arg_perigee;     // radians
  double eccentricity;
  double inclination;  // radians
  double mean_motion;  // radians per minute
  double ndot2;        // first derivative of the mean motion / 2, radians per minute^2
  double nddot6;       // second derivative of the mean motion / 6, radians per minute^3
  double bstar;        // drag term, 1 / Earth radii
  double epoch;        // Julian date, UT
};

inline constexpr int TLE_LINE_LENGTH = 69;
inline constexpr int TLE_NAME_LENGTH = 15;

// 0 when a set was read into text (and converted into out when given); -1 at
// the end of the file.  Reads forward from the file's position; lines that
// are neither a name nor part of a good set are skipped, and a damaged set
// is reported in the debug log and skipped.
int read_tle_set(std::FILE* fp, TleText* text, TleElements* out);

// 1 when the file, from where it stands, holds a set read_tle_set takes
// (both lines with their checksums), else 0.
int holds_tle_set(std::FILE* fp);
// 0 and out filled; -1 (out untouched) when a line fails its checksum, is
// not 69 characters long, has the wrong line number, the two catalogue
// numbers differ, a field is not a number, or a value is one no orbit about
// the Earth has (tle_value_problem).
int parse_tle(const char* line1, const char* line2, TleElements* out);
// For two lines whose fields are numbers: null when every value is one an
// orbit about the Earth can have, else what is wrong, e.g. "an impossible
// mean motion (1.6e+10)": an inclination above 180 degrees, a node,
// perigee or mean anomaly above 360, a mean motion of 0 or above 20
// revolutions a day, an epoch day outside 1..366, a drag term beyond 10 or
// a second derivative of the mean motion beyond 1 revolution a day^3.
// The text stays until the next call.
const char* tle_value_problem(const char* line1, const char* line2);
// 0 when the line starts with "1 " or "2 " and its checksum (column 68) is
// right.
int tle_checksum(const char* line);
// The value of an 8-character exponent field (" 12345-3" is 0.12345e-3).
double parse_tle_exponent(const char* field);
// The epoch of line 1 (columns 18 to 31) as a Julian date.
double tle_epoch(const char* line1);
