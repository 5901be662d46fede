// The equal-area sky tiling, the survey-image tile layer and the drawing
// helpers that the star, deep-sky and overlay layers share.
#pragma once

struct CHART_INFO;
struct PACKED_RA_DEC;

// Draws the survey-image lists of the tiles that overlap the box.  0.
int draw_image_tiles(CHART_INFO* chart, const PACKED_RA_DEC* lo, const PACKED_RA_DEC* hi);
// Derives the chart's active label flags from its wanted ones and the zoom.
void set_star_label_flags(CHART_INFO* chart);
