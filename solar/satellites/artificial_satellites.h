// Artificial satellites: the satellite layer from two-line element files,
// name look-up, passes over the observer and the position stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/services/moving_bodies.h"

struct ChartInfo;
struct OrbitElements;
struct Sgp4State;
struct TleElements;
struct TleText;

// ---------------------------------------------------------------- satellite quantities

// What compute_satellite_state found for one satellite and moment.  Lengths
// in Earth radii (6378.135 km), angles in radians; vectors in the mean
// equator and equinox of J2000 (the propagator's frame is rotated into it).
struct SatelliteState {
  double observer[3];     // SAT_OBSERVER: the observer relative to the Earth's centre
  double position[3];     // SAT_PROPAGATE: geocentric position
  double velocity[3];     // SAT_PROPAGATE: Earth radii per minute
  double topocentric[3];  // SAT_TOPOCENTRIC: position - observer
  double range;           // SAT_TOPOCENTRIC
  double ra;              // SAT_DIRECTION: minus the right ascension, 0..2 pi
  double dec;             // SAT_DIRECTION
  double sun[3];          // SAT_SUN: unit vector towards the Sun
  double shadow;          // SAT_SHADOW: 1.0 in the Earth's shadow
  double illuminated;     // SAT_PHASE: lit fraction of the disc seen by the observer
  double magnitude_term;  // SAT_MAGNITUDE: add the standard magnitude; 999.0 when nothing is lit
  double height;          // SAT_SUBPOINT: above the ellipsoid
  double longitude;       // SAT_SUBPOINT: east, 0..2 pi
  double latitude;        // SAT_SUBPOINT: geocentric
  double spare;
  double horizon_value;  // SAT_HORIZON: topocentric . observer, positive above the horizon plane
};

// Flag bits of compute_satellite_state, evaluated in the order listed.
enum SatelliteFlags : int {
  SAT_OBSERVER = 0x1,
  SAT_INIT = 0x2,
  SAT_PROPAGATE = 0x4,
  SAT_TOPOCENTRIC = 0x8,
  SAT_HORIZON = 0x400,
  SAT_DIRECTION = 0x10,
  SAT_SUN = 0x20,
  SAT_SHADOW = 0x40,
  SAT_PHASE = 0x80,
  SAT_MAGNITUDE = 0x100,
  SAT_SUBPOINT = 0x200,
  SAT_ALL = 0x7fff,
};

// A magnitude term this large (or a standard magnitude of 990 or more) means
// the satellite cannot be seen or its brightness is unknown.
inline constexpr double SAT_UNKNOWN_MAGNITUDE = 999.0;

// The answer of compute_satellite_state for a decayed satellite.
inline constexpr int SATELLITE_STATE_DECAYED = -2;

// The quantities of `flags` for the satellite of elements (null: the one in
// the current orbit record) at the UT Julian date jd.  state null: a
// temporary state (then SAT_PROPAGATE needs SAT_INIT too).  Fields whose
// flags are not given keep what out held.  0; -1 when SAT_PROPAGATE was asked
// and the propagator refused, SATELLITE_STATE_DECAYED when it found the
// satellite below the Earth's surface (the later fields are not written).
int compute_satellite_state(ChartInfo* chart, double jd, const TleElements* elements, int flags, Sgp4State* state,
                            SatelliteState* out);
// The observer relative to the Earth's centre, Earth radii, equatorial J2000;
// zeros for jd 0.0.
void get_observer_vector(ChartInfo* chart, double jd, double out[3]);
// 1 when the position (Earth radii) lies in the Earth's cylindrical shadow
// for the unit Sun vector.
int in_earth_shadow(const double position[3], const double sun[3]);
// The satellite's standard magnitude (at 1000 km, half lit), 999.0 unknown.
double get_standard_magnitude(ChartInfo* chart, const TleText* text);
// Fills the chart's found-object block for the satellite of text.  0.
int set_found_satellite(ChartInfo* chart, const TleText* text);
// The current orbit record holds a satellite as its element set followed by
// its range in km when it was identified, and its standard magnitude (999.0
// unknown), which its information text shows.
void set_current_satellite(const TleElements* elements, double range_km, double standard_magnitude);
void current_satellite_elements(TleElements* out);
double current_satellite_standard_magnitude();

// The hit kind of a satellite's found object (its two short texts behind the
// name stand at FOUND_SATELLITE_NUMBER_TEXT and _DESIGNATOR_TEXT).
inline constexpr int FOUND_SATELLITE_HIT_KIND = 14;

// The standard-magnitude file "vsop\satvix.bin" (little-endian): a uint32
// count, then count records of 5 bytes in ascending catalogue order: uint32
// catalogue number, int8 magnitude in tenths.
inline constexpr uint32_t SATVIX_HEADER_BYTES = 4;
inline constexpr uint32_t SATVIX_RECORD_BYTES = 5;
// The magnitude (tenths) of a catalogue number in a loaded table; false when
// it is not listed.  The table is checked whole: a count that does not fit
// the size, or numbers out of order, find nothing.
bool find_in_satvix(const char* table, uint32_t size, uint32_t number, int* tenths);

// Draws the satellites of the element file at jd (and, in an animation
// step, again at previous_jd, which erases them in the exclusive-or mode;
// 0.0 otherwise).  In an identify pass nothing is drawn: the satellite
// nearest the click becomes the found object and the current orbit record.
// 0; -1 when the element file does not open.
int draw_satellites(ChartInfo* chart, const char* element_file, double jd, double previous_jd);
// Opens a satellite element file for reading: a name as the user gave it
// (a path, or a file of the working folder), else the file of that name in
// the data folders, where the shipped "bright.tle" is.  Null when none.
std::FILE* open_element_file(const char* element_file);
// Draws or hit-tests one satellite at each time of a list ended by 0.0, with
// the observer vector of each time.  Nonzero when the last hit test took it.
int track_satellite(ChartInfo* chart, const TleText* text, const TleElements* elements, const double* times,
                    const double observers[][3]);
// The symbol (or star dot) of one satellite at pixel (x, y), with its label
// when the class asks for labels.  0.
int draw_satellite_symbol(ChartInfo* chart, const TleText* text, int x, int y, int in_shadow, double magnitude);
// 0 when name matches pattern (letter case ignored; a '*' matches whatever
// follows), else -1.
int wildcard_match(const char* name, const char* pattern);
// A satellite name as it may stand in an information text or a link: the
// name without '^' (the mark-up's delimiter) and ';' (the separator of
// command strings), cut to size - 1 characters.
void satellite_plain_name(const char* name, char* out, size_t size);
// The satellite of that name (a whole name first, in any letter case, then
// the first whose name begins with it, then for a number the first of that
// catalogue number) becomes the current orbit record;
// with out, also the found and selected object, out its direction (minus
// RA, dec) now.  0 found, 1 not found, SATELLITE_CANNOT_BE_PLACED when it
// is in the file but its elements give no place at the chart's time (too
// far from their epoch), SATELLITE_DECAYED when they put it below the
// Earth's surface, -1 when the element file does not open.
int find_satellite_by_name(ChartInfo* chart, const char* element_file, const char* name, double* out);
// Direction (RA 0..2 pi, dec) of the satellite of the current orbit record
// from the chart's observer; -1 when the propagator refused,
// SATELLITE_LOC_DECAYED when the satellite has decayed.
int get_satellite_loc(ChartInfo* chart, double jd, double out[2]);
