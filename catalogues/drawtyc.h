// The Tycho/Hipparcos star layer, drawn level by level from the brightest.
#pragma once

#include <cstdint>

struct CHART_INFO;
struct PACKED_RA_DEC;

// Sets the chart's parallax vector for the redraw.  0.
int compute_parallax_vector(CHART_INFO* chart);
// Draws the stars of one level (0..4) in the box: 0 when every piece was
// drawn or the drawing was stopped; -1 when the piece list cannot be
// allocated or a piece is missing.
int draw_tycho_level(CHART_INFO* chart, const PACKED_RA_DEC* lo, const PACKED_RA_DEC* hi, int level);
// Draws (or hit-tests, or lists) the Tycho/Hipparcos stars of one piece of
// a level (level 0: a small GSC region); with a mask (GSC_MASK_BYTES bytes)
// the GSC star numbers of the drawn stars are set in it.  0, or -1 when the
// piece cannot be loaded.
int draw_tycho_tile(CHART_INFO* chart, int level, int number, uint8_t* mask);
