// ephix: the program's library of astronomical routines.
//
// The engine's callers know each routine by an ordinal number; the table
// below maps ordinals to the functions of this header.  Angles are radians
// unless said otherwise, JD is a Julian date, T is Julian centuries from
// J2000.0 (JD 2451545.0), epochs are Julian years (2000.0 = JD 2451545.0 TT).
// ERFA computes precession, nutation, obliquity, sidereal time and the
// galactic frame; calendars, date text, delta T and refraction are ours.
//
// Ordinal  Function
//    1     arc_cosine
//    2     arc_sine
//    3     vsop87_full
//    6     galilean_satellites
//    7     satellite_by_index
//    8     body_orientation
//    9     pluto_position
//   10     saturn_satellite
//   11     vsop87_truncated
//   12     orbit_position            (ephix/orbits.h)
//   14     elp82_moon
//   15     sky_brightness_extinction
//   16     sky_brightness_result
//   18     sky_brightness_airmass
//   19     day_number_to_date        (calendars 0 and 1; 2..6 further calendars)
//   20     variable_star_number
//   21     multiply_matrix_transpose_vector
//   22     complete_orbit            (ephix/orbits.h)
//   23     date_to_day_number
//   24     satellite_by_id
//   25     normalise_comet_designation (ephix/orbits.h)
//   26     horizon_to_equatorial
//   27     format_date_time
//   30     chinese_leap_month
//   28     equatorial_to_horizon
//   29     galactic_to_equatorial
//   31     write_now_comets          (ephix/orbits.h)
//   32     ps1996_evaluate
//   33     greenwich_mean_sidereal_time
//   34     transpose_matrix
//   35     galactic_matrix
//   36     ps1996_open
//   37     moon_arguments
//   38     moon_latitude
//   39     moon_longitude
//   41     mean_obliquity
//   42     nutation
//   43     unit_vector
//   44     precess_ra_dec
//   45     rotate_ra_dec
//   46     multiply_matrix_vector
//   48     equatorial_to_galactic
//   50     set_user_delta_t
//   51     standard_refraction
//   52     refraction
//   53     rotate_vector_about_x
//   56     unpack_asteroid_record    (ephix/orbits.h)
//   57     precession_matrix
//   58     sky_brightness_setup
//   59     load_chinese_calendar
//   60     identity_matrix
//   61     set_month_name
//   62     rotate_matrix_rows
//   63     delta_t
//   64     ps1996_free
//
// ---------------------------------------------------------------- decisions
//
// Right ascension.  The chart keeps the reversed RA (2 pi - alpha).  44, 28
// (input and its of-date output) and 26 (output) take and give that reversed
// value; 29, 45 and 48 work on the true RA, and their callers negate.  RA
// results are wrapped into 0..2 pi.
//
// Matrices are double[3][3], m[i] being row i.  A frame matrix holds in its
// rows the axes of the target frame written in the source frame, so that
//   46  multiply_matrix_vector            out = m v   carries source -> target,
//   21  multiply_matrix_transpose_vector  out = mT v  carries target -> source,
//   45  rotate_ra_dec                     flag 0 as 46, flag 1 (inverse) as 21.
// 57 precession_matrix(from, to) carries epoch `from` to epoch `to` through
// 46, and back through 21: the solar-system code builds it with (date,
// 2000.0) and uses 21 for J2000 -> date and 46 for date -> J2000; the grid
// code builds it with (epoch, 2000.0) and installs it as a projection frame
// matrix (frame -> J2000 through 45 flag 0).  35 is the J2000 -> galactic
// matrix (galactic axes as rows).  Matrix rows are numbered 0..2.
//
// Rotation senses.  53 rotate_vector_about_x(v, a) turns the vector by +a
// about the x axis: y' = y cos a - z sin a, z' = y sin a + z cos a; with
// +obliquity it carries ecliptic to equatorial coordinates, with -obliquity
// back.  62 rotate_matrix_rows(m, i, j, a) treats rows i and j the same way:
// row_i' = row_i cos a - row_j sin a, row_j' = row_i sin a + row_j cos a;
// rows 1 and 2 turned by -obliquity change a J2000 -> equator-of-date matrix
// into a J2000 -> ecliptic-of-date matrix.
//
// Galactic frame (29, 35, 48): the IAU 1958 system as realised for the
// Hipparcos catalogue, with J2000 taken as the ICRS.  29 takes (b, l) and
// gives the true (ra, dec); 48 takes the true (ra, dec) and gives (b, l):
// latitude first in both, as their callers hand them over.
//
// Horizon (28, 26).  28 is geometric (no refraction: callers add it): the
// J2000 position is precessed to the mean equator and equinox of the date
// (IAU 1976) and referred to the IAU 1982 mean sidereal time at the site
// (longitude east positive).  Azimuth counts from the south through the west,
// in -pi..pi.  28 also gives the place of date (reversed RA, dec) and returns
// the meridian angle: the angle the sky still turns before the object
// crosses the meridian (minus the local hour angle), in -pi..pi; it is 0 at
// transit and shrinks as time goes on.  26 takes the azimuth counted from
// the north (the callers pass 28's azimuth + pi) and the altitude, and gives
// the J2000 (reversed RA, dec), so that 26 undoes 28.
//
// Body orientation (8).  The matrix holds in its rows the body-fixed axes
// written in J2000 equatorial coordinates: x towards the prime meridian, y
// towards the meridian 90 degrees west of it, z along the north pole, so
// that for m v (46) of a direction atan2(y, x) is its planetographic west
// longitude.  The frame is left-handed; callers that need a rotation change
// the sign of the y axis.  The Earth's prime meridian stands at the
// Greenwich mean sidereal time (33) on the mean equator of date (57, UT for
// both), as in 28.  Every other body with a model follows the IAU rotation
// models (WGCCRE 2009 report: pole right ascension and declination in the
// ICRF, prime-meridian angle W), evaluated at the TD of the UT date (63
// inside): the Sun, the planets, Pluto, the Moon and the satellites with a
// model (body numbers 11-20, 22-31, 40, 47-64, 66-71; not Hyperion, which
// tumbles, nor the irregular outer satellites).  The kind picks the
// rotation system of Jupiter and Saturn: 1 System I, 2 System II, 0 and 3
// System III.  Saturn's System II (the classical 10 h 38 m 25.4 s of its
// temperate belts) has no zero point in the models: it is taken to
// coincide with System III at J2000.0.  Other bodies have one system and
// ignore the kind.
//
// Satellites (6, 10, 7, 24).  6 is J. Meeus' higher-accuracy method
// (Astronomical Algorithms, chapter 44, after Lieske's E5), 10 his
// chapter 46 (Dourneau's theories); both give the ecliptic and equinox of
// date.  6 counts in Jupiter radii of 0.0004773506334013981 AU (71,410.6
// km: the factor its caller turns them into AU with), converted from the
// theory's own 71,398 km.  7 and 24 are precessing Keplerian mean orbits
// about each planet's Laplace plane; their elements, sources and accuracy
// stand in ephix/satellite_mean_orbits.cpp and data/README.
//
// Sidereal time and Earth orientation: 33 is the IAU 1982 Greenwich mean
// sidereal time of a UT JD, in 0..2 pi; 41 the IAU 1980 mean obliquity
// (84381.448" at J2000); 42 the IAU 1980 nutation, in arcseconds.  The T
// of 41 and 42 and the epochs of 44 and 57 are dynamical time; UT in their
// place changes nothing of note.  28 and 26 take the UT JD for both.
//
// Delta T (63): from 1620 to the last year of its table (2026) the observed
// values (the Astronomical Almanac's every second year to 1972, the US
// Naval Observatory's and IERS's yearly values after it), joined by cubic
// Hermite curves.  After the table a cubic carries the last value and the
// trend of its last three years into the polynomials, meeting them in value
// and slope in 2100.  Elsewhere the polynomials of Espenak and Meeus (NASA,
// 2006) for the years -500 to 2150, and outside them their long-term
// parabola -20 + 32 u^2 s, u = (year - 1820) / 100; before 1620 they are
// shifted to meet the table's first value, the shift fading out over the
// century before it.  (Their 2005-2050 branch, a forecast of 2006, ran
// some 6 s ahead of the observed values by 2026.)  The year of a JD is
// 2000 + (JD - 2451545) / 365.25.  50 takes the text after "DELTA_T=": a
// constant in seconds (a decimal number, blanks around it allowed, ended by
// the end of the text or of its line); while it is set 63 returns that
// constant for every date.  Null or an empty text
// removes the override; any other text removes it too and 50 returns -1.
//
// Calendars (19, 23): calendar 0 is the proleptic Gregorian calendar,
// calendar 1 the proleptic Julian calendar; neither switches at 1582 by
// itself (callers choose the Julian calendar before 1583 where they want
// it).  Years are astronomical (year 0 = 1 BC).  A day number is the JD of
// the date's noon.  23 accepts days and months outside their ranges and
// counts on (day 0 is the last day of the month before; month 13 is January
// of the next year); years are held to +-1e9.  23's flag: bit value 1 set =
// Julian calendar.
//
// Date text (27).  Full form, 23 characters, columns counted in characters:
//   "%2d %3s%5ld %02d:%02d:%05.2f" of day, month name, year, hours,
//   minutes, seconds, e.g. "15 Oct 1582 09:05:07.25" or " 1 Mar  -44 ..."
//   columns 0-1 day (blank-padded), 3-5 month (first three characters of the
//   name given to 61, English by default), 6-10 year ("%5ld": the blank at
//   column 6 separates years -999..9999), 11 blank, 12-13 hours, 15-16
//   minutes, 18-19 seconds, 20-22 hundredths.  The text is rounded to 0.01 s
//   (carrying into the next day); every shorter form is a cut of it, so
//   shorter forms truncate, and callers add half of the last unit shown.
// Flag bits:
//   1      Julian calendar (else Gregorian)
//   2      stop after the seconds:  "15 Oct 1582 09:05:07"  (20 characters)
//   0x100  stop after the minutes:  "15 Oct 1582 09:05"     (17); wins over 2
//   0x20   date only:               "15 Oct 1582"           (11)
//   0x40   time only:               "09:05:07.25" (11), with 2 "09:05:07"
//                                   (0x42), with 0x100 "09:05" (0x140);
//                                   0x20 wins over 0x40
//   4      fixed width: the full 23-character form whatever else is set
// Other bits are ignored.  A JD that is not finite or beyond +-1e12 days
// gives an empty text.
//
// 1 and 2 clamp their argument to -1..1.
//
// Refraction (51, 52): Saemundsson's formula (Meeus, Astronomical Algorithms,
// 16.4, with its zenith correction) for a geometric altitude, giving the
// amount to add; 51 is for 1010 mbar and 10 C, 52 scales it by
// (pressure / 1010) (283 / temperature in kelvin).  Humidity changes optical
// refraction by far less than the formula's own error and is not used.
// Below -1.9 degrees (the formula's turning point) the value at -1.9 degrees
// is given.
//
// Planets (3, 11) and Pluto (9).  3 and 11 give VSOP87D: heliocentric
// longitude, latitude (radians, longitude in 0..2 pi) and radius (AU) of
// planets 1..8 (Mercury .. Neptune; 3 is the Earth itself, not the
// Earth-Moon barycentre) in the dynamical ecliptic and equinox of date, for
// T in Julian centuries of TD.  Callers add the FK5 correction themselves.
// 3 reads the whole series from a file (and keeps it while the file's name,
// size and change time stay the same), "big_vsop.bin" in the current folder
// when the name is null (the engine's callers pass 0 there, and their two
// trailing zeros have no counterpart here).  11 sums the truncated series of
// the theory buffer, one coordinate a call, leaving out the terms below the
// caller's threshold.  9 gives Pluto's heliocentric L, B, R in the ecliptic
// and equinox of J2000 from Meeus' series in the same buffer.  The files'
// layouts, the accuracy of the truncation and the threshold units stand in
// ephix/vsop_files.h.  The buffer is the VSOP_BUFFER_SIZE bytes of
// "vsop\vsop.bin"; a buffer that is not such a file gives 0 from 11 and -1
// from 9, with zeros.
//
// PS-1996 (36, 32, 64): "vsop\ps_1996.dat" holds Chebyshev pieces of
// Pluto's heliocentric position, mean equator and equinox of J2000, for TD
// 1700.0 to 2302, fitted within 6e-6 AU to the Pluto of astronomy-engine
// 2.1.19 (layout in ephix/ps1996.cpp).  The planets 1..8 are not in the
// file (that source computes them from a shortened VSOP87): 36 gives null
// for them, as for a date outside the pieces, and the callers use VSOP87.
//
// Moon (14, 37-39).  14 sums the ELP/MPP02 series (Chapront and Francou,
// 2003, constants fitted to DE405) of "vsop\elp82.dat", truncated to 0.08"
// and 0.11 km of the whole series over 1800-2200 (layout in
// ephix/moon.cpp); the file is read once and kept while its name, size and
// change time stay the same.  37 to 39 are the short theory of Meeus,
// Astronomical Algorithms, chapter 47 (about 10" in longitude, 4" in
// latitude): 37 computes the fundamental arguments and sums the periodic
// terms, 38 and 39 return the results; geometric coordinates of the mean
// equinox of date, without nutation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ephix {

