// Close approaches, eclipses and occultations of a selected pair of
// objects, the eclipse elements and the eclipse tables.
#pragma once

#include <cstdint>

struct CHART_INFO;

// Eight cubic polynomials in the order X, Y, d, M, L1, L2, f1, f2 (d and M
// in radians), then the reference time t0 (Julian date).  unknown_rows has
// bit k set for each row k (8: t0) that the elements were made without: 0
// for computed elements, the rows missing from a mark file for read ones.
struct BESSELIAN_ELEMENTS {
  double poly[8][4];
  double t0;
  uint16_t unknown_rows;
};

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
// 0; -1 data file missing; -2 year before -2450; -3 beyond the data.
int list_moon_eclipses(double jd, double years, int calendar);
int list_solar_eclipses(double jd, double years, int calendar);
