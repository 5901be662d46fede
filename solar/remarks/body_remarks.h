// The information texts of the solar-system bodies in the remarks file:
// asteroids and comets (orbit elements, position block, motion and closest
// approach, and the asteroid data files: discovery, diameter and albedo,
// light curve, astorb and MPCORB records) and the Sun, the Moon, the planets
// and their satellites (orientation, central meridians, the Great Red Spot,
// libration, Carrington rotation and the events of Jupiter's satellites).
//
// Asteroid data files (folder "asteroid\", found through the data folders):
//   "discover" (".cru")  discovery records, one a line (first-line length)
//   "diamalb.dat"        74-character records, record n - 1 for asteroid n:
//                        albedo at columns 45-48 (present when column 45 is
//                        '.'), its uncertainty at 52-55 ('.' at 52), the
//                        diameter in km at 58-62 ('.' at 61), its
//                        uncertainty at 64-67 ('.' at 66)
//   "lightcur.txt"       light-curve lines: "(n)" at the start with ')' at
//                        character 6, the data from character 29: period
//                        (hours) at 0-6, amplitude at 9-17 (present when
//                        data character 15 is not blank), quality code at 20
//   "lightcrv.dat"       the older form: the number at the start (a digit at
//                        character 3), the data from character 20
//   "astorb" (".cru")    astorb records; code field a is the integer at
//                        character 65 + 4a of the adjusted record
//   "ast_rem.dat"        remark lines: "a b" and the remark from character 5
// Jupiter satellite events, "vsop\ejevent.dat": 5-byte records in time
// order, int32 LE minutes of TD after JD 2451545.0 and an event code byte:
// bits 0-1 the kind (eclipse, occultation, transit, shadow transit), bit 2
// set for a beginning, bits 3 and up the satellite 1-4.
#pragma once

#include <cstdint>

#include "ephix/orbits.h"

struct BodyRecord;
struct ChartInfo;

inline constexpr int ASTEROID_WORK_BUFFER_BYTES = 270;
inline constexpr int DIAMETER_RECORD_BYTES = 74;
inline constexpr int ASTORB_CRU_RECORD_BYTES = 267;
inline constexpr int DISCOVERY_CRU_RECORD_BYTES = 131;
inline constexpr int JUPITER_EVENT_RECORD_BYTES = 5;
// The asteroids the diameter file and the older light-curve file cover.
inline constexpr long DIAMETER_RECORD_LAST = 3317;
inline constexpr long OLD_LIGHT_CURVE_LAST = 3553;

// The whole text of a found asteroid or comet: elements, position block,
// motion, closest approach and the asteroid data files.
void show_asteroid_remarks(ChartInfo* chart);
// The element lines of an orbit.
void show_orbit_elements(ChartInfo* chart, const OrbitElements* orbit);
// The position block of a body: places, distance, and unless it is the Sun
// its heliocentric place, phase and elongation.
void show_body_ephemeris(ChartInfo* chart, const BodyRecord* body);
// One line with a small angle (radians) in seconds, minutes or degrees.
void show_angular_size(double angle);
// The astorb record of asteroid n into buffer (270 bytes, kept there): 0
// printed; -1 with elements made from MPCORB and n above 9000; -2 no record.
int show_astorb_record(ChartInfo* chart, char* buffer, long n);
// The MPCORB line of the found asteroid (buffer: 256 bytes or more).
void show_mpcorb_record(ChartInfo* chart, char* buffer);

// The text of a found Sun, Moon, planet or satellite.  0.
int show_planet_remarks(ChartInfo* chart);
// The events of Jupiter's four large satellites after the UT date jd for
// `days` days, as linked lines.  -1 when the event file does not open, else
// 0.
int list_jupiter_moon_events(ChartInfo* chart, double jd, double days);

// Decoded Jupiter satellite event: its TD and code.
struct JupiterEvent {
  double td;
  int code;
};
// Decodes one 5-byte record.
JupiterEvent decode_jupiter_event(const uint8_t record[JUPITER_EVENT_RECORD_BYTES]);

// The orientation of body n in rotation system s (1..3) as the body's text
// shows it, from the body's record and the drawn date: ORIENTATION_POLE_PA
// the position angle of its axis, ORIENTATION_LATITUDE the latitude of the
// disc centre (the libration in latitude for the Moon), ORIENTATION_LONGITUDE
// the longitude of the disc centre (Sun: Carrington L0; Moon: the libration
// in longitude; Jupiter and Saturn: the central meridian of system s), and
// the subsolar point's longitude and latitude; degrees.  0, or -1 when the
// body has no rotation model or no record.
enum BodyOrientationValues {
  ORIENTATION_POLE_PA,
  ORIENTATION_LATITUDE,
  ORIENTATION_LONGITUDE,
  ORIENTATION_SUBSOLAR_LONGITUDE,
  ORIENTATION_SUBSOLAR_LATITUDE,
  ORIENTATION_VALUE_COUNT
};
int body_orientation_angles(ChartInfo* chart, int n, int s, double out[ORIENTATION_VALUE_COUNT]);
// The start (UT JD) of Carrington rotation N.
double carrington_rotation_start(long N);
// The number of the Carrington rotation under way at the UT date jd.
long carrington_rotation(double jd);
