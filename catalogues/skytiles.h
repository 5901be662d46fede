// The equal-area sky tiling, the survey-image tile layer and the drawing
// helpers that the star, deep-sky and overlay layers share.
#pragma once

#include <cstdint>

struct CHART_INFO;
struct PACKED_RA_DEC;

// One tile of an equal-area sky tiling, in 1e-5 degree (true RA).  The
// first four words are laid out as a GSC region box is, so that both can be
// handed to tile_on_chart (catalogues/drawtyc.h).
struct SKY_TILE_RECT {
  int32_t ra_low;
  int32_t ra_high;
  int32_t dec_low;
  int32_t dec_high;
  int32_t index;   // tile number, from 0
  int32_t number;  // tile number + 1
  int32_t unused[6];
};

// The tiles of the n-band equal-area tiling that overlap the box lo..hi:
// their count, with their numbers (from 0) and rectangles when asked for.
// The sphere is cut into n bands of equal declination height from the south
// pole; band i holds floor(0.5 + 2n sin((i + 0.5) pi / n)) tiles of equal
// RA width, numbered on from the previous bands.  A tile overlaps when it
// meets the box on both axes and its centre lies within half a circle of
// the box's.
int list_sky_tiles(const PACKED_RA_DEC* lo, const PACKED_RA_DEC* hi, int bands, int32_t* numbers,
                   SKY_TILE_RECT* rects);

// The brightest magnitude (tenths) the star layers write as a label: the
// UPPER_MAG_TEXT setting; a value beginning with '-' is added to the
// chart's magnitude-label limit (mag_text); empty gives -500.
int upper_mag_text_limit(const CHART_INFO* chart);

// Draws the survey-image lists of the tiles that overlap the box.  0.
int draw_image_tiles(CHART_INFO* chart, const PACKED_RA_DEC* lo, const PACKED_RA_DEC* hi);
// Derives the chart's active label flags from its wanted ones and the zoom.
void set_star_label_flags(CHART_INFO* chart);

// One step along the lattice points of the plane in order of distance from
// the origin: (x, y) becomes the next point of STAR_DISC_ORDER (the star
// disc's pixel order, engine/stardisk.h).  Within a group of points at one
// distance the step is a quarter turn (x, y) -> (y, -x), then the mirrored
// group; after the last point of a distance it goes on at the next larger
// one, smaller x first.  (0, 0) becomes (1, 0).  A point with no successor
// within the search becomes (0, 0).
void integer_circle_point(int* x, int* y);
