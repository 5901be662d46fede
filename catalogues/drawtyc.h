// The Tycho/Hipparcos star layer, drawn level by level from the brightest.
#pragma once

struct CHART_INFO;
struct PACKED_RA_DEC;

// Sets the chart's parallax vector for the redraw.  0.
int compute_parallax_vector(CHART_INFO* chart);
// Draws the stars of one level (0..4) in the box: 0 when every piece was
// drawn or the drawing was stopped; -1 when the piece list cannot be
// allocated or a piece is missing.
int draw_tycho_level(CHART_INFO* chart, const PACKED_RA_DEC* lo, const PACKED_RA_DEC* hi, int level);
