// Writers of the overlay files "text\<name>.ove" (the layout is described
// in catalogues/sky/overlay_files.h), and the making of the constellation boundary
// overlay "constbnd" from the outlines of the constellations.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ephix/epochs.h"

namespace datagen {

struct OverlayPoint {
  double ra = 0.0;     // degrees, true RA; 360 is kept as the end of the circle
  double dec = 0.0;    // degrees
  uint16_t extra = 0;  // the sixth word of a wide point
};

struct OverlayRecord {
  int16_t colour = 0;
  std::vector<OverlayPoint> points;
  std::string label;  // written (with its zero) when the record has one point
};

// The colour code of the boundary records: the chart's boundary colour.
constexpr int16_t BOUNDARY_COLOUR_CODE = 2;

// The bytes of an overlay file.  A point's RA and declination are rounded
// to 1/14400 of a circle and to arc-minutes; its vector is the unit vector
// of the chart's own (reversed) RA and the declination, in 1/32768 (at most
// 32767).  Wide points (6 words) add their extra word.
std::vector<uint8_t> encode_overlay(const std::vector<OverlayRecord>& records, bool wide);

// A point of the constellation-line overlay "constlin": a star's J2000
// place (degrees, true RA) and proper motion (mas/yr, the RA motion times
// cos dec).
struct MovingPoint {
  double ra = 0.0;
  double dec = 0.0;
  double pm_ra = 0.0;
  double pm_dec = 0.0;
};

// Years of one unit of the line overlay's motion factor: the factor is a
// quarter of (JD - J2000) x 0.00043493196136663013, truncated twice.
constexpr double MOTION_FACTOR_YEARS = 4.0 / 0.00043493196136663013 / epochs::DAYS_PER_JULIAN_YEAR;

// The six words of a line-overlay point: the unit vector a of the chart's
// own (reversed) RA and the declination in 1/32768, then the motion vector
// b, so that a + b f / 1000 (f the motion factor) is the vector at that
// time; b is kept to 16 bits (motions up to about 8"/yr).
std::vector<int16_t> line_overlay_point_words(const MovingPoint& p);

// The bytes of the line overlay: records of 6-word points as above, each
// record a polyline.
std::vector<uint8_t> encode_line_overlay(int16_t colour, const std::vector<std::vector<MovingPoint>>& lines);

// Writes root/text/<name>.ove; false on failure.
bool write_overlay(const std::filesystem::path& root, const std::string& name,
                   const std::vector<OverlayRecord>& records, bool wide);

// The closed outline of (a part of) a constellation: RA in hours, which may
// run below 0 or past 24 along an outline that crosses 0 h, and declination
// in degrees.  An outline around a pole reaches it (declination +-90) along
// the 0 h meridian.  No edge spans half a circle of RA or more: an edge
// goes the short way round.
struct ConstellationOutline {
  int constellation = 0;  // 0..87
  std::vector<std::pair<double, double>> points;
};

// The records of the boundary overlay: every boundary segment once (edges
// that reach a pole are left out), split where it crosses 0 h, so that every
// RA lies in 0..14400, and chained into records.  Each point's extra word
// holds the constellation to the right of the segment that ends at it (low
// byte) and the one to its left (high byte), found by which outline holds a
// point just beside the segment.  Sides that no outline holds are taken to
// be the outline's own constellation and counted in *unresolved.
std::vector<OverlayRecord> boundary_overlay_records(const std::vector<ConstellationOutline>& outlines,
                                                    int* unresolved = nullptr);

}  // namespace datagen
