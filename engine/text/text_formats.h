// The text forms of positions, dates and measured values: angles and right
// ascensions as sexagesimal or decimal text with a chosen precision,
// latitudes and longitudes with hemisphere letters, the short date and time
// forms typed into the time commands, a value with its error, a time span
// in its largest fitting unit, and unique names for new user files.
//
// The formatters share one set of style flags, so that a parsed input can be
// echoed in the style in which it was typed.  Hemisphere letters come from
// HEMISPHERE_LETTERS (north, east, west, south).  Every formatter takes its
// precision as an angle in radians, the smallest step that matters, and
// shows as many decimal steps n as it takes for that step, in the
// formatter's unit, times 10^n to reach 5.
//
// Formatters write at most size - 1 bytes and a NUL into buf.
#pragma once

#include <cstddef>
#include <string>

// Angle style flags (format_angle, parse_angle_text).
constexpr int ANGLE_DECIMAL = 0;        // bits 0-1: decimal degrees
constexpr int ANGLE_MINUTES = 1;        //   degrees and decimal minutes
constexpr int ANGLE_SECONDS = 2;        //   degrees, minutes and seconds (3 too)
constexpr int ANGLE_SIGNED = 4;         // '+' or '-' instead of the north/south letter
constexpr int ANGLE_LEADING_ZEROS = 8;  // leading zeros instead of leading blanks
constexpr int ANGLE_NO_UNITS = 32;      // no unit marks

// Right-ascension style flags (format_ra): bits 6-7 the style (0 decimal
// degrees, 1 hours and decimal minutes, 2 or 3 hours, minutes and seconds).
constexpr int RA_STYLE_SHIFT = 6;
constexpr int RA_LEADING_ZERO = 8;      // keep a leading zero
constexpr int RA_NO_UNITS = 32;         // blank the unit letters
constexpr int RA_DECIMAL_HOURS = 1024;  // decimal hours, whatever the style

// The units a site height may be typed and shown in, metres each.
constexpr double METRES_PER_FOOT = 0.3048;
constexpr double METRES_PER_MILE = 1609.344;
constexpr double METRES_PER_HEIGHT_AU = 149597870000.0;

// 1 only while format_lat_lon formats a longitude: degrees are 3 wide.
extern int THREE_DIGIT_DEGREES;

// The 88 IAU constellation abbreviations, three letters each: index i is
// characters 3i to 3i + 2.  The indices are the constellation codes of the
// catalogues.
constexpr int CONSTELLATION_COUNT = 88;
extern const char CONSTELLATION_ABBREVS[3 * CONSTELLATION_COUNT + 1];

// A signed angle: sign (or north/south letter), number and unit.  0.
int format_angle(char* buf, size_t size, double degrees, int flags, double precision);

// A latitude or longitude.  flags bits 0-1: 0 letters (a longitude gets the
// east or west letter), 1 explicit signs with west longitudes positive,
// 2 explicit signs, 3 north/south letters; bits 2-3: the angle style.  A
// longitude has three-digit degrees.  0.
int format_lat_lon(char* buf, size_t size, double degrees, int flags, double precision, int is_latitude);

// The right ascension of a chart's stored (reversed) RA, given in degrees.
// A value that rounds up to 24 h shows as 0 h.  0.
int format_ra(char* buf, size_t size, double degrees, int flags, double precision);

// Turns unit letters (ASCII lower-case letters) and the marks ' and " into
// blanks; such a character at the end of the text is removed instead.
void blank_unit_marks(char* text);

// Reads an angle as typed: a declination (is_dec != 0) in degrees, with an
// optional sign or north/south letter, as "d m s", "12d30'15\"", "12 30'"
// ...; a right ascension in hours, as "h m s", "12h30m15s" or degrees
// "187.5d".  0 when the text was read whole, 1 when it was not (value then
// holds what was read, when anything was); style (may be null) receives the
// style flags in which the text was written.  A text of 32 bytes or more is
// refused (1, nothing stored).
int parse_angle_text(const char* text, int is_dec, double* value, int* style);

