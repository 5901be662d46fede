// The body table and the body positions: the fixed values of the 96
// solar-system bodies, and the filling of their records (engine/services/moving_bodies.h)
// for a chart's observer and a moment, in a rough and a precise pass with
// light time.
//
// Dates are UT Julian dates; the theories take dynamical time
// TD = UT + delta T.  Positions are heliocentric rectangular coordinates in
// AU in the mean equator and equinox of J2000.  A record's ra is the chart's
// reversed right ascension (2 pi - alpha, in 0..2 pi).
#pragma once

#include <cstdint>
#include <string>

#include "engine/services/moving_bodies.h"

struct ChartInfo;

// ---------------------------------------------------------------- constants

// Light time per AU, days (1/173).
inline constexpr double LIGHT_DAYS_PER_AU = 0.005775518342942237;
inline constexpr double AU_PER_KM = 6.684587153547039e-09;
inline constexpr double AU_PER_METRE = 6.684587153547039e-12;
inline constexpr double KM_PER_AU = 149597870.0;
inline constexpr double METRES_PER_AU = 1.4959787e11;
// The mean obliquity of the ecliptic at J2000.
inline constexpr double OBLIQUITY_J2000 = 0.4090928040284035;
// One Jupiter radius of the Galilean theory's results, AU.
inline constexpr double AU_PER_JUPITER_RADIUS = 0.0004773506334013981;
// The Moon's share of the Earth-Moon mass (1/82.300679), per km in AU: the
// Earth lies this far (times the Moon's geocentric vector in km) from the
// barycentre.
inline constexpr double EARTH_FROM_BARYCENTRE_PER_KM = 8.122153103435562e-11;
// A satellite nearer its planet than this (599,584 km) needs no second pass.
inline constexpr double SATELLITE_ONE_PASS_AU = 0.004007971503872348;

// Bit 0 of the chart's planet options word: the precise pass uses the full
// theories.
inline constexpr int32_t PLANET_HIGH_PRECISION = 1;

// ---------------------------------------------------------------- the fixed table

// The body whose centre the theory's result is relative to (0: heliocentric).
extern const int BODY_PARENT[BODY_COUNT];
// Equatorial radius, metres.
extern const double BODY_RADIUS_M[BODY_COUNT];
// The size of the body with its satellite system, km.
extern const double BODY_SYSTEM_EXTENT[BODY_COUNT];
// The WGS-84 ellipsoid: equatorial radius (m) and flattening.
inline constexpr double WGS84_EQUATORIAL_RADIUS_M = 6378137.0;
inline constexpr double WGS84_FLATTENING = 1.0 / 298.257223563;
// Flattening of bodies 0..8; every other body counts as a sphere.
extern const double BODY_FLATTENING[9];
double body_flattening(int body);

// The number of the body's tabulated satellite file ("jsats\%d.b32"), or 0.
int tabulated_file_number(int body);
// The folder in which the tabulated file of the number ("%d.b32") opens,
// as the file reader takes it (the file name is appended to it), in
// `folder`; false when it is found nowhere.  The working folder's "jsats\"
// comes first, then the cache folder and the bare name in the working
// folder, then each data folder and its "jsats\" (a file small enough to be
// cached is copied into the cache folder and read there; a larger one is
// read where it lies).
bool tabulated_file_folder(int number, std::string& folder);
// The satellite id the library's theory by id takes for bodies 47..71, or 0.
int library_satellite_id(int body);

// ---------------------------------------------------------------- positions

// Fills longitude, latitude, radius, position, jd, pass, body and file
// missing of one record for pass BODY_PASS_ROUGH or BODY_PASS_PRECISE.  A
// record that already holds this jd, this chart's observer and a pass not
// below the one asked for is left as it is.  0.
int compute_body_position(ChartInfo* chart, int body, double jd, int pass);

// Sets relative, distance, ra and dec of the record for an observer at
// body_position + offset.
void make_observer_relative(BodyRecord* record, const double body_position[3], const double offset[3]);

// out = the body's heliocentric position (equatorial J2000, AU) from the
// PS-1996 series at the TD date jd.  0; -2 when the series cannot be
// opened, else the evaluation's status.
int get_ps1996_position(int body, double jd, double out[3]);

// Stores into the record the ecliptic-of-date longitude, latitude and
// radius of the equatorial J2000 vector v; m (null: none) is the precession
// matrix of the date, T its Julian centuries.  0.
int convert_j2000_to_date(const double v[3], const double (*m)[3], double T, BodyRecord* record);

// out = the geocentric Moon (km, equatorial J2000) from the lunar series for
// T in Julian centuries of TD.  0, or nonzero when the series is not
// available.
int get_elp82_moon(double T, double out[3]);

// Forgets the Galilean satellites computed last, so that the next call
// evaluates the theory again.
void reset_galilean_cache();
