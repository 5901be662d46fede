// The Earth map: coastlines, borders and places drawn in Earth-map mode.
//
// "geo\geo.dat" (little-endian): a header of GEO_TILE_ENTRIES uint32 file
// offsets, one per tile of the 5-, 10- and 36-band equal-area tilings
// (list_sky_tiles: tile t of 5 bands is entry t, of 10 bands 32 + t, of 36
// bands 160 + t, the last two tiles of 36 bands sharing the last entry).  Entry i's data runs from its offset to the next entry's
// (the last entry's to the end of the file); an end not above the start is
// an empty tile.  The data: polyline records of an int16 point count n, an
// int8 kind, then n points of three int16, the unit vector (x 32767) of the
// east longitude and the latitude, the frame of the chart's view vectors.
// A record holds at most GEO_MAX_POINTS points.
//
// "geo\world.bin": records of an int16 point count n and an int16 whose
// high byte is the kind, then n points {int16 longitude, int16 latitude},
// +-32768 being +-180 and +-90 degrees: the flat map of zoom level 1.
//
// "geo\geonames.dat" and the language's corrections file (geo_corrections_
// name): text lines of places, '#' lines comments, sorted by the longitude
// number of columns 8-14 and then the code.  Columns: 0 the latitude sign
// ('-' south), 1-2 degrees, 3 'n' or 's' for a capital, 4-5 minutes, 7 the
// priority '0'-'9' ('9' never shown), 8 the longitude sign ('+' east), 9-11
// degrees, 12 a separator, 13-14 minutes, 17 the code (the country's
// number; a code starting with '9' is never shown), 21 the name (never shown
// when it starts with '#').  The corrections file's header lines "# Ignore
// GEONAMES" (the main file counts as empty) and "# Ignore code #<n>" (main
// places of code n are not shown; 99: every code below 99) come before its
// first place line.
#pragma once

#include <cstdint>
#include <string>

struct ChartInfo;
struct PackedRaDec;
struct ListNode;

constexpr int GEO_TILE_ENTRIES = 1813;
constexpr int GEO_FIRST_10_BAND_ENTRY = 32;
constexpr int GEO_FIRST_36_BAND_ENTRY = 160;
constexpr int GEO_MAX_POINTS = 1666;
constexpr int GEO_RECORD_HEADER = 3;
constexpr int GEO_POINT_BYTES = 6;
constexpr const char* GEO_TILE_FILE = "geo\\geo.dat";
constexpr const char* GEO_WORLD_FILE = "geo\\world.bin";
constexpr const char* GEO_NAMES_FILE = "geo\\geonames.dat";
constexpr size_t GEO_CODE_COLUMN = 17;
constexpr size_t GEO_NAME_COLUMN = 21;
// Places kept for labelling before the labels are drawn.
constexpr int GEO_LABEL_FLUSH = 2000;

// The geo.dat entry of tile t of an n-band tiling.  The 36-band tiling has
// one tile more than the header has entries: its last two tiles, the
// northern polar cap, share the last entry.
constexpr int geo_tile_entry(int bands, int tile) {
  if (bands == 5) return tile;
  if (bands == 10) return GEO_FIRST_10_BAND_ENTRY + tile;
  const int entry = GEO_FIRST_36_BAND_ENTRY + tile;
  return entry < GEO_TILE_ENTRIES ? entry : GEO_TILE_ENTRIES - 1;
}

// "geo\egeo_err.dat" with the language letter in place of the 'e'.
std::string geo_corrections_name();

// bands is 5, 10 or 36.  0, or -1 when no tile lies in the box or the map
// data is missing.
int draw_geo_map(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, int bands);
// The flat world outline of zoom level 1.  0.
int draw_world_outline(ChartInfo* chart);
// The places of the box: labels and symbols, hits or list lines.  0, or -1
// when the place file is missing.
int draw_geo_names(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi);
// The priority digit of a place line, 7 when column 7 holds no digit.
int place_priority(const char* line);
// Keeps a place for the next label flush.  0.
int add_place_label(const char* line, int x, int y, int z);
// Sorts the kept places, labels them and draws their symbols, and empties
// the pool.
void draw_place_labels(ChartInfo* chart);
// The order of two kept places: sort key (2 x priority - capital flag)
// first, then the names byte by byte.
int compare_place_labels(const ListNode* a, const ListNode* b);
// Places kept for the next flush (tests).
int kept_place_labels();
