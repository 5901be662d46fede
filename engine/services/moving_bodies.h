// The moving bodies as the engine sees them: the body records and the
// eclipse elements that charts and the mark file keep, and the table
// through which the engine reaches the solar-system code above it (the
// drawing of planets, asteroids, comets and artificial satellites with their
// list and identify passes, the body positions, the asteroid files and the
// observer's place).  The solar-system library fills the table when it is
// registered; until then every slot gives what a body that cannot be
// computed gives.
//
// Right ascensions exchanged here are the chart's reversed form (2 pi - RA,
// radians); Julian dates are UT.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/runtime/data_folders.h"

struct ChartInfo;

// A satellite of the element file whose elements give no place at the
// chart's time (an answer of the satellite search by name).
constexpr int SATELLITE_CANNOT_BE_PLACED = 2;
// A satellite whose elements put it below the Earth's surface at the
// chart's time: it has decayed (an answer of the search by name).
constexpr int SATELLITE_DECAYED = 3;
// The answer of get_satellite_loc for a decayed satellite.
constexpr int SATELLITE_LOC_DECAYED = -2;

// The answer of the close-approach refinement: the separation (radians),
// the UT date of the least separation, the place (reversed RA, dec) of the
// pair then, and two values of the solar-system code's own.
constexpr int APPROACH_RESULT_DOUBLES = 6;
constexpr int APPROACH_OUT_TIME = 1;
constexpr int APPROACH_OUT_RA = 2;
constexpr int APPROACH_OUT_DEC = 3;

constexpr int BODY_COUNT = 96;
constexpr int BODY_SUN = 0;
constexpr int BODY_EARTH = 3;
constexpr int BODY_MOON = 10;

// The groups of body numbers, each placed by a theory of its own.
// Mercury to Neptune: the planetary series.
constexpr int BODY_FIRST_PLANET = 1;
constexpr int BODY_LAST_PLANET = 8;
// The Pluto series (or PS-1996).
constexpr int BODY_PLUTO = 9;
// Io, Europa, Ganymede, Callisto: the Galilean theory, satellites 1-4.
constexpr int BODY_FIRST_GALILEAN = 11;
constexpr int BODY_LAST_GALILEAN = 14;
// Saturn I-VIII, Mimas to Iapetus: the Saturn satellite theory, index 0-7.
constexpr int BODY_FIRST_SATURN_SERIES = 15;
constexpr int BODY_LAST_SATURN_SERIES = 22;
// Ariel to Pluto's moon: the satellite theory by index 0-8.
constexpr int BODY_FIRST_BY_INDEX = 23;
constexpr int BODY_LAST_BY_INDEX = 31;
// The satellites that the library's satellite theory places by id.
constexpr int BODY_FIRST_BY_ID = 47;
constexpr int BODY_LAST_BY_ID = 71;

constexpr bool is_planet(int body) { return body >= BODY_FIRST_PLANET && body <= BODY_LAST_PLANET; }
constexpr bool is_galilean_satellite(int body) { return body >= BODY_FIRST_GALILEAN && body <= BODY_LAST_GALILEAN; }
constexpr bool is_saturn_series_satellite(int body) {
  return body >= BODY_FIRST_SATURN_SERIES && body <= BODY_LAST_SATURN_SERIES;
}
constexpr bool is_satellite_by_index(int body) { return body >= BODY_FIRST_BY_INDEX && body <= BODY_LAST_BY_INDEX; }
constexpr bool is_satellite_by_id(int body) { return body >= BODY_FIRST_BY_ID && body <= BODY_LAST_BY_ID; }

// The passes of a body's position: rough (truncated series, a satellite's
// light time from its planet's distance), then precise (the light time of
// the body's own distance); BodyRecord::computed_pass holds the last one
// made.
constexpr int BODY_PASS_ROUGH = 1;
constexpr int BODY_PASS_PRECISE = 2;

// One solar-system body as last computed for a chart.  The solar-system
// code keeps further values of its own behind these.
struct BodyRecord {
  double ecliptic_lon;  // heliocentric ecliptic longitude, radians
  double ecliptic_lat;  // heliocentric ecliptic latitude, radians
  double r;             // heliocentric distance, AU (0 for the Sun)
  double relative[3];   // position relative to the observer, AU
  double distance;      // distance from the observer, AU
  double position[3];   // heliocentric equatorial J2000 position, AU
  double computed_jd;   // JD of the last computation, 0 = none
  double ra;            // seen by the observer
  double dec;
  double disc_x;  // centre of the disc on the chart, pixels
  double disc_y;
  double disc_radius;     // pixels
  int32_t body;           // the body number
  int32_t computed_pass;  // pass of the last computation, 0 = none
  int32_t in_view;        // 1 when the body was drawn on the chart
  int32_t file_missing;   // 1 when its tabulated file gave no exact value
};

