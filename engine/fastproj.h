// The fast projection grid of one catalogue tile, and the pixel helpers and
// hit tests of the identify pass.
#pragma once

struct PROJECTION_INFO;

// Builds the grid for the tile with corners lo, hi (RA/dec pairs) under the
// projection: 0 when the tile may be visible, else the mask of the sides the
// grid lies outside (1 left, 2 below, 4 right, 8 above).  A null lo frees
// the grid and returns 0.
int build_fastproj_grid(const double* lo, const double* hi, const PROJECTION_INFO* proj);