// ---------------------------------------------------------------- vectors and matrices

double arc_cosine(double x);  // 1
double arc_sine(double x);    // 2

// 43: (cos lat cos lon, cos lat sin lon, sin lat).
void unit_vector(double lon, double lat, double v[3]);
// 46: out = m v.  out may be v.
void multiply_matrix_vector(const double m[3][3], const double v[3], double out[3]);
// 21: out = transpose(m) v.  out may be v.
void multiply_matrix_transpose_vector(const double m[3][3], const double v[3], double out[3]);
// 34: transposes in place; 0.
int transpose_matrix(double m[3][3]);
// 60
void identity_matrix(double m[3][3]);
// 62: rows i and j (0..2) turned by angle (sense above).
void rotate_matrix_rows(double m[3][3], int i, int j, double angle);
// 53: v turned by angle about the x axis, in place (sense above).
void rotate_vector_about_x(double v[3], double angle);

// ---------------------------------------------------------------- planets

// 3: out = L, B, R of planet body (1..8) from the whole series in `file`
// (null: "big_vsop.bin").  0; -1 when the file does not open, -2 when it is
// damaged (or T is not finite), -3 for another body; out is zero on failure.
int vsop87_full(const char* file, int body, double out[3], double T);
// 11: coordinate 0 (L), 1 (B) or 2 (R) of planet body (1..8) from the
// truncated series in the theory buffer, terms below threshold (units of
// 1e-11 rad or AU) left out.
double vsop87_truncated(const uint8_t* buffer, int body, int coordinate, double T, double threshold);
// 9: out = Pluto's L, B (radians), R (AU), ecliptic and equinox of J2000,
// terms whose coefficients are both below threshold (1e-6 degree, 1e-7 AU)
// left out.  0, or -1 for a buffer without the series.
int pluto_position(const uint8_t* buffer, double out[3], double T, int threshold);

