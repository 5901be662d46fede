// The equal-area sky tiling and the drawing helpers that the star,
// deep-sky and overlay layers share.
#pragma once

#include <cstdint>

struct ChartInfo;
struct PackedRaDec;

// One tile of the equal-area tiling: right ascension and declination range
// (1e-5 degree, true RA), the tile number and number + 1, six spare words.
struct SkyTileRect {
  int32_t ra_low, ra_high, dec_low, dec_high;
  int32_t number;
  int32_t number_plus_one;
  int32_t spare[6];
};
static_assert(sizeof(SkyTileRect) == 48, "twelve words");

// The tiles of the n-band equal-area tiling that overlap the box lo..hi:
// their count, with their numbers (from 0 at the south pole) and rectangles
// when asked for.  Band i of 180/n degrees holds
// floor(0.5 + 2n sin((i + 0.5) pi / n)) tiles of equal RA width.
int list_sky_tiles(const PackedRaDec* lo, const PackedRaDec* hi, int n, int16_t* numbers, SkyTileRect* rects);

// out[k] = (m[3k] in[0] + m[3k+1] in[1] + m[3k+2] in[2]) >> 16, kept to
// 16 bits: a fixed-point turn of a 16-bit vector.
void rotate_fixed_vector(const int16_t m[9], int16_t out[3], const int16_t in[3]);
// The chart's RA and Dec of a 16-bit direction (direction cosines, at any
// length).
void packed_vector_to_radec(double* ra, double* dec, const int16_t v[3]);

// The brightest magnitude (tenths) that the star layers label with its
// magnitude: the UPPER_MAG_TEXT setting, taken relative to the chart's
// magnitude-label limit when it starts with '-'; -500 when it is empty.
int upper_mag_text_limit(const ChartInfo* chart);

// Derives the chart's active label flags: a star-label bit of the markings
// word (display_flags) is active unless it is also in zoomed_in_flags and
// the whole zoom level (zoom_step) is below its threshold.
void set_star_label_flags(ChartInfo* chart);
