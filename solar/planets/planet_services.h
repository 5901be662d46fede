// What the planets folder offers the rest of the program through the
// engine's moving-body table and the information texts: the planet layer,
// its animation step, the change of the observer's body, the surface maps
// and the planetographic place under a point.
//
// Right ascensions are the chart's reversed form (2 pi - RA, radians);
// Julian dates are UT.
#pragma once

#include <cstdio>

struct ChartInfo;

int draw_planets(ChartInfo* chart, double jd, int xor_mode);
int animate_planets(ChartInfo* chart, double jd);
// The observer moves to another body (3 = Earth): every record is computed
// anew at the next drawing.  0.
int set_observer_body(ChartInfo* chart, int body);
// 1 when the body's disc was last drawn larger than the smallest planet
// size (MIN_PLANET_SIZE), so that its map and features show; else 0.
int planet_map_shown(int body);
// The body's surface-map file for its current variant, open "rb": the bare
// name in the working folder, then through the cache folder and the data
// folders; null when neither opens.
std::FILE* open_planet_map(int body);
// The body whose drawn disc holds the pixel (x, y; y counted from the
// bottom, as projections give it) with the planetographic east longitude
// (-pi..pi) and latitude there, radians; -1 when no disc holds it or the
// body has no orientation.
int get_planet_surface_loc(ChartInfo* chart, double x, double y, double out[2]);
