// The SGP4 propagator of Spacetrack Report #3 with the WGS-72 constants:
// the near-Earth equations for element sets of a period below 225 minutes,
// and for longer periods the same with the deep-space terms of the Moon,
// the Sun and the resonances of 12- and 24-hour orbits (deep_space.h).
// Lengths are Earth radii (6378.135 km), times minutes; the output frame is
// that of the element set: the true equator and mean equinox of date (TEME).
#pragma once

#include "solar/satellites/deep_space.h"

struct TleElements;

inline constexpr double SGP4_KM_PER_EARTH_RADIUS = 6378.135;

// The time-independent coefficients of one element set, named as in the
// report, followed by a copy of the elements.
struct Sgp4State {
  double ao, aodp, aycof, cosio, c1, c4, c5, delmo, del0, d2, d3, d4, eta, omgcof, omgdot, sinio, sinmo, t2cof, t3cof,
      t4cof, t5cof, xlcof, xmcof, xmdot, xnodcf, xnodot, xnodp, x1mth2, x1m5th, x3thm1, x7thm1;
  double isimp;  // 1.0: perigee below 220 km or a deep-space set, the simple drag model
  double xmo, omegao, xnodeo, bstar, xincl, eo, epoch, xndt2o, xndd6o;
  int deep_space;  // 1: a period of 225 minutes or more, propagated with the terms below
  Sdp4Terms deep;
};

// Element sets of at least this period (minutes) take the deep-space terms.
inline constexpr double SGP4_DEEP_SPACE_PERIOD = 225.0;

// Propagator results.
inline constexpr int SGP4_OK = 0;
inline constexpr int SGP4_BAD_ORBIT = -1;  // eccentricity out of range, perigee below the surface, a bad set
inline constexpr int SGP4_BAD_AXIS = -2;   // semi-major axis or semi-latus rectum not positive
inline constexpr int SGP4_BAD_EL2 = -3;    // negative 1 - eL^2
inline constexpr int SGP4_TIME_OUT_OF_RANGE = -4;
inline constexpr int SGP4_DECAYED = -6;  // the position lies within one Earth radius of the centre: decayed

// Fills the state.  0; -1 when the set cannot be propagated (a mean motion
// of 0 or less, an eccentricity outside 0..1, or an element that is not a
// finite number): the state is then marked so that every propagation of it
// is refused with -1.
int sgp4_init(Sgp4State* state, const TleElements* elements);
// out = position (Earth radii) and velocity (Earth radii per minute) at the
// UT Julian date jd, in the element set's TEME frame; zeros on a refusal.
// A deep-space state keeps where its resonance integration stopped (the
// result does not depend on it), so one state serves one thread at a time.
int sgp4_propagate(const Sgp4State* state, double jd, double out[6]);
// The same at t minutes after the epoch.
int sgp4_propagate_minutes(const Sgp4State* state, double t, double out[6]);
