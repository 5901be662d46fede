// The NGC 2000 layer and the nebula outlines, and the colour mixer their
// shades use (also used by the palette, the star disks and the planets).
#pragma once

#include <cstdint>

// c0 + (c1 - c0) t / 256 in each of the three channels of two 0x00BBGGRR
// colours (arithmetic shift, so a channel moving down rounds down as well);
// t 0 gives c0, 256 gives c1, and t is held to 0..256.  The top byte of
// the result is 0.
uint32_t blend_colour(uint32_t c0, uint32_t c1, int t);

struct CHART_INFO;

// The NGC 2000 objects of the field.  0; -1 when the catalogue cannot be
// opened.
int draw_rngc_objects(CHART_INFO* chart);
// The outlines of bright nebulae and of the Milky Way.  0; -1 when the
// outline file cannot be opened.
int draw_nebula_outlines(CHART_INFO* chart);