// ---------------------------------------------------------------- PS-1996 series

// One opened PS-1996 series of a body for a span of dates.
struct Ps1996Series;

// 36: opens the series of body (1..9) that covers the TD date jd from
// `file` (null: "vsop\ps_1996.dat" under the current folder).  The series,
// or null when the file, the body or the date is not covered.
Ps1996Series* ps1996_open(const char* file, double jd, int body);
// Whether the last ps1996_open of the file found it there as a plain file
// (whatever it held), without looking at the file again: a caller that
// makes the file available when it is missing need not look for it after
// each open that gave null for a body the file does not hold.
bool ps1996_file_found(const char* file);
// False when the file, as its last ps1996_open read it, holds no series of
// the body (the planets 1..8: the shipped file holds Pluto alone), without
// looking at the file again; true when it does or has not been read.  A
// caller asking for every planet of every date need not open it for each:
// the next open of a body it holds (Pluto's) sees a changed file.
bool ps1996_may_hold(const char* file, int body);
// 32: out = the body's heliocentric rectangular position (AU), equatorial
// J2000, at the TD date jd.  0, or nonzero when jd lies outside the piece
// of the series that 36 opened (the 2000 days about its date).
int ps1996_evaluate(double jd, const Ps1996Series* series, double out[3], int flags);
// 64: frees a series from 36 (null is allowed).
void ps1996_free(Ps1996Series* series);