// The 96 body records, allocated before the first chart is made and freed
// at engine shutdown; null while they do not exist.
extern BodyRecord* body_table;

// Allocates the zeroed table unless it exists.  0.
int allocate_body_table();

// One byte per body (mark-file line 76): the low four bits the surface-map
// variant shown (15: no map, the disc is drawn in outline), then the bits
// below.
extern uint8_t PLANET_MAP_OPTIONS[BODY_COUNT];
constexpr uint8_t PLANET_MAP_VARIANT_MASK = 0x0F;
constexpr uint8_t PLANET_MAP_OUTLINE = 15;
constexpr uint8_t PLANET_MAP_FEATURE_SYMBOLS = 0x10;
constexpr uint8_t PLANET_MAP_FEATURE_NAMES = 0x20;
constexpr uint8_t PLANET_MAP_GRID = 0x40;

// Eight cubic polynomials in the order X, Y, d, M, L1, L2, f1, f2 (d and M
// in radians), then the reference time t0 (Julian date).  unknown_rows has
// bit k set for each row k (8: t0) that the elements were made without: 0
// for computed elements, the rows missing from a mark file for read ones.
struct BesselianElements {
  double poly[8][4];
  double t0;
  uint16_t unknown_rows;
};

// The rows of BesselianElements::poly.
enum BesselianRows { BESSEL_ROW_X, BESSEL_ROW_Y, BESSEL_ROW_D, BESSEL_ROW_MU, BESSEL_ROW_L1, BESSEL_ROW_L2,
                      BESSEL_ROW_TAN_F1, BESSEL_ROW_TAN_F2 };

// A position of the Earth map (its first value the east longitude, as the
// map projects it) as the place the eclipse code takes: longitude positive
// towards the west, then the latitude.  And back.
inline void earth_map_place(const double position[2], double place[2]) {
  place[0] = -position[0];
  place[1] = position[1];
}
inline void earth_map_position(const double place[2], double position[2]) {
  position[0] = -place[0];
  position[1] = place[1];
}

// The comet checksum carried by the start-up mark file.
extern uint32_t COMET_CHECKSUM;

// The list file that list_comets writes, in the working folder.
inline constexpr const char* COMET_LIST_FILE = SCRATCH_FILE;

