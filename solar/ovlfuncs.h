// Close approaches, eclipses and occultations of a selected pair of
// objects, the eclipse map and the eclipse tables.  The eclipse elements
// are the engine's (engine/bodies.h).
#pragma once

#include "engine/bodies.h"

struct CHART_INFO;

int check_approach_pair(CHART_INFO* chart);
double get_approach_period(CHART_INFO* chart);
// 0 when found, nonzero otherwise.  out: separation, time, reversed RA and dec.
int refine_close_approach(CHART_INFO* chart, double jd, double out[4]);
int compute_approach_elements(CHART_INFO* chart, double jd);
int find_next_approach(CHART_INFO* chart, int backwards);
// 0 when the shadow axis meets the Earth; out (may be null): west longitude, latitude.
int get_shadow_axis_point(const BESSELIAN_ELEMENTS* elements, double jd, double* out);
// 4 with a central phase, else 2.
int get_eclipse_circumstances(const BESSELIAN_ELEMENTS* elements, double lon, double lat, double* out);
int describe_eclipse_at_point(CHART_INFO* chart, char* out);
int draw_eclipse_map(CHART_INFO* chart);
