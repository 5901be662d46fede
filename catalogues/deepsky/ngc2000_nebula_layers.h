// The NGC 2000 layer and the nebula outlines.  The colour mixer their
// shades use is the engine's blend_colour (engine/drawing/palette.h).
//
// "ngc2000\rngc.gaz": 8-byte records in RA order (little-endian): i16 RA in
// units of 6 seconds of time, i16 Dec in arcminutes, i8 increment of the
// running number (NGC n is n, IC n is 7840 + n), i8 type code (its last
// decimal digit picks the symbol; 0 and 7 are never drawn), the suffix
// letter or a blank, u8 magnitude in tenths (0 = none).
//
// "nebulae\nebulae.dat": a u32 count and that many 56-byte index entries
// (i32 RA low, Dec low, RA high, Dec high of the nebula's box in 24-bit
// angle units; u32 offset and length of its outline data; a 32-byte name,
// which for data edition 7 and later also names the file "nebulae\%s.neb"
// that holds the data).  Outline data: outlines of a 20-byte header (i16
// point count, i16 shade level 0..12, the outline's box as four i32) and
// their points, two 24-bit angles each.
#pragma once

#include <cstdint>

#include "platform/drawing/draw_context.h"

struct ChartInfo;

constexpr int RNGC_RECORD_BYTES = 8;
constexpr int RNGC_IC_BASE = 7840;  // running number of IC n: 7840 + n
constexpr int NEBULA_INDEX_BYTES = 56;
constexpr int NEBULA_NAME_BYTES = 32;
constexpr int OUTLINE_HEADER_BYTES = 20;
constexpr int OUTLINE_POINT_BYTES = 6;
constexpr int OUTLINE_SHADES = 13;
// Points an outline is drawn with at most; the rest of a longer one is
// left out (and logged).
constexpr int OUTLINE_POINT_LIMIT = 8192;

// The NGC 2000 objects of the field.  0; -1 when the catalogue cannot be
// opened.
int draw_rngc_objects(ChartInfo* chart);
// The index of the nebula outlines.
constexpr const char* NEBULA_OUTLINE_INDEX = "nebulae\\nebulae.dat";

// The outlines of bright nebulae and of the Milky Way.  0; -1 when the
// outline file cannot be opened.
int draw_nebula_outlines(ChartInfo* chart);

// Thins a ring of n device points (rows from the top) in place, keeping the
// first and the last point, every point on the chart and every point whose
// side of the chart differs from both its neighbours'; the new count (1
// for n < 2).
int simplify_outline(const ChartInfo* chart, int n, platform::Point* p);
// Bits of a point's side of the chart: 1 left of 0, 2 right of the width,
// 4 above row 0, 8 below the height.
int outline_outcode(const ChartInfo* chart, platform::Point p);
// Corner cutting: every point becomes the midpoint of itself and the next
// one, the last the midpoint of itself and the first.
void smooth_outline(int n, platform::Point* p);

// The running number's designation: "1976", "IC434" with the suffix.
void rngc_designation(char* out, int size, long number, char suffix);
