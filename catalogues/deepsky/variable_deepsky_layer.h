// The variable-star and deep-sky object layer, and the deep-sky symbols
// that the NGC 2000 layer, the user catalogues and the legend share.
//
// The objects come from one compressed file per tiling:
// "variable\variable.lmp" (the 18-band equal-area tiling, used zoomed in) and
// "variable\sm_var.lmp" (the 10-band tiling, a selection for wide fields).
// A tile's data (little-endian) is
//   A  n variable-star entries of 12 bytes (n: the tile's object count)
//   a u16 w; with its bit 15 set (the new layout) the next u16 is w
//   B  w galaxy entries of 15 bytes (16 in the new layout)
//   a u16 k
//   C  k object entries of 13 bytes
// and every entry starts with its position: two 24-bit angles (data
// edition 7 and later) or three i16 direction cosines in the chart's own
// reversed RA (edition 6).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/chart/layer_tables.h"  // var_type_table, which the engine frees at shutdown

struct ChartInfo;
struct PackedRaDec;

// Symbol types of the deep-sky objects (DEEPSKY_SYMBOL_TYPES).
constexpr int DEEPSKY_OPEN_CLUSTER = -76;
constexpr int DEEPSKY_GLOBULAR_CLUSTER = -74;
constexpr int DEEPSKY_DIFFUSE_NEBULA = -72;
constexpr int DEEPSKY_PLANETARY_NEBULA = -70;
constexpr int DEEPSKY_GALAXY = -68;
constexpr int DEEPSKY_CLUSTER_WITH_NEBULA = -66;
constexpr int DEEPSKY_DARK_NEBULA = -3;
constexpr int DEEPSKY_UNKNOWN = -2;
constexpr int DEEPSKY_GALAXY_CLUSTER = -1;

// Entry sizes of a tile.
constexpr size_t LMP_VARIABLE_BYTES = 12;
constexpr size_t LMP_GALAXY_BYTES = 15;
constexpr size_t LMP_GALAXY_BYTES_NEW = 16;
constexpr size_t LMP_OBJECT_BYTES = 13;
constexpr uint16_t LMP_NEW_LAYOUT = 0x8000;

// The variable type table's entries: 220 of them, entry 0 always 0.
constexpr int VAR_TYPE_COUNT = 220;

// Draws the variable stars and deep-sky objects of the box from the object
// files (the large-scale set when `large`): 0 done or stopped, -3 a tile's
// data is missing, -1 no tile lies in the box.
int draw_lmp_objects(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, int large);

// The variable type table, built on first use from the language's variable
// type file: low nibble the ninths of the way from the minimum towards the
// maximum at which a star is drawn (10: never), high nibble the ring
// colour.  A nonzero flag frees it and gives null.
uint8_t* load_var_type_table(int free_it);

// Draws the deep-sky symbol of a type at device pixel (x, y) (y from the
// top) with radius r pixels; the type's legend bit.
int draw_deepsky_symbol(ChartInfo* chart, int type, int x, int y, int r);

// A galaxy of axes a, b (units of 0.6 arcsecond) at position angle pa
// (1/256 of a turn, from north through east): an ellipse when it is large
// enough, else the galaxy symbol.
void draw_galaxy_ellipse(ChartInfo* chart, int x, int y, int a, int b, int pa);

// The name of a galaxy entry's name number: "IC %d", "UGC %d", "M%d" or the
// bare NGC number.
void galaxy_designation(char* out, size_t size, int n, long pgc);

// The class's colour (its first column value) of a symbol type.
int deepsky_class_colour(const ChartInfo* chart, int type);
// The class of a symbol type, or -1 for a type without one.
int deepsky_class_of_type(int type);

// (v mod 16) 2^(v div 16): a diameter in tenths of an arcminute.
int expand_size_code(int v);
// A galaxy axis code in units of 0.6 arcsecond.
int expand_galaxy_axis(int v);

// The chart's RA and Dec of a 6-byte position of two 24-bit angles.
void unpack_angles24(double* ra, double* dec, const uint8_t bytes[6]);

// The Messier number of an NGC number (the last Messier object with that
// number), 0 when it has none or the number is not above 0.  IC 4725 (M25)
// is looked up by ic_messier_number.
int messier_number(int ngc);
int ic_messier_number(int ic);

// The NGC numbers of M1..M110, 0 for those without one.
extern const int16_t MESSIER_NGC[110];

// The letter designation of GCVS star number n (R .. Z, RR .. ZZ, AA .. QZ,
// then V335 on); "" for a number below 1.
void variable_star_letters(char* out, size_t size, int n);

// What an object entry (part C) names and draws: its name, symbol type,
// NGC and IC numbers (0 = none) and suffix letter (0 = none).  A code
// outside the table gives the type 0 and an empty name.
struct LmpObjectName {
  char name[40];
  int type;
  int ngc;
  int ic;
  char suffix;
};
void lmp_object_name(LmpObjectName* out, int code, unsigned a, unsigned b, int flags);
