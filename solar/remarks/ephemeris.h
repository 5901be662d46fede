// The ephemeris of the found object (a table of places and quantities over
// a series of times from the chart's time by its time step, or a track of
// it in the user overlay "tracks.uov"), the horizon position lines of a
// fixed star, and the tracking sentence that the position stream sends to a
// serial device.
#pragma once

#include <cstddef>
#include <cstdint>

struct ChartInfo;

// The columns of a full ephemeris line, in order, each kept by its bit of
// the chart's ephemeris column mask.
enum EphemerisColumnBits : int {
  EPHEM_DATE = 0,            // 23: date and time
  EPHEM_RA_DEC = 1,          // 31: right ascension (15) and declination (16)
  EPHEM_SUN_DISTANCE = 2,    // 7: r (AU); a satellite's height (km)
  EPHEM_DISTANCE = 3,        // 8: delta (AU); the Moon from the Earth and satellites in km
  EPHEM_MAGNITUDE = 4,       // 5
  EPHEM_ELONGATION = 5,      // 6: degrees
  EPHEM_PHASE_ANGLE = 6,     // 6: degrees
  EPHEM_ILLUMINATED = 7,     // 6: per cent
  EPHEM_ALT_AZ = 8,          // 14: altitude and azimuth (degrees)
  EPHEM_SHADOW = 9,          // 2: satellites: ' ' and 'S' (shadow) or 'I'
  EPHEM_SUBPOINT = 10,       // 14: satellites: longitude and latitude below it
  EPHEM_RATE = 11,           // 7: arcseconds an hour; satellites degrees a second
  EPHEM_MOTION_PA = 12,      // 6: position angle of the motion (degrees)
  EPHEM_SUN_ALTITUDE = 13,   // 6: degrees
  EPHEM_CONSTELLATION = 14,  // 4: ' ' and the abbreviation
  EPHEM_COLUMN_COUNT = 15,
  // Line filters.
  EPHEM_ONLY_DARK = 28,         // the Sun at or below minus the twilight limit
  EPHEM_ONLY_ABOVE = 29,        // the object above the horizon
  EPHEM_ONLY_ILLUMINATED = 30,  // a satellite outside the Earth's shadow
};

inline constexpr int EPHEMERIS_COLUMN_WIDTHS[EPHEM_COLUMN_COUNT] = {23, 31, 7, 8, 5, 6, 6, 6, 14, 2, 14, 7, 6, 6, 4};
inline constexpr int EPHEMERIS_LINE_CHARS = 145;
// The first header line is text 708 (the columns up to the magnitude, padded
// or cut to this width) and text 1213; the second 709 and 1214.
inline constexpr int EPHEMERIS_HEADER_SPLIT = 74;

// The longest step count in size; the series has one line more.
inline constexpr int EPHEMERIS_MAX_STEPS = 7999;

// The ephemeris of the found object over |steps| + 1 times from the chart's
// time by its time step (backwards for steps < 0): as_text writes a table
// into "remarks.txt", else the track is appended to "tracks.uov".  0; -2
// when the found object has no ephemeris (nothing written); -1 for a step
// count of 0 or beyond 7999 in size, no memory, or a track that could not
// be written (reported).
int make_ephemeris(ChartInfo* chart, int as_text, int steps);


// Keeps the columns whose bit is set in mask, moved together to the front;
// the line ends after them.  A line shorter than the full line counts as
// padded with blanks.
void select_columns(char* line, uint32_t mask);

// Shortens a 20-or-more-character date text in place: cut at column 20 (the
// hundredths), then while the last unit shown is zero, the seconds, the
// minutes and the hours in turn.
void trim_zero_time(char* text);

// Writes in_path into out_path with every run of columns that is blank in
// all lines after the first shrunk to two blanks: "!", the first line as it
// is, then the other lines, a line holding '^' with a '^' in front.  The
// input is deleted.  0; -1 when the input does not open, -2 when the output
// cannot be written.
int trim_blank_columns(const char* out_path, const char* in_path);

// The room a position line needs with its terminating zero.
inline constexpr size_t POSITION_LINE_SIZE = 80;

// The horizon position line of the found object at the UT date jd: date
// text (23 characters), azimuth from the north and refracted altitude
// ("%9.5lf" degrees each), and "   Ref %7.5lf" (the refraction, degrees)
// unless bit value 0x8000 of the chart's layer flags is set.  0.
int format_position_line(ChartInfo* chart, char* buf, size_t size, double jd);

// Writes n position lines at the chart's time plus i steps (days) into
// "remarks.txt".  0; -1 when the remarks file cannot be written.
int write_position_list(ChartInfo* chart, int n, double step);

// The tracking sentence with its terminator: 25 characters, two of the
// checksum, CR, LF and the zero.
inline constexpr size_t POSITION_SENTENCE_SIZE = 30;
// The first year start the sentence can count from: 1998 January 1.0 UT.
inline constexpr double POSITION_SENTENCE_FIRST_JD = 2450814.5;
// The tracking sentence of the found object at the clock time plus seconds
// into out (POSITION_SENTENCE_SIZE bytes): 'D', the centiseconds since 0 h
// UT of January 1 of the year ("%10.0lf"), the azimuth from the north (3 +
// 4 digits), the altitude's sign and digits (2 + 4), the XOR of those 25
// characters as "%02x", CR and LF.  0; -1 before 1998 (out empty).
int make_position_sentence(ChartInfo* chart, char* out, double seconds);