// ---------------------------------------------------------------- Moon

// 14: out = the geocentric Moon (km), rectangular, ecliptic and equinox of
// J2000, from the ELP series in `file` (null: "vsop\elp82.dat" under the
// current folder), for T in Julian centuries of TD.  0, or nonzero when the
// series cannot be read (out is zero then).
int elp82_moon(const char* file, double T, int unused1, int unused2, double out[3]);

// The short Moon theory for one T: its fundamental arguments (radians:
// L', D, M, M', F, A1, A2, A3) and the results they give.
struct MoonArguments {
  double T;
  double values[8];
  double latitude;     // degrees
  double longitude;    // degrees, 0..360
  double distance_km;  // of the centres
};
// 37: the fundamental arguments for T in Julian centuries of TD, and from
// them the Moon's place, which 38 and 39 then return.
void moon_arguments(double T, MoonArguments* arguments);
// 38: the Moon's geocentric ecliptic latitude of date in degrees.
double moon_latitude(const MoonArguments* arguments);
// 39: the Moon's geocentric ecliptic longitude of date in degrees; the
// distance of the centres in km goes to *distance_km when it is not null.
double moon_longitude(const MoonArguments* arguments, double* distance_km);

// ---------------------------------------------------------------- satellites

// 6: out[k] = satellite k + 1 (Io, Europa, Ganymede, Callisto) of the
// satellites whose bit k is set in mask (the others zero), relative to
// Jupiter's centre, in Jupiter radii of 0.0004773506334013981 AU, ecliptic
// and equinox of date, at the TD date jd.  0, or nonzero for a date that is
// not finite.
int galilean_satellites(double jd, double out[4][3], int mask, int flags);
// 10: out = Saturn satellite index 0..7 (Mimas .. Iapetus) relative to
// Saturn's centre, AU, ecliptic and equinox of date, at the TD date jd.  0,
// or nonzero for an unknown index.
int saturn_satellite(double jd, double out[3], int index, int flags);
// 7: out = satellite index 0..8 (Ariel, Umbriel, Titania, Oberon, Miranda,
// Phobos, Deimos, Triton, Charon) relative to its planet's centre, AU,
// equatorial J2000, at the TD date jd.  0, or nonzero for an unknown index.
int satellite_by_index(int index, double jd, double out[3]);
// 24: out = the satellite of the standard id (planet x 100 + number)
// relative to its planet's centre, km, equatorial J2000, at the TD date jd.
// 0, or nonzero for an id the library has no orbit of (out is zero then).
int satellite_by_id(double jd, int id, double out[3]);

