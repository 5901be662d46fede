// Asteroids: the asteroid layer, positions and names of numbered asteroids,
// the MPCORB element file and the astrometry check of observations.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/drawing/packed_positions.h"
#include "engine/services/moving_bodies.h"
#include "ephix/orbits.h"

struct ChartInfo;

// Mode 0 draws, 1 redraws in XOR, -1 frees the chart's remembered list, 2
// writes list lines.  -1 when no element file is found.
int draw_asteroids(ChartInfo* chart, double jd, int mode);
// One asteroid's mark, its label (by the chart's asteroid label mode when
// the class has labels on) or, in a list pass, its list line: "%ld" the
// number, or the name, or "(number) name" (the list pass always).
void draw_asteroid_mark(ChartInfo* chart, long index, int x, int y);
// The zone index of MPCORB elements for the day ("mpcorb.lim": the day,
// then one word per record), made when the file is for another day; open
// "rb" at its start, or null.
std::FILE* build_mpcorb_index(ChartInfo* chart, int32_t day);
// The name record (index from 0) of "astnames.dat" into buf (50 bytes),
// trailing blanks and line end cut.  The file stays open between calls;
// buf null closes it.  0; -1 when the file cannot be opened.
int read_asteroid_name_record(ChartInfo* chart, char* buf, long index);
// The data set's asteroid file of that name: "asteroid\" and the name in
// the working folder, else in each data folder; the bare name in the
// working folder when the chart uses MPCORB elements.  Null when none opens.
std::FILE* open_asteroid_data(const ChartInfo* chart, const char* name);

// ---------------------------------------------------------------- the observer of a pass

// Where the chart's observer stands for a pass over minor bodies at the UT
// date jd: the position of the observer's body, the offset from it and the
// dynamical time of the date.
struct MinorBodyObserver {
  int body;
  const double* home;
  double offset[3];
  double t;
};
void minor_body_observer(ChartInfo* chart, double jd, MinorBodyObserver* out);
// The observer-relative place of an orbit at the TD date t, light time
// applied (a second pass at t - distance / c).  false when the orbit
// cannot be placed or the object lies at the observer (one riding on it).
bool place_minor_body(const OrbitElements* orbit, double t, const MinorBodyObserver& observer, BodyRecord* record);

// ---------------------------------------------------------------- the zone index

// An ASTEROID_INDEX_WORD: bits 24-31 the brightest magnitude in tenths,
// 18-23 the longitude bin of the western end of the asteroid's ecliptic
// longitude range, 12-17 that of its eastern end, 6-11 the latitude band of
// its southernmost and 0-5 of its northernmost latitude.  0: never shown.
inline constexpr int ZONE_LONGITUDE_BINS = 64;
// 64 bins of 5.625 degrees from longitude 0.
int longitude_bin(double angle);
// Bands of latitude, 0 at the equator to 31 above +30 degrees; 63 - the
// band of -beta below it.  The band XOR 31 grows from north to south.
int latitude_band(double angle);
// The word of a range (radians) and the brightest magnitude, held to 0..255 tenths.
uint32_t make_zone_word(double west, double east, double south, double north, double brightest);
// The bins a chart's field covers: longitude bins lo..hi (hi above 63
// across longitude 0) and latitude keys k_top..k_bottom.
struct ZoneField {
  int lo, hi, k_top, k_bottom;
};
// The field of the chart: the cap about its centre that holds the whole
// chart; every bin when the chart shows the sky's rim, spans a half circle
// or reaches a pole (then every longitude).
ZoneField asteroid_zone_field(const ChartInfo* chart);
// Whether an index word's ranges overlap the field.
bool zone_word_in_field(uint32_t word, const ZoneField& field);

// One asteroid of the last drawing pass (DRAWN_ASTEROID_LIST).
struct DrawnAsteroid {
  int32_t index;  // record index from 0
  int16_t x, y;   // where it was drawn
  PackedRaDec place;
};
// The chart's drawn asteroids and their count (null when none).
const DrawnAsteroid* drawn_asteroids(const ChartInfo* chart, size_t* count);

// number -1 uses the current orbit record; out (reversed RA, dec) may be null.
int get_asteroid_loc(ChartInfo* chart, long number, double jd, double* out);
// 0 when "astnames.dat" could be read; -1 when it is missing.  buffer: 50 characters or more.
int get_asteroid_name(ChartInfo* chart, long number, char* buffer);
// "mpcorb.dat", else "mpcorbcr.dat", in the working folder; null when neither opens.
std::FILE* open_mpcorb();
// The hash of the header lines; the file then stands at the first element
// line (at its start when it has no "---------" line).
int32_t skip_mpcorb_header(std::FILE* file);
// Rebuilds the asteroid element files from an MPCORB file unless the files
// already made from it are there.  The epoch day of the elements, above
// 2400000 on success; -1 without an MPCORB file (or one without element
// lines), -2 when the files cannot be written.
double build_asteroid_files(long* record_count, long* numbered_count);
// Compares the observations of the asteroid in an observation file (the
// Minor Planet Center's 80-column lines) with its place from the current
// orbit record, as seen from each observation's station, and writes the
// residuals, their means and scatter as the remarks file.  out = the mean
// residuals (RA x cos dec, dec; arcseconds), set only when an observation
// was used.  The number of observations used, -1 when the file is missing.
// The chart's site and geocentric flag are as they were afterwards.
int run_last_minute_astrometry(ChartInfo* chart, const char* file, long number, double out[2]);

