// Solar eclipses from the chart's eclipse elements: the point of the
// shadow axis on the Earth, the local circumstances of a place, the shaded
// Earth map with its time bands and time labels, and the description of a
// point of the map.
//
// Places are (longitude, latitude) in radians with the longitude positive
// towards the west (earth_map_place, engine/services/moving_bodies.h, gives it from a
// position of the Earth map); times are UT Julian dates.  The local
// circumstances record is ECLIPSE_CIRCUMSTANCE_COUNT doubles with the
// fields of engine/text/remarks.h.
#pragma once

#include <cstddef>

#include "engine/services/moving_bodies.h"

struct ChartInfo;

// The elements evaluated at a time (EVALUATED_ELEMENT_COUNT doubles).
enum EvaluatedElements {
  BESSEL_X = 0,
  BESSEL_Y,
  BESSEL_D,
  BESSEL_MU,
  BESSEL_L1,
  BESSEL_L2,
  BESSEL_TAN_F1,
  BESSEL_TAN_F2,
  BESSEL_X_RATE,  // per hour
  BESSEL_Y_RATE,
  EVALUATED_ELEMENT_COUNT,
};

// Modes of solve_eclipse_contact.
constexpr int ECLIPSE_MAXIMUM = 0;
constexpr int ECLIPSE_PENUMBRAL_CONTACT = 1;
constexpr int ECLIPSE_UMBRAL_CONTACT = 2;

// Each polynomial at t = (jd - t0) x 24 hours; the rates of x and y per hour.
void eval_besselian_elements(double out[EVALUATED_ELEMENT_COUNT], const BesselianElements* elements, double jd);
// 0 when the shadow axis meets the Earth at jd (out, may be null: its west
// longitude in -pi..pi and geodetic latitude); -1 when it misses.
int get_shadow_axis_point(const BesselianElements* elements, double jd, double* out);
// Iterates from jd to the maximum (mode 0) or the penumbral (1) or umbral
// (2) contact nearest jd of the place in fields 0-1 of c, and fills fields
// 2-9 for the time found, which it returns.
double solve_eclipse_contact(const BesselianElements* elements, double* c, double jd, int mode);
// The local circumstances of a place into c: 4 when the place sees the
// central phase (four contacts), else 2 (the beginning and the end of the
// partial eclipse in the first two contact slots).
int get_eclipse_circumstances(const BesselianElements* elements, const double place[2], double* c);
// Shades the chart (in its Earth-map mode) by what each place sees of the
// eclipse, solving at the nodes of a grid of cells of that many pixels.  0.
int shade_eclipse_map(ChartInfo* chart, int cell);
// The shaded map and the time labels along the central line.  0; -1 when
// the chart holds no elements.
int draw_eclipse_map(ChartInfo* chart);
// The geographic place of the found object's click and, with elements, its
// local circumstances, into out (at most size bytes).  0.
int describe_eclipse_at_point(ChartInfo* chart, char* out, size_t size);