// ---------------------------------------------------------------- bodies

// 8: m := the orientation of body (a body number 0..95; 3 = the Earth) at
// the UT date jd in the rotation system kind (0 = the body's own; 1-3 the
// Systems I-III of Jupiter and Saturn).  0, or -1 when the body has no
// rotation model or jd is not finite (m is then unchanged).
int body_orientation(int body, int kind, double jd, double m[3][3]);

// ---------------------------------------------------------------- time

// 63: TD - UT in seconds for a JD (the user's value while one is set).
double delta_t(double jd);
// Delta T for a decimal year without the user's value: the observed values
// where the table holds them, the forecast after it, the polynomials before.
double delta_t_of_year(double year);
// The Espenak-Meeus polynomials alone for a decimal year.
double delta_t_model(double year);
// 50: 0 when the text was taken (or the override removed), -1 when it is
// not a number or lies outside +-USER_DELTA_T_LIMIT seconds (the override
// is removed then as well).
int set_user_delta_t(const char* text);
// The largest delta T (seconds) a user may set: more than the formulas
// give for ten thousand years either side of now, and small enough that
// the chart's time in either scale stays that day's time.
constexpr double USER_DELTA_T_LIMIT = 1e6;
// A count that grows whenever the user's delta T is set or removed, so that
// a cache of quantities that depend on delta T knows when to drop them.
unsigned delta_t_changes();
// 33: Greenwich mean sidereal time of a UT JD, radians in 0..2 pi.
double greenwich_mean_sidereal_time(double jd);

// UT1 - UTC.  The chart's dates are UTC; the Earth's rotation for the
// observer's place (earth_axes) takes UT1 = UTC + (UT1 - UTC), from a table
// of daily values ("vsop\ut1_utc.dat", written by tools/ut1-table), text:
//   a line "ZORVA UT1-UTC 1", any number of lines starting with '#', the
//   MJD of the first day and the number of days, then UT1 - UTC at 0 h UTC
//   of each day in units of 0.0001 s (whole numbers within +-9999),
//   separated by blanks and line ends (CR LF or LF), nothing after them.
// From one day to the next a value changes by at most 0.01 s besides a
// leap second (a step of one second, at the end of the day: within a day
// the value runs on from the day's own); up to 1 January 1972 besides a
// step of UTC of a tenth of a second.  Between days the value is
// interpolated; before the table it is 0, after it the last day's.
inline constexpr size_t UT1_TABLE_MAX_BYTES = 4u << 20;
inline constexpr long UT1_TABLE_MAX_DAYS = 100000;
inline constexpr long UT1_TABLE_FIRST_MJD = 36000;  // 1957
inline constexpr long UT1_TABLE_LAST_MJD = 100000;  // 2132
// Reads the table from the size bytes of text: 0, or -1 when it is not a
// table of that layout (then there is none: UT1 - UTC is 0).
int load_ut1_table(const char* text, size_t size);
// The IERS Earth-orientation series in their own text forms, read into the
// same table: EOP_FINALS the fixed columns of finals2000A (UT1 - UTC of the
// measured and predicted days), EOP_C04 the EOP C04 series (its 14 and 20
// layouts).  The days must follow one another and keep the table's bounds.
// 0, or -1 when the text is not such a series (then there is no table).
enum EopForm { EOP_FINALS, EOP_C04 };
inline constexpr size_t EOP_TABLE_MAX_BYTES = 32u << 20;
int load_eop_table(const char* text, size_t size, EopForm form);
// The MJD of the table's last day; -1 without a table.  Later dates take
// that day's value.
long ut1_table_last_mjd();
// No table: UT1 - UTC is 0.
void clear_ut1_table();
// The number of days of the table loaded; 0 for none.
size_t ut1_table_days();
// UT1 - UTC in seconds at the UTC Julian date jd.
double ut1_minus_utc(double jd);
// 41: mean obliquity of the ecliptic for T, radians.
double mean_obliquity(double T);
// 42: nutation in longitude for T in arcseconds; the nutation in obliquity
// (arcseconds) goes to *obliquity when it is not null.
double nutation(double T, double* obliquity);

// ---------------------------------------------------------------- calendars and date text

constexpr int CALENDAR_GREGORIAN = 0;
constexpr int CALENDAR_JULIAN = 1;

