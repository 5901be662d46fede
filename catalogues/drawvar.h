// The variable-star and deep-sky object layer.
#pragma once

#include <cstdint>

#include "engine/layers.h"  // var_type_table, which the engine frees at shutdown

struct CHART_INFO;
struct PACKED_RA_DEC;

// Draws the variable stars and deep-sky objects of the box from the object
// files (the large-scale set when `large`): 0 done or stopped, -3 a tile's
// data is missing, -1 no tile lies in the box.
int draw_lmp_objects(CHART_INFO* chart, const PACKED_RA_DEC* lo, const PACKED_RA_DEC* hi, int large);
