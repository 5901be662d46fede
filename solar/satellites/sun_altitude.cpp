// The sine of the Sun's altitude for a chart's observer, from the observer's
// geocentric vector and the direction of the Sun.
#include "solar/satellites/sun_altitude.h"

#include "solar/satellites/artificial_satellites.h"

double get_sun_altitude_sine(ChartInfo* chart, double jd) {
  SatelliteState state = {};
  compute_satellite_state(chart, jd, nullptr, SAT_OBSERVER | SAT_SUN, nullptr, &state);
  // The observer's vector is in Earth radii, about one long at the surface,
  // so its dot product with the Sun's unit vector is the altitude's sine.
  return state.observer[0] * state.sun[0] + state.observer[1] * state.sun[1] + state.observer[2] * state.sun[2];
}