// 19: the date of day number n in calendar 0 (Gregorian) or 1 (Julian);
// 2..6 go to the further calendars.  0, or -1 for an unknown calendar or
// one that cannot give this date (day, month and year are 0 then).
int day_number_to_date(long n, int calendar, int* day, int* month, long* year);
// 23: the day number (the JD of noon) of a date; Julian calendar when bit
// value 1 of flags is set.
long date_to_day_number(int day, int month, long year, int flags);
// Splits a Julian date into its day number (as day_number_to_date takes it)
// and the time since that day's 0 h in ticks_per_day parts, rounded to the
// nearest: a time that rounds to a whole day is 0 of the next day.  False,
// with nothing written, for a date that is not finite or lies beyond 1e12
// days.
bool split_julian_date(double jd, long ticks_per_day, long* day_number, long* ticks);
// Calendars 2 to 6 of ordinal 19 (the further and the Chinese calendars).
int day_number_to_further_calendar(long n, int calendar, int* day, int* month, long* year);
// The day of the week of day number n: 0 Sunday, 1 Monday .. 6 Saturday.
int day_number_weekday(long n);

// The further calendars of ordinal 19.
//   2 Hebrew, the arithmetic calendar: months from Nisan (1) to Adar (12)
//     and Adar II (13); Adar I of a leap year is month 14.  Years Anno Mundi.
//   3 Islamic, the tabular calendar of the civil epoch (1 Muharram AH 1 =
//     16 July 622, Julian): 11 leap years in 30 (2, 5, 7, 10, 13, 16, 18,
//     21, 24, 26, 29).
//   4 French Republican: each year begins on the day of the autumnal
//     equinox at the meridian of Paris; months 1-12 of 30 days, month 13 the
//     five or six complementary days.  Year 1 began on 22 September 1792.
//   5 Persian (solar Hijri) by the 33-year rule: year y is a leap year when
//     (25 y + 11) mod 33 < 8; months 1-6 of 31 days, 7-11 of 30, 12 of 29
//     or 30.  Days before 1 Farvardin AP 1 give -1.
//   6 Chinese, from the table that 59 loaded (-1 without it or outside
//     it): the day of the month, the month's place in its year (1-12, or
//     1-13 in a year with a leap month: 30 gives the leap month's place, and
//     the months from it on carry the number of the month before them), and
//     the running year, 60 (c - 1) + k for year k of cycle c (the year that
//     began in February 1984 is year 1 of cycle 78).
// Days beyond 100000 years from now give -1 in all of them.
constexpr int CALENDAR_HEBREW = 2;
constexpr int CALENDAR_ISLAMIC = 3;
constexpr int CALENDAR_FRENCH_REPUBLICAN = 4;
constexpr int CALENDAR_PERSIAN = 5;
constexpr int CALENDAR_CHINESE = 6;
constexpr int HEBREW_ADAR_I = 14;
constexpr int FRENCH_COMPLEMENTARY_DAYS = 13;

// The Chinese calendar table ("text\chi_cal.dat"), a text of lines:
//   ZORVA CHINESE CALENDAR 1
//   <running year> <day number of the first day of month 1> <leap place> <lengths>
// one line per Chinese year in order, the running year counting on by one
// and each year starting where the one before ends; leap place 0 for a year
// of 12 months, else the place 2..13 of the leap month among the year's 13;
// lengths one character a month, '0' for 29 days and '1' for 30.  Line ends
// LF or CR LF.  chinese_table_text writes such a table.
//
// 59: reads the table (a NUL-ended text) and keeps it in place of the one
// before.  0; -1 when the text is not such a table (no table is kept then).
int load_chinese_calendar(const char* text);
// 30: the leap place of the Chinese year of the day that 19 last converted
// in calendar 6 (0: none, or no day converted since the table loaded).
int chinese_leap_month();
// Calendar 6 of ordinal 19 (day_number_to_further_calendar).
int day_number_to_chinese(long n, int* day, int* month, long* year);
// The number that the month at place `place` of a Chinese year carries,
// leap_place being the year's leap place (0: none): the leap month and the
// months after it carry the number of the month before them.  *leap (may
// be null) tells whether place is the leap month.
int chinese_month_number(int place, int leap_place, bool* leap);
// The heavenly stem (0..9) and the earthly branch (0..11) of the Chinese
// running year: year 1 of every cycle is stem 0, branch 0.
void chinese_year_stem_branch(long running_year, int* stem, int* branch);
// The range of day numbers the loaded table covers: first, and one past the
// last; 0 and 0 without a table.
void chinese_table_span(long* first, long* end);

// One Chinese year as the table holds it.
struct ChineseYear {
  long running_year;
  long first_day;  // day number of the first day of month 1
  int leap_place;  // 0, or 2..13
  int month_count;  // 12 or 13
  int lengths[13];  // 29 or 30
};
// The table text of the years (the header line first, CR LF line ends).
std::string chinese_table_text(const ChineseYear* years, size_t count);

