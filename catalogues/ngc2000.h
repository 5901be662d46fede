// The NGC 2000 layer and the nebula outlines.  The colour mixer their
// shades use is the engine's blend_colour (engine/palette.h).
#pragma once

struct CHART_INFO;

// The NGC 2000 objects of the field.  0; -1 when the catalogue cannot be
// opened.
int draw_rngc_objects(CHART_INFO* chart);
// The outlines of bright nebulae and of the Milky Way.  0; -1 when the
// outline file cannot be opened.
int draw_nebula_outlines(CHART_INFO* chart);