// What the engine calls of the solar-system code.  Each slot keeps the
// contract of the solar-system function of the same name.
struct MovingBodyTable {
  int (*compute_all_bodies)(ChartInfo* chart, double jd);
  // out: reversed RA and dec of the body seen by the chart's observer.
  int (*get_planet_loc)(ChartInfo* chart, int body, double jd, double out[2]);
  // The observer's heliocentric position (equatorial J2000, AU).
  int (*get_observer_loc)(ChartInfo* chart, double jd, double out[3]);
  // With a null chart it frees its cached record of the object the observer rides on.
  int (*get_observer_object_loc)(ChartInfo* chart, double jd, double* out);
  int (*draw_planets)(ChartInfo* chart, double jd, int xor_mode);
  int (*animate_planets)(ChartInfo* chart, double jd);
  // Mode 0 draws, 1 redraws in XOR, -1 frees the chart's remembered list, 2 writes list lines.
  int (*draw_asteroids)(ChartInfo* chart, double jd, int mode);
  // number -1 uses the current orbit record; out (reversed RA, dec) may be null.
  int (*get_asteroid_loc)(ChartInfo* chart, long number, double jd, double* out);
  // The epoch (JD) of the rebuilt asteroid element files, above 2400000 on success.
  double (*build_asteroid_files)(long* record_count, long* numbered_count);
  // Mode 0 draws, 1 redraws in XOR, -1 frees the chart's comet record, 2 and 3 write list lines.
  int (*draw_comets)(ChartInfo* chart, double jd, int mode);
  // The list file "scratch.nam" of the comets (and asteroids unless
  // comets_only) of the chart's field: the count, 0 or less for none.
  int (*list_comets)(ChartInfo* chart, int mag_limit, int comets_only);
  // The same list file of every comet of the comet element file that the
  // search by name reads, wherever it stands: the count, 0 for none.
  int (*list_element_file_comets)(ChartInfo* chart);
  int (*draw_satellites)(ChartInfo* chart, const char* element_file, double jd, double previous_jd);
  // -1 (out zeros) when the satellite cannot be propagated,
  // SATELLITE_LOC_DECAYED when its elements put it below the surface.
  int (*get_satellite_loc)(ChartInfo* chart, double jd, double out[2]);
  int (*draw_eclipse_map)(ChartInfo* chart);
  // The object search's finders: a comet by designation (0 found), an
  // artificial satellite by name (0 found, SATELLITE_CANNOT_BE_PLACED when
  // its elements give no place at the chart's time, SATELLITE_DECAYED when
  // they put it below the surface) and an asteroid's name
  // (0 known).
  int (*find_comet)(ChartInfo* chart, const char* designation, double jd, double* out);
  int (*find_satellite_by_name)(ChartInfo* chart, const char* element_file, const char* name, double* out);
  // 0 with the asteroid's names line in buffer (50 bytes), -1 without the
  // names file.
  int (*get_asteroid_name)(ChartInfo* chart, long number, char* buffer);
  // Sine of the Sun's altitude for the chart's observer at the UT date.
  double (*get_sun_altitude_sine)(ChartInfo* chart, double jd);
  // Puts the observer on body number `body` (3 the Earth) and drops the
  // positions computed for the old one.  0.
  int (*set_observer_body)(ChartInfo* chart, int body);
  // The tracking sentence of the found object at the clock time plus
  // seconds into out (30 bytes); 0, or -1 (out empty) when there is none.
  int (*make_position_sentence)(ChartInfo* chart, char* out, double seconds);
  // The first time of least separation of the chart's selected pair after
  // jd into out (APPROACH_RESULT_DOUBLES); 0 when found, else nonzero.
  int (*find_close_approach_after)(ChartInfo* chart, double jd, double* out);
  // The eclipse elements of the pair's event near jd into the chart's
  // eclipse_elements; 0, or -1 when there is none whose shadow touches the
  // Earth.
  int (*compute_approach_elements)(ChartInfo* chart, double jd);
  // Steps the chart's time to the next (backwards: previous) event of the
  // pair and makes its elements; 0, or -1 when none was found.
  int (*find_next_approach)(ChartInfo* chart, int backwards);
  // The body's surface-map file of its current variant, open "rb"; null
  // when there is none.
  std::FILE* (*open_planet_map)(int body);
  // Merges the element records of a publication (source) into an element
  // file (target); 0, MERGE_NO_RECORD when the source holds none (nothing
  // changed), another negative value when it could not.
  int (*merge_orbital_elements)(const char* target, const char* source);
  // 1 when the open file holds a valid two-line element set, 0 when it
  // holds none; -1 when that cannot be told.
  int (*holds_satellite_set)(std::FILE* file);
  // The astrometry of an observation file for the asteroid, written as the
  // remarks file; out = the mean offsets (arcseconds).  The number of
  // observations used, -1 when the file is missing.
  int (*run_last_minute_astrometry)(ChartInfo* chart, const char* file, long number, double* out);
  // The body number the current orbit record refers to (0 the Sun).
  int (*current_orbit_body)();
  // The found planet, or the one body whose disc meets the chart; -1 when
  // there is none or more than one.
  int (*find_planet_on_chart)(ChartInfo* chart);
  // 1 when the body's disc was last drawn large enough to show its map and
  // surface features, else 0.
  int (*planet_map_shown)(int body);
};

// The result of merge_orbital_elements for a source without one element
// record.
constexpr int MERGE_NO_RECORD = -4;

// The table with nothing registered: no body is computed or drawn (the
// drawing slots give -1, draw_planets and compute_all_bodies 0), positions
// are (0, 0) with result 0 (the asteroid's -1), the asteroid files give no
// epoch (0.0), the eclipse map is not drawn (-1), no comet is listed (0)
// and no comet, satellite or asteroid name is found (-1); the Sun stands
// below the horizon (-1.0); the observer's body is only stored (0); there is
// no tracking sentence (-1); no approach, eclipse or planet on the chart is
// found (-1), no planet map opens (null), no elements are merged (-1), no
// astrometry is made (-1), no element file is told apart (-1) and the orbit
// record refers to the Sun (0).
extern const MovingBodyTable EMPTY_MOVING_BODIES;
// The table in use; it starts as EMPTY_MOVING_BODIES.
extern MovingBodyTable MOVING_BODIES;

// The eclipse-map layer of the chart layers: MOVING_BODIES.draw_eclipse_map.
int eclipse_map_layer(ChartInfo* chart);
