// Passes of artificial satellites over an observer on the Earth: the next
// pass after a moment, the pass list of one satellite and the pass search
// over an element file, with their linked pass lines.
#pragma once

#include <cstddef>

struct ChartInfo;
struct TleElements;

// One pass.  Times are UT Julian dates, angles radians.
struct SatellitePass {
  double rise;
  double set;
  double shadow_change;         // kinds 2 and 3: entry into or exit from the shadow; else the first moment found up
  double culmination;           // time of the highest point; 0.0 when none was found
  double magnitude;             // brightest while sunlit and up; 999.0 unknown or never seen lit
  double culmination_altitude;  // geocentric horizon; 0.0 when no culmination was bracketed
  double sun_altitude;          // at culmination; 0.0 when none was found
  double rise_azimuth;          // 0..2 pi, from north through east
  double set_azimuth;
};

// Kinds of a pass (results of find_satellite_pass).
enum SatellitePassKind : int {
  PASS_SUNLIT = 0,
  PASS_IN_SHADOW = 1,
  PASS_ENTERS_SHADOW = 2,
  PASS_LEAVES_SHADOW = 3,
};

// The next pass that begins before jd_to, searched from jd_from (its rise
// may lie before jd_from, when jd_from falls inside it, and its set after
// jd_to); a pass is followed for as long as the satellite stays up, hours
// or weeks.  standard_magnitude 990 or more: unknown, no magnitude is
// computed.  The kind, or -1 when no pass starts in the window, the
// observer is not on the Earth, or the satellite is up for a hundred days
// on end (a geostationary one over the site: it never rises or sets).
int find_satellite_pass(ChartInfo* chart, double jd_from, double jd_to, const TleElements* elements,
                        SatellitePass* out, double standard_magnitude);

// The information text of the satellite of the current orbit record and the
// found object: its orbit, its passes during five days from the chart time
// and its notes, through remarks_printf.  0.
int list_satellite_passes(ChartInfo* chart);

// The passes during `days` from the chart time of every satellite of the
// chart's element file whose name matches pattern (wildcard_match) that
// culminate at least min_altitude high (degrees) with the Sun below
// max_sun_altitude (degrees), brighter than max_magnitude when their
// brightness is known, and not wholly in the shadow when sunlit_only; sorted
// by rise and written as the remarks file "remarks.txt".  0 written; 1 no
// pass met the tests; -1 the observer is not on the Earth, the chart is
// geocentric, or a file does not open.
int search_satellite_passes(ChartInfo* chart, const char* pattern, double days, double min_altitude,
                            double max_sun_altitude, double max_magnitude, int sunlit_only);

// Room for a pass line of 79 columns with its four links.
inline constexpr size_t PASS_LINE_SIZE = 256;
// The 79-column pass line (columns not written are blanks).  line has room
// for 80 bytes.
void format_pass_line(char* line, ChartInfo* chart, const char* name, const SatellitePass* pass, int kind);
// Turns the time fields of a pass line into links that set the chart's time
// and go to the satellite.  line has room for PASS_LINE_SIZE bytes.
void add_pass_links(char* line, const char* name, const SatellitePass* pass, int kind);
// Replaces the width characters at field by "^" field "//j<jd>;gs<name>^",
// moving the rest of the line to the right.
void insert_time_link(char* field, int width, const char* name, double jd);