// One optical observation of an 80-column line.
struct MpcObservation {
  long number;      // the asteroid's number (packed forms unpacked), 0 for none
  double jd;        // UT
  double ra, dec;   // true RA and dec of J2000, radians
  char station[4];  // the three-character observatory code
};
// Why a line is not a usable optical observation.
enum MpcObservationResult {
  MPC_OBSERVATION_USABLE = 0,
  MPC_OBSERVATION_SHORT = 1,        // fewer than 80 characters
  MPC_OBSERVATION_NOT_OPTICAL = 2,  // a satellite, radar or roving-observer line, or its second line
  MPC_OBSERVATION_DAMAGED = 3,      // a date, position or mark column that does not read
};
// Reads the number of any line of at least 5 characters, and the rest when
// the line is usable.
int parse_mpc_observation(const char* line, MpcObservation* out);
// The number of a packed or plain asteroid number in the first five
// characters ("00433", "A0001" 100001, "~0000" 620000); 0 for none.
long mpc_observation_number(const char* line);
// Units + minutes / 60 + seconds / 3600 of three numbers at columns 0, 3
// and 6 (the sign is the caller's).
double parse_sexagesimal(const char* text);

// ---------------------------------------------------------------- MPCORB lines

// Columns (from 0) of an MPCORB element line.
inline constexpr int MPCORB_H_COLUMN = 8;
inline constexpr int MPCORB_EPOCH_COLUMN = 20;
inline constexpr int MPCORB_M_COLUMN = 26;
inline constexpr int MPCORB_PERI_COLUMN = 37;
inline constexpr int MPCORB_NODE_COLUMN = 48;
inline constexpr int MPCORB_INCL_COLUMN = 59;
inline constexpr int MPCORB_E_COLUMN = 70;
inline constexpr int MPCORB_A_COLUMN = 92;
// The readable designation: a number in parentheses whose ')' stands at
// column 172, then the name from column 174.
inline constexpr int MPCORB_NUMBER_CLOSE_COLUMN = 172;
inline constexpr int MPCORB_NAME_COLUMN = 174;
inline constexpr int MPCORB_NAME_LENGTH = 18;
// One line of "astnames.dat" as this module writes it, line end included.
inline constexpr int ASTEROID_NAME_RECORD_BYTES = 32;

// The day number less 1 (the JD of 0 h TT less 0.5) of a packed epoch
// ("K01AA" 2001 October 10); 0 when the five characters are no packed date.
int32_t unpack_mpc_epoch(const char* text);
// The digits of a field as one integer, '.' skipped (" 123.45678 " gives
// 12345678): leading blanks skipped, ended by a blank or the end of the
// text; 0 for a field of blanks; -1 for any other character or a value
// beyond 2^31 - 1.
int32_t parse_digits_field(const char* text);
// One packed element record (M, compressed a, e, Omega, omega, i) of an
// element line.  0; -1 (record zero: no orbit) when the line is cut short or
// a field is not a number or does not fit its unit.
int parse_mpcorb_line(uint32_t out[6], const char* line);
// The asteroid number of an element line's readable designation, 0 when it
// has none.
long mpcorb_line_number(const char* line);

// ---------------------------------------------------------------- element files and positions

// First and last day of the span with 50-day epoch blocks.
extern int32_t ASTEROID_FINE_EPOCH_RANGE[2];

// The epoch block of a date: floor 0 the nearest, 1 the one that holds it.
int32_t epoch_block(double jd, int floor);
// The element file (want_index 0) or the zone index (1) for a date, "rb" at
// its start; null when there is none.
std::FILE* open_ast_file(double jd, int want_index, int32_t mpcorb_epoch);
// Forgets the block days of the working copies, so that the next use reads
// them from the copies again.
void reset_asteroid_file_cache();
// Notes that the current orbit record holds asteroid number at the epoch
// day, for the identify and list passes that load it themselves.
void set_current_asteroid(long number, int32_t epoch);

// Heliocentric position of an orbit at the TD date t into a record.  0; -1
// for an orbit that cannot be placed (the record's position zero).
int compute_minor_body_position(const OrbitElements* orbit, double t, BodyRecord* position);
// Adds the heliocentric position of the central body (nothing for the Sun).
void add_central_body_vector(double vec[3], int body);
// The magnitude limit (tenths) a class is drawn to: 999 shown in full,
// -999 switched off, else its own limit.
int32_t class_magnitude_limit(const ChartInfo* chart, int class_index);
