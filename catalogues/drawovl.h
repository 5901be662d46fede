// Overlay files: fixed line drawings on the sky (constellation lines and
// boundaries, labels); user overlays are handed on by their extension.
#pragma once

struct CHART_INFO;

// Draws, or in an identify pass tests, one overlay: 1 when something was
// drawn, 0 when nothing was, -1 when the overlay is empty or missing.
int draw_overlay(CHART_INFO* chart, const char* name);
// The constellation (0..87) of a position (RA, declination, radians, in the
// frame of the boundary overlay); -1 when the boundary overlay cannot be
// had, -41 when no boundary is crossed and the position is in no polar cap.
int constellation_of_position(double ra, double dec);
