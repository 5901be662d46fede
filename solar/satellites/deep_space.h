// The deep-space terms of the SGP4 propagator for element sets of a period
// of 225 minutes or more: the secular and long-period perturbations by the
// Moon and the Sun, and the resonance of the Earth's tesseral harmonics
// with orbits of about 24 hours (synchronous) and about 12 hours with an
// eccentricity of 0.5 or more, integrated in half-day steps from the epoch.
// Angles in radians, times in minutes, lengths in Earth radii.
#pragma once

// The WGS-72 square root of GM, (Earth radii)^1.5 per minute
// (60 / sqrt(6378.135^3 / 398600.8)), which the propagator shares.
inline constexpr double SGP4_KE = 0.07436691613317342;

// The time-independent deep-space terms of one element set.
struct Sdp4Terms {
  // Long-period coefficients of the Sun's and the Moon's terms in the
  // eccentricity, inclination, mean longitude, perigee and node, and the
  // body's mean anomaly at the epoch.
  struct LongPeriod {
    double e2, e3, i2, i3, l2, l3, l4, gh2, gh3, gh4, h2, h3, zm;
  } sun, moon;
  // Secular rates of the eccentricity, inclination, mean anomaly, node and
  // argument of perigee, per minute.
  double dedt, didt, dmdt, dnodt, domdt;
  // Resonance: 0 none, 1 synchronous (24 hours), 2 half-day (12 hours).
  int resonance;
  double d2201, d2211, d3210, d3222, d4410, d4422, d5220, d5232, d5421, d5433, del1, del2, del3;
  double xfact, xlamo;
  double gsto;  // Greenwich sidereal time at the epoch
  // Where the resonance integration last stopped (minutes from the epoch,
  // on its half-day grid) with its mean longitude and motion there: a later
  // moment on the same side of the epoch goes on from it, with the same
  // result as from the epoch.
  mutable double atime, xli, xni;
};

// The element set's values deep_space_init needs (after the near-Earth
// initialisation: xnodp the mean motion of the mean elements, xmdot, omgdot
// and xnodot its secular rates).
struct Sdp4Elements {
  double epoch_jd, eo, xincl, omegao, xnodeo, xmo, xnodp, xmdot, omgdot, xnodot;
};

void deep_space_init(Sdp4Terms* d, const Sdp4Elements& e);

// The mean elements t minutes after the epoch with the deep-space secular
// terms and the resonance.  On entry em, argpm, inclm, nodem, mm hold the
// near-Earth secular values (xnodp in nm); on return they are updated.
struct Sdp4Mean {
  double em, argpm, inclm, nodem, mm, nm;
};
void deep_space_secular(const Sdp4Terms* d, const Sdp4Elements& e, double t, Sdp4Mean* m);

// Adds the lunar and solar long-period terms at t to the elements (for a
// low inclination, below 0.2 radians, in Lyddane's form that has no
// singularity at an inclination of 0).
struct Sdp4Osculating {
  double ep, inclp, nodep, argpp, mp;
};
void deep_space_periodics(const Sdp4Terms* d, double t, Sdp4Osculating* p);
