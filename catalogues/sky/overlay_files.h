// Overlay files: fixed line drawings on the sky (constellation lines and
// boundaries, labels).  The user's overlays (".uo?") are drawn by
// catalogues/user; the chart's layer table sends each name to the one or
// the other (catalogues/chart_layers.cpp).
//
// An overlay file "text\<name>.ove" is a sequence of records of
// little-endian 16-bit words: the point count N, the colour and style code
// C, N points, and when N is 1 the byte length of a label and the label
// with its terminating zero.  A point is 5 words (RA in 1/14400 of a circle,
// declination in arc-minutes, a unit vector in 1/32768) or, in "constbnd"
// and "constlin", 6 words: the boundary points add a word whose low and
// high bytes are the constellations (0..87) to the right and to the left of
// the segment that ends at the point, walking it in the plane of RA (x) and
// declination (y); the line points are a vector and its motion vector.
#pragma once

#include <cstdint>

struct ChartInfo;

constexpr int OVERLAY_CACHE_SIZE = 7;
constexpr int OVERLAY_POINT_WORDS = 5;
constexpr int OVERLAY_WIDE_POINT_WORDS = 6;
constexpr int OVERLAY_RA_UNITS = 14400;  // per circle

// One loaded overlay: an owned copy of its name, its whole file and the
// file's size.  A name with size 0 stands for a file that does not exist.
struct OverlayCacheEntry {
  char* name;
  uint8_t* data;
  uint32_t size;
};
// Most recently used first.
extern OverlayCacheEntry overlay_cache[OVERLAY_CACHE_SIZE];

// Makes the named overlay the first cache entry, reading its file when no
// entry holds it (into the least recently used entry); returns 0.  With
// null, frees the least recently used entry that holds anything and
// returns 1, or returns 0 when every entry is empty.
int load_overlay(const char* name);
// Frees an entry's name and contents and clears it.
void free_overlay(int entry);

// Draws, or in an identify pass tests, one overlay: 1 when something was
// drawn, 0 when nothing was, -1 when the overlay is empty or missing.
int draw_overlay(ChartInfo* chart, const char* name);
// The pixel offset from the chart centre of a rotated overlay vector
// (depth, across, up; 1/16384) on the azimuthal-equidistant projection of
// integer scale S (pixels per radian); y downward.
void project_overlay_azeq(const int16_t v[3], int scale, int* x, int* y);
// The constellation (0..87) of a position (true RA and declination,
// radians, J2000, the frame of the boundary overlay "constbnd"); -1 when
// the boundary overlay cannot be had, -41 when no boundary is crossed and
// the position is in no polar cap (or is not a number).
int constellation_of_position(double ra, double dec);