constexpr int DATE_TEXT_JULIAN = 1;
constexpr int DATE_TEXT_SECONDS = 2;
constexpr int DATE_TEXT_FULL_WIDTH = 4;
constexpr int DATE_TEXT_DATE_ONLY = 0x20;
constexpr int DATE_TEXT_TIME_ONLY = 0x40;
constexpr int DATE_TEXT_MINUTES = 0x100;
// Room for the longest date text with its terminating zero.
constexpr size_t DATE_TEXT_SIZE = 48;

// 27: writes the date text of jd into out (at most size - 1 bytes and a
// zero) and returns its length in bytes.
int format_date_time(char* out, size_t size, double jd, int flags);
// 61: the name of month 1..12 for the date text (the library keeps a copy);
// 0, or -1 for a month outside 1..12 or a null name.
int set_month_name(int month, const char* name);

// ---------------------------------------------------------------- frames

// 44: pos = (reversed RA, dec) precessed in place from one epoch to another.
void precess_ra_dec(double pos[2], double from_epoch, double to_epoch);
// 57: the matrix that carries epoch from_epoch to to_epoch through 46.
void precession_matrix(double from_epoch, double to_epoch, double m[3][3]);
// 45: the true (ra, dec) rotated by m (inverse 0) or by its transpose
// (inverse 1).  out may be in.
void rotate_ra_dec(const double in[2], const double m[3][3], int inverse, double out[2]);
// 35: the J2000 -> galactic matrix.
void galactic_matrix(double m[3][3]);
// 29: galactic (b, l) to the true J2000 (ra, dec).
void galactic_to_equatorial(double b, double l, double* ra, double* dec);
// 48: the true J2000 (ra, dec) to galactic (b, l).
void equatorial_to_galactic(double ra, double dec, double* b, double* l);
// 28: pos = J2000 (reversed RA, dec) seen from the site (longitude east
// positive, latitude) at the UT JD: horizon = (azimuth from the south,
// geometric altitude), of_date = (reversed RA, dec) of the mean equator and
// equinox of date (may be null).  Returns the meridian angle.
double equatorial_to_horizon(const double pos[2], double longitude, double latitude, double jd, double horizon[2],
                             double of_date[2]);
// 26: horizon = (azimuth from the north, altitude) to the J2000 (reversed
// RA, dec) for the site and UT JD.
void horizon_to_equatorial(const double horizon[2], double longitude, double latitude, double jd, double out[2]);
// Azimuth from the south and altitude of a place of date with local hour
// angle h and declination dec, seen from latitude lat.
void hour_angle_to_horizon(double h, double dec, double lat, double* azimuth, double* altitude);

// 51: refraction at 1010 mbar and 10 C for a geometric altitude, radians.
double standard_refraction(double altitude);
// 52: refraction for a geometric altitude at a pressure in millibar, a
// temperature in kelvin and a relative humidity 0..1, radians.
double refraction(double altitude, double pressure_mbar, double temperature_k, double humidity);

// The Earth's frames at a moment.
//
// The rotation from the satellite element sets' frame (true equator and
// mean equinox of date, TEME) to the mean equator and equinox of J2000
// (the GCRS, frame bias included) at the UT Julian date jd: the equation of
// the equinoxes (IAU 2006/2000A) and then the inverse of the IAU 2006/2000A
// precession-nutation matrix.  J2000 = m TEME.  It takes the whole
// nutation series; as it changes by hundredths of an arcsecond in an hour
// while the satellite code asks for it thousands of times a day, it is
// computed exactly at moments six hours apart (kept for a month of them)
// and interpolated linearly between, which stays within 0.001" of the
// exact rotation.
void teme_to_j2000_matrix(double jd, double m[3][3]);
// The Earth's axes at the UTC Julian date jd in J2000 (the GCRS): row 0
// towards the Greenwich meridian on the equator, row 1 towards 90 degrees
// west, row 2 the pole, as body_orientation gives a body's.  The true
// equator of date of the IAU 2006 precession and the nutation of
// short_nutation, turned by the Greenwich apparent sidereal time (the Earth
// rotation angle of UT1 = jd + ut1_minus_utc(jd), less the equation of the
// origins); no polar motion.  The precession, the nutation and the
// equation of the origins are computed at moments an hour apart (kept for
// five days of them) and interpolated linearly between, within 0.00001"
// of their values at the moment itself (earth_axes_at_moment); the
// rotation is the moment's own.  Over 1500-2500 the frame lies within
// 0.0002" of the frame of the whole series (and so of the frame the
// satellites' positions reach J2000 through: 6 mm at the Earth's surface),
// so that a site and a satellite agree; beyond those years it takes the
// whole series.
void earth_axes(double jd, double m[3][3]);
// The same with the precession and nutation computed at the moment itself.
void earth_axes_at_moment(double jd, double m[3][3]);
// The IAU 2000A nutation at the TT Julian date tt from its terms of at
// least 10 microarcseconds (ephix/nutation_series.inc, whose head gives
// the errors against the whole series: 0.37 mas in longitude and 0.12 mas
// in obliquity over 1900-2100), and the complementary terms of the equation
// of the equinoxes of at least 10 microarcseconds; radians.
struct ShortNutation {
  double dpsi;
  double deps;
  double complementary;
};
ShortNutation short_nutation(double tt);
// out = m v with the matrix of jd (out may be v); inverse 1: m^T v (J2000
// to TEME).
void teme_to_j2000(double jd, const double v[3], double out[3], int inverse);