// 0 with value = d + m/60 + s/3600 when the text is exactly three numbers;
// else -1, value untouched.
int parse_dms(const char* text, double* value);

// A latitude or longitude after its hemisphere letter, in degrees (east and
// north positive), from up to three numbers with optional unit marks.
// status: 0 read; 1 no number; 2 out of range (the value is still
// returned); -1 no hemisphere letter (result 0.0).
double parse_lat_lon(const char* text, int* status, int is_latitude);

// A date typed into the time commands, in the time scale of jd (the chart's
// current time): "J2451545.0" a Julian date; "+2h", "-1w" a span (s, m, h,
// d, w, y) from jd; "15.3", "15/3/2001 20:30" day and month (and year, and a
// time of day after a blank; without one the time of day of jd stays);
// "2001-06-15 20:30" (or "2001-06-15T20:30") year, month and day and a time
// of day; "20:15" a time of day on the date of jd.  0.0 when the text has
// none of these forms or a field is out of range (see read_date_text).
double parse_date_text(double jd, const char* text);

// What is wrong with a typed date: NONE, or the form, or the field out of
// its range (month 1-12, day 1 to the month's last, hour 0-23, minute
// 0-59, seconds 0 to below 60, RANGE: the date outside the years the
// calendars hold).
enum class DateTextFault { NONE, FORM, MONTH, DAY, HOUR, MINUTE, SECOND, RANGE };

// parse_date_text with its fault: *result is set only for NONE.  A year
// is read as given ("-500-01-01" is the year -500).
DateTextFault read_date_text(double jd, const char* text, double* result);

// A time of day typed as "h", "h:m" or "h:m:s" (blanks after it
// allowed), each field in its range; the outputs are set only for NONE.
DateTextFault read_time_of_day(const char* text, int* hour, int* minute, double* seconds);

// The language text that names the field of a fault and its range (0 for
// NONE).
int date_text_fault_text(DateTextFault fault);

// True when jd is finite and within the years the calendars hold.
bool chart_date_in_range(double jd);

// The plus-minus sign (UTF-8).
inline constexpr char PLUS_MINUS_SIGN[] = "\xC2\xB1";

// A scaled integer as a decimal number with `decimals` decimals (0 gives a
// trailing ".0").  Returns buf.
char* format_fixed_point(char* buf, size_t size, long value, int decimals);

// For a UT date a day or more past the last day of the UT1 - UTC table:
// true, with the information text that says UT1 - UTC is extrapolated from
// that day.
bool ut1_extrapolated_text(double jd, std::string* out);

// printf into a string of at most 127 characters.
std::string printf_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The value, a blank, the plus-minus sign, a blank and the error, both
// rounded to the error's first significant digit (to the first digit of the
// error's two leading ones when it is above 100).  error must be above 0;
// below 1e-8 it counts as 1e-8.
void format_value_with_error(char* buf, size_t size, double value, double error);

// A signed time span (first character '-' or a blank) in seconds, minutes,
// hours, days or years, with its unit word.
void format_time_span(char* buf, size_t size, double seconds);

// The time of day of a Julian date t as "hh:mm:ss" (at least 9 bytes of
// buf): the seconds of the day rounded half up, a day's end giving 00:00:00.
void format_time_of_day(double t, char* buf, size_t size);

// buf holds a template whose part from its first '.' is the extension; it
// receives up to eight letters and digits of name, padded with '_' to eight,
// and the extension, with a counter of up to three digits at the end of the
// eight when that name is taken.  Returns the counter + 1 of the first name
// that does not exist yet (looked for in the current folder); 0, with buf
// unchanged, when all 1000 names exist or buf is too small for the name.
int make_unique_file_name(const char* name, char* buf, size_t size);

// The index 0..87 of a constellation abbreviation (its first three
// characters, case-insensitive), or -1.
int find_constellation_abbrev(const char* abbr);

double tangent(double x);
double vector_length(const double v[3]);
