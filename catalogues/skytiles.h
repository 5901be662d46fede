// The equal-area sky tiling, the survey-image tile layer and the drawing
// helpers that the star, deep-sky and overlay layers share.
#pragma once

struct CHART_INFO;
struct PACKED_RA_DEC;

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