// ---------------------------------------------------------------- sky brightness

// The record the four stages of the sky-brightness model (58, 18, 15, 16)
// share, exchanged as 528 bytes (little-endian, angles in radians):
//    0 zenith distance of the Moon       8 of the Sun
//   16 angle between the Moon and the Sun
//   24 site height, m     32 site latitude     40 air temperature, C
//   48 relative humidity, percent (taken as 0..99)
//   56 year (decimal)     64 month 1..12
//   72 zenith distance of the target  80 its angle from the Moon  88 from the Sun
//   96 i32: -1 once the target values are set (else 18, 15 and 16 do nothing)
//  104 42 working values (SKY_WORK_...)
//  440 per band U, B, V, R, I: the sky brightness in magnitudes per square
//      arcsecond (the V-band scale)
//  480 the naked-eye limiting magnitude at the target
//  488 per band: the sky brightness in nanolamberts
constexpr int SKY_BANDS = 5;
constexpr int SKY_WORK_VALUES = 42;
constexpr size_t SKY_BRIGHTNESS_BLOCK_BYTES = 528;
// 16's result when there is none (no target set, or no finite value).
constexpr double SKY_NO_RESULT = 99.0;
enum SkyWorkIndex {
  SKY_WORK_EXTINCTION = 0,    // 5: total extinction coefficient, magnitudes per airmass
  SKY_WORK_RAYLEIGH = 5,      // 5: its parts
  SKY_WORK_AEROSOL = 10,      // 5
  SKY_WORK_OZONE = 15,        // 5
  SKY_WORK_WATER = 20,        // 5
  SKY_WORK_GAS_AIRMASS = 25,  // of the target, for the gases
  SKY_WORK_AEROSOL_AIRMASS = 26,
  SKY_WORK_OZONE_AIRMASS = 27,
  SKY_WORK_MOON_AIRMASS = 28,
  SKY_WORK_SUN_AIRMASS = 29,
  SKY_WORK_TARGET_EXTINCTION = 30,  // 5: magnitudes towards the target
};
struct SkyBrightnessBlock {
  double moon_zenith;
  double sun_zenith;
  double moon_sun_angle;
  double height_m;
  double latitude;
  double temperature_c;
  double humidity;
  double year;
  double month;
  double target_zenith;
  double target_moon;
  double target_sun;
  int32_t target_flag;
  double work[SKY_WORK_VALUES];
  double magnitudes[SKY_BANDS];
  double limiting_magnitude;
  double nanolamberts[SKY_BANDS];
};
void encode_sky_brightness_block(const SkyBrightnessBlock& block, uint8_t out[SKY_BRIGHTNESS_BLOCK_BYTES]);
void decode_sky_brightness_block(const uint8_t in[SKY_BRIGHTNESS_BLOCK_BYTES], SkyBrightnessBlock* block);
// 58: the extinction coefficients of the site and season (offsets 0-64).
void sky_brightness_setup(SkyBrightnessBlock* block);
// 18: the airmasses towards the target, the Moon and the Sun.
void sky_brightness_airmass(SkyBrightnessBlock* block);
// 15: the extinction towards the target per band.
void sky_brightness_extinction(SkyBrightnessBlock* block);
// 16: the sky brightness per band (night sky, moonlight, and the smaller of
// twilight and daylight) and the limiting magnitude, which it returns.
double sky_brightness_result(SkyBrightnessBlock* block);

// 20: the sequence number of a variable star's letters within its
// constellation: R .. Z = 1 .. 9, RR .. RZ, SS .. SZ, ..., ZZ = 10 .. 54,
// AA .. AZ, BB .. BZ, ..., QZ = 55 .. 334 (J is never used), then V335,
// V336 ...  Case is ignored.  0 for anything else.
long variable_star_number(const char* letters);

}  // namespace ephix

#include "ephix/orbits.h"
