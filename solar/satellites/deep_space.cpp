/*
 * Applies the pull of the Sun and the Moon, and the resonance with the Earth's rotation, to the
 * mean orbit of a high satellite. deep_space_init runs first and turns the elements at the epoch
 * into rates, periodic coefficients and, for periods near a day or half a day, resonance terms.
 * deep_space_secular then moves the mean elements t minutes from the epoch, and
 * deep_space_periodics adds the slow lunar and solar oscillations. For resonant orbits the secular
 * step writes its integrator's position back into the terms despite the const pointer, so calls
 * for one satellite share that state. Both later steps need the same elements and terms as the
 * initialisation.
 */
#include "solar/satellites/deep_space.h"

#include <cmath>
#include <cstring>

#include "ephix/angles.h"
#include "ephix/epochs.h"

namespace {

constexpr double TWO_PI = angles::TWO_PI;
constexpr double KE = SGP4_KE;
constexpr double TWO_THIRDS = 2.0 / 3.0;

// The Sun's and the Moon's orbits: eccentricities, mean motions (radians
// per minute) and the strengths of their perturbations.
constexpr double ZES = 0.01675;
constexpr double ZEL = 0.05490;
constexpr double ZNS = 1.19459e-5;
// About 27.55 days per turn, the Moon's period from perigee to perigee; the Sun's value above
// gives 365.26 days.
constexpr double ZNL = 1.5835218e-4;
constexpr double C1SS = 2.9864797e-6;
constexpr double C1L = 4.7968065e-7;
// The ecliptic's inclination to the equator and the Sun's perigee.
constexpr double ZSINIS = 0.39785416;
constexpr double ZCOSIS = 0.91744867;
// Cosine and sine of about 281.2 degrees.
constexpr double ZCOSGS = 0.1945905;
constexpr double ZSINGS = -0.98088458;

// The Earth's rotation, radians per minute.
constexpr double RPTIM = 4.37526908801129966e-3;
// Tesseral harmonic strengths and phases of the resonance terms.
constexpr double Q22 = 1.7891679e-6;
constexpr double Q31 = 2.1460748e-6;
constexpr double Q33 = 2.2123015e-7;
constexpr double ROOT22 = 1.7891679e-6;
constexpr double ROOT44 = 7.3636953e-9;
constexpr double ROOT54 = 2.1765803e-9;
constexpr double ROOT32 = 3.7393792e-7;
constexpr double ROOT52 = 1.1428639e-7;
constexpr double FASX2 = 0.13130908;
constexpr double FASX4 = 2.8843198;
constexpr double FASX6 = 0.37448087;
constexpr double G22 = 5.7686396;
constexpr double G32 = 0.95240898;
constexpr double G44 = 1.8014998;
constexpr double G52 = 1.0508330;
constexpr double G54 = 4.4108898;
// The resonance integrator's step (minutes) and half its square.
constexpr double STEP = 720.0;
constexpr double STEP2 = 259200.0;
// Inclinations within 3 degrees of 0 or 180 leave out the node's terms.
constexpr double LOW_INCLINATION = 5.2359877e-2;

// 1950 January 0.0.
constexpr double JD_1950_JAN_0 = 2433281.5;

// Greenwich mean sidereal time (the 1982 expression) at a UT Julian date.
double sidereal_time(double jd) {
  const double t = (jd - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
  // Sidereal seconds of time, 240 to the degree. At J2000 t is 0, and 67310.54841 / 240 gives
  // 280.46 degrees, or 4.895 radians.
  double seconds = -6.2e-6 * t * t * t + 0.093104 * t * t + (876600.0 * 3600.0 + 8640184.812866) * t + 67310.54841;
  double angle = std::fmod(seconds * (angles::PI / 180.0) / 240.0, TWO_PI);
  // fmod keeps the sign of its argument, so dates before J2000 can come out negative and need a
  // turn added.
  if (angle < 0.0) angle += TWO_PI;
  return angle;
}

// The lunar and solar coefficients of one body's perturbation.
struct BodyTerms {
  // s1 to s4 scale the effects on eccentricity, inclination, mean anomaly and perigee; s5 to s7
  // and the z values hold the geometry. In each z group the last digit 1 or 3 marks a term from
  // one axis of the body's orbit and 2 the mixed term. The secular rates take the sums of 1 and 3,
  // the long-period terms their differences and the mixed term.
  double s1, s2, s3, s4, s5, s6, s7;
  double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

// The long-period coefficients of one body's terms (its orbit's
// eccentricity zecc, its mean anomaly at the epoch zm).
Sdp4Terms::LongPeriod long_period(const BodyTerms& b, double emsq, double zecc, double zm) {
  Sdp4Terms::LongPeriod p;
  // The factors ending in 2 and 3 pair with f2 and f3 in add_periodics; those ending in 4 carry
  // zecc and pair with the sine of the body's true anomaly.
  p.e2 = 2.0 * b.s1 * b.s6;
  p.e3 = 2.0 * b.s1 * b.s7;
  p.i2 = 2.0 * b.s2 * b.z12;
  p.i3 = 2.0 * b.s2 * (b.z13 - b.z11);
  p.l2 = -2.0 * b.s3 * b.z2;
  p.l3 = -2.0 * b.s3 * (b.z3 - b.z1);
  p.l4 = -2.0 * b.s3 * (-21.0 - 9.0 * emsq) * zecc;
  p.gh2 = 2.0 * b.s4 * b.z32;
  p.gh3 = 2.0 * b.s4 * (b.z33 - b.z31);
  p.gh4 = -18.0 * b.s4 * zecc;
  p.h2 = -2.0 * b.s2 * b.z22;
  p.h3 = -2.0 * b.s2 * (b.z23 - b.z21);
  p.zm = zm;
  return p;
}

// One body's long-period terms t minutes after the epoch (its mean motion
// zn, its orbit's eccentricity zecc), added to the sums.
struct Periodics {
  // h is the node's correction still multiplied by the sine of the inclination, and gh is the
  // perigee's correction with the node's share still inside. deep_space_periodics separates them.
  double e = 0.0, i = 0.0, l = 0.0, gh = 0.0, h = 0.0;
};
void add_periodics(const Sdp4Terms::LongPeriod& p, double t, double zn, double zecc, Periodics* sum) {
  const double zm = p.zm + zn * t;
  // The equation of the centre to first order in the eccentricity turns the body's mean anomaly
  // into its true anomaly.
  const double zf = zm + 2.0 * zecc * std::sin(zm);
  const double sinzf = std::sin(zf);
  // f2 equals -cos(2 zf) / 4 and f3 equals -sin(2 zf) / 4, so these terms swing twice in each
  // revolution of the body.
  const double f2 = 0.5 * sinzf * sinzf - 0.25;
  const double f3 = -0.5 * sinzf * std::cos(zf);
  sum->e += p.e2 * f2 + p.e3 * f3;
  sum->i += p.i2 * f2 + p.i3 * f3;
  sum->l += p.l2 * f2 + p.l3 * f3 + p.l4 * sinzf;
  sum->gh += p.gh2 * f2 + p.gh3 * f3 + p.gh4 * sinzf;
  sum->h += p.h2 * f2 + p.h3 * f3;
}

// The satellite's orbit as the lunar and solar terms see it.
struct OrbitShape {
  // betasq is 1 - e squared and rtemsq its root; the sines and cosines are of the inclination and
  // the argument of perigee. The node is absent because body_terms receives it combined with the
  // body's node.
  double em, emsq, betasq, rtemsq;
  double sinim, cosim, sinomm, cosomm;
  double xnoi;  // 1 / the mean motion
};

// The Moon's node and the orientation of its orbit on the day of the epoch
// (days from 1900 January 0.5).
struct MoonOrbit {
  double zcosil, zsinil, zsinhl, zcoshl;
  double gam;
  double zcosgl, zsingl;
};

MoonOrbit moon_orbit(double day) {
  MoonOrbit m;
  // The Moon's node on the ecliptic, moving backwards once in about 18.6 years. Its sign after
  // fmod does not matter, since it ends up inside sines and cosines.
  const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * day, TWO_PI);
  const double stem = std::sin(xnodce), ctem = std::cos(xnodce);
  // The Moon's inclination to the equator swings between about 18.3 and 28.6 degrees with the
  // node, so zsinil never reaches zero and can be divided by.
  m.zcosil = 0.91375164 - 0.03568096 * ctem;
  m.zsinil = std::sqrt(1.0 - m.zcosil * m.zcosil);
  m.zsinhl = 0.089683511 * stem / m.zsinil;
  // The positive root is right because zsinhl stays below about 0.29 in size: the Moon's node on
  // the equator never strays far from the equinox.
  m.zcoshl = std::sqrt(1.0 - m.zsinhl * m.zsinhl);
  m.gam = 5.8351514 + 0.0019443680 * day;
  double zx = 0.39785416 * stem / m.zsinil;
  const double zy = m.zcoshl * ctem + 0.91744867 * m.zsinhl * stem;
  zx = std::atan2(zx, zy);
  // gam is the longitude of the Moon's perigee. Subtracting the ecliptic node and adding the arc
  // between the two nodes measures the perigee from the Moon's node on the equator.
  zx = m.gam + zx - xnodce;
  m.zcosgl = std::cos(zx);
  m.zsingl = std::sin(zx);
  return m;
}

// The coefficients of one body's perturbation of the orbit: the body's
// perigee (zcosg, zsing), inclination (zcosi, zsini) and node (zcosh,
// zsinh) referred to the satellite's, and its strength cc.
BodyTerms body_terms(const OrbitShape& o, double zcosg, double zsing, double zcosi, double zsini, double zcosh,
                     double zsinh, double cc) {
  const double cosim = o.cosim, sinim = o.sinim, cosomm = o.cosomm, sinomm = o.sinomm, emsq = o.emsq;
  BodyTerms b;
  // a1, a7 and a8 are the components of the direction to the body's perigee, a3, a9 and a10 those
  // of the direction 90 degrees further along its orbit. Tilting them by the satellite's
  // inclination gives a1 to a4 in the satellite's orbit plane and a5 and a6 along its normal.
  const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
  const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
  const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
  const double a8 = zsing * zsini;
  const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
  const double a10 = zcosg * zsini;
  const double a2 = cosim * a7 + sinim * a8;
  const double a4 = cosim * a9 + sinim * a10;
  const double a5 = -sinim * a7 + cosim * a8;
  const double a6 = -sinim * a9 + cosim * a10;

  // Turning by the argument of perigee refers the in-plane components to the satellite's own
  // perigee: x1 and x2 lie along it, x3 and x4 across it.
  const double x1 = a1 * cosomm + a2 * sinomm;
  const double x2 = a3 * cosomm + a4 * sinomm;
  const double x3 = -a1 * sinomm + a2 * cosomm;
  const double x4 = -a3 * sinomm + a4 * cosomm;
  const double x5 = a5 * sinomm;
  const double x6 = a6 * sinomm;
  const double x7 = a5 * cosomm;
  const double x8 = a6 * cosomm;

  // z31 to z33 come first because z1 to z3 are built from them, here and again in the closing step
  // below.
  b.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
  b.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
  b.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
  b.z1 = 3.0 * (a1 * a1 + a2 * a2) + b.z31 * emsq;
  b.z2 = 6.0 * (a1 * a3 + a2 * a4) + b.z32 * emsq;
  b.z3 = 3.0 * (a3 * a3 + a4 * a4) + b.z33 * emsq;
  b.z11 = -6.0 * a1 * a5 + emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
  b.z12 = -6.0 * (a1 * a6 + a3 * a5) + emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
  b.z13 = -6.0 * a3 * a6 + emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
  b.z21 = 6.0 * a2 * a5 + emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
  b.z22 = 6.0 * (a4 * a5 + a2 * a6) + emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
  b.z23 = 6.0 * a4 * a6 + emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
  // Doubling and adding betasq * z31 leaves 6 (a1² + a2²) + (1 + e²) z31; the other two follow the
  // same pattern.
  b.z1 = b.z1 + b.z1 + o.betasq * b.z31;
  b.z2 = b.z2 + b.z2 + o.betasq * b.z32;
  b.z3 = b.z3 + b.z3 + o.betasq * b.z33;
  // Each factor builds on the ones before, so the order matters. s1 is proportional to the
  // eccentricity, so a circular orbit gets no secular change of eccentricity; s2 divides by
  // rtemsq, so the eccentricity must be below 1.
  b.s3 = cc * o.xnoi;
  b.s2 = -0.5 * b.s3 / o.rtemsq;
  b.s4 = b.s3 * o.rtemsq;
  b.s1 = -15.0 * o.em * b.s4;
  b.s5 = x1 * x3 + x2 * x4;
  b.s6 = x2 * x3 + x1 * x4;
  b.s7 = x2 * x4 - x1 * x3;
  return b;
}

// The secular rates of the Sun's (s) and the Moon's (l) terms.
void set_secular_rates(Sdp4Terms* d, const Sdp4Elements& e, const OrbitShape& o, const BodyTerms& s,
                       const BodyTerms& l) {
  const double emsq = o.emsq, sinim = o.sinim, cosim = o.cosim;
  // The node's rate is divided by the sine of the inclination, which would magnify it about 19
  // times at 3 degrees and without limit towards 0 or 180, so it is dropped there.
  const bool near_equatorial = e.xincl < LOW_INCLINATION || e.xincl > angles::PI - LOW_INCLINATION;
  const double ses = s.s1 * ZNS * s.s5;
  const double sis = s.s2 * ZNS * (s.z11 + s.z13);
  const double sls = -ZNS * s.s3 * (s.z1 + s.z3 - 14.0 - 6.0 * emsq);
  const double sghs = s.s4 * ZNS * (s.z31 + s.z33 - 6.0);
  double shs = near_equatorial ? 0.0 : -ZNS * s.s2 * (s.z21 + s.z23);
  if (sinim != 0.0) shs /= sinim;
  // The perigee is counted from the node, so the node's own motion times cos i is taken out of its
  // rate. The Moon's share gets the same correction below.
  const double sgs = sghs - cosim * shs;
  d->dedt = ses + l.s1 * ZNL * l.s5;
  d->didt = sis + l.s2 * ZNL * (l.z11 + l.z13);
  d->dmdt = sls - ZNL * l.s3 * (l.z1 + l.z3 - 14.0 - 6.0 * emsq);
  const double sghl = l.s4 * ZNL * (l.z31 + l.z33 - 6.0);
  const double shll = near_equatorial ? 0.0 : -ZNL * l.s2 * (l.z21 + l.z23);
  d->domdt = sgs + sghl;
  d->dnodt = shs;
  if (sinim != 0.0) {
    d->domdt -= cosim / sinim * shll;
    d->dnodt += shll / sinim;
  }
}

// The terms of the half-day resonance (an eccentric twelve-hour orbit),
// the sidereal time at the epoch theta.
void set_half_day_resonance(Sdp4Terms* d, const Sdp4Elements& e, const OrbitShape& o, double aonv, double theta) {
  const double em = o.em, emsq = o.emsq, nm = e.xnodp, sinim = o.sinim, cosim = o.cosim;
  const double cosisq = cosim * cosim;
  const double eoc = em * emsq;
  const double g201 = -0.306 - (em - 0.64) * 0.440;
  double g211, g310, g322, g410, g422, g520, g521, g532, g533;
  // The g values are polynomial fits in the eccentricity, joined at different limits. For example,
  // 0.68 takes the second set here, the quadratic for g520 and the first set for g521, g532 and
  // g533, while 0.72 takes the cubic for g520 and the second sets throughout.
  if (em <= 0.65) {
    g211 = 3.616 - 13.2470 * em + 16.2900 * emsq;
    g310 = -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc;
    g322 = -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc;
    g410 = -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc;
    g422 = -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc;
    g520 = -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc;
  } else {
    g211 = -72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc;
    g310 = -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc;
    g322 = -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc;
    g410 = -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc;
    g422 = -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc;
    if (em > 0.715) g520 = -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc;
    else g520 = 1464.74 - 4664.75 * em + 3763.64 * emsq;
  }
  if (em < 0.7) {
    g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq + 5542.21 * eoc;
    g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq + 5337.524 * eoc;
    g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq + 5341.4 * eoc;
  } else {
    g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq + 109377.94 * eoc;
    g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq + 146349.42 * eoc;
    g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq + 115605.82 * eoc;
  }
  const double sini2 = sinim * sinim;
  // The f values depend on the inclination alone and pair with the g values of the eccentricity in
  // the products below.
  const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
  const double f221 = 1.5 * sini2;
  const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
  const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
  const double f441 = 35.0 * sini2 * f220;
  const double f442 = 39.3750 * sini2 * sini2;
  const double f522 =
      9.84375 * sinim * (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) + 0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
  const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                               6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
  const double f542 = 29.53125 * sinim * (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
  const double f543 = 29.53125 * sinim * (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));
  const double xno2 = nm * nm;
  const double ainv2 = aonv * aonv;
  // temp1 gains one power of aonv, the inverse semi-major axis, for each degree of the harmonic:
  // squared for ROOT22, cubed for ROOT32, up to the fifth for ROOT52 and ROOT54. The ROOT44 and
  // ROOT54 terms are doubled.
  double temp1 = 3.0 * xno2 * ainv2;
  double temp = temp1 * ROOT22;
  d->d2201 = temp * f220 * g201;
  d->d2211 = temp * f221 * g211;
  temp1 *= aonv;
  temp = temp1 * ROOT32;
  d->d3210 = temp * f321 * g310;
  d->d3222 = temp * f322 * g322;
  temp1 *= aonv;
  temp = 2.0 * temp1 * ROOT44;
  d->d4410 = temp * f441 * g410;
  d->d4422 = temp * f442 * g422;
  temp1 *= aonv;
  temp = temp1 * ROOT52;
  d->d5220 = temp * f522 * g520;
  d->d5232 = temp * f523 * g532;
  temp = 2.0 * temp1 * ROOT54;
  d->d5421 = temp * f542 * g521;
  d->d5433 = temp * f543 * g533;
  // The resonance angle is the mean anomaly plus twice the node less twice the sidereal time. It
  // drifts slowly because two revolutions nearly match one turn of the Earth; deep_space_secular
  // undoes the same combination.
  d->xlamo = std::fmod(e.xmo + e.xnodeo + e.xnodeo - theta - theta, TWO_PI);
  // The mean motion nm is taken out because the integrator adds its own changing value xni back at
  // each step.
  d->xfact = e.xmdot + d->dmdt + 2.0 * (e.xnodot + d->dnodt - RPTIM) - nm;
}

// The terms of the one-day resonance (a geosynchronous orbit).
void set_synchronous_resonance(Sdp4Terms* d, const Sdp4Elements& e, const OrbitShape& o, double aonv, double theta) {
  const double emsq = o.emsq, nm = e.xnodp, sinim = o.sinim, cosim = o.cosim;
  const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
  const double g310 = 1.0 + 2.0 * emsq;
  const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
  const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
  const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
  double f330 = 1.0 + cosim;
  f330 = 1.875 * f330 * f330 * f330;
  // This local del1 is the factor common to all three terms, not the field of the same name, which
  // also takes its own inclination, eccentricity and harmonic factors.
  const double del1 = 3.0 * nm * nm * aonv * aonv;
  d->del2 = 2.0 * del1 * f220 * g200 * Q22;
  d->del3 = 3.0 * del1 * f330 * g300 * Q33 * aonv;
  d->del1 = del1 * f311 * g310 * Q31 * aonv;
  // The resonance angle here is the satellite's mean longitude measured from Greenwich, nearly
  // constant for a geosynchronous orbit.
  d->xlamo = std::fmod(e.xmo + e.xnodeo + e.omegao - theta, TWO_PI);
  d->xfact = e.xmdot + (e.omgdot + e.xnodot) - RPTIM + d->dmdt + d->domdt + d->dnodt - nm;
}

}  // namespace

void deep_space_init(Sdp4Terms* d, const Sdp4Elements& e) {
  // Clearing also sets resonance to 0 and atime to 0.0; the latter makes the first resonant call
  // of deep_space_secular start at the epoch.
  std::memset(d, 0, sizeof *d);
  // With the 18261.5 added below, the day count becomes epoch_jd - 2415020.0, the days from 1900
  // January 0.5 that moon_orbit takes.
  const double epoch = e.epoch_jd - JD_1950_JAN_0;
  const double em = e.eo;
  const double nm = e.xnodp;
  const double snodm = std::sin(e.xnodeo), cnodm = std::cos(e.xnodeo);
  const double emsq = em * em;
  const double betasq = 1.0 - emsq;
  const OrbitShape o = {
      .em = em,
      .emsq = emsq,
      .betasq = betasq,
      .rtemsq = std::sqrt(betasq),
      .sinim = std::sin(e.xincl),
      .cosim = std::cos(e.xincl),
      .sinomm = std::sin(e.omegao),
      .cosomm = std::cos(e.omegao),
      .xnoi = 1.0 / nm,
  };

  // The Moon's node and the orientation of its orbit on the day of the epoch.
  const double day = epoch + 18261.5;
  const MoonOrbit m = moon_orbit(day);

  // The Sun, then the Moon with its orbit referred to the satellite's node.
  const BodyTerms s = body_terms(o, ZCOSGS, ZSINGS, ZCOSIS, ZSINIS, cnodm, snodm, C1SS);
  // The two node arguments are the cosine and sine of the satellite's node minus the Moon's. The
  // Sun's node lies at the equinox, so its call passes the satellite's node unchanged.
  const BodyTerms l = body_terms(o, m.zcosgl, m.zsingl, m.zcosil, m.zsinil, m.zcoshl * cnodm + m.zsinhl * snodm,
                                 snodm * m.zcoshl - cnodm * m.zsinhl, C1L);
  d->moon = long_period(l, emsq, ZEL, std::fmod(4.7199672 + 0.22997150 * day - m.gam, TWO_PI));
  d->sun = long_period(s, emsq, ZES, std::fmod(6.2565837 + 0.017201977 * day, TWO_PI));
  // Must precede the resonance set-up, whose xfact uses the rates dmdt, dnodt and domdt.
  set_secular_rates(d, e, o, s, l);

  // The resonances.
  d->gsto = sidereal_time(e.epoch_jd);
  // Periods between 1200 and 1800 minutes count as one-day resonance; those from 680 to about 761
  // minutes, with an eccentricity of at least 0.5, as half-day. A 1436-minute orbit gives 0.004376
  // and falls in the first band. The bands do not overlap.
  if (nm < 0.0052359877 && nm > 0.0034906585) d->resonance = 1;
  if (nm >= 8.26e-3 && nm <= 9.24e-3 && em >= 0.5) d->resonance = 2;
  if (d->resonance == 0) return;
  const double theta = d->gsto;
  // Kepler's third law: the inverse semi-major axis from the mean motion.
  const double aonv = std::pow(nm / KE, TWO_THIRDS);
  if (d->resonance == 2) set_half_day_resonance(d, e, o, aonv, theta);
  else set_synchronous_resonance(d, e, o, aonv, theta);
}

void deep_space_secular(const Sdp4Terms* d, const Sdp4Elements& e, double t, Sdp4Mean* m) {
  m->em += d->dedt * t;
  m->inclm += d->didt * t;
  m->argpm += d->domdt * t;
  m->nodem += d->dnodt * t;
  m->mm += d->dmdt * t;
  // Without resonance the linear rates are the whole effect and m->nm stays as the caller set it.
  if (d->resonance == 0) return;

  // The resonance's mean longitude and mean motion, integrated from the
  // epoch in steps of half a day towards t, then by a Taylor series over
  // the rest.
  const double theta = std::fmod(d->gsto + t * RPTIM, TWO_PI);
  const double delt = t > 0.0 ? STEP : -STEP;
  double atime = d->atime, xni = d->xni, xli = d->xli;
  // Integration resumes from the saved step when t lies on the same side of the epoch and no
  // nearer to it; otherwise it restarts. After t = 2000 the saved atime is 1440, so t = 2500
  // continues from there, while t = 1000 starts over and stops at 720. The steps thus fall on the
  // same multiples of 720 whatever the order of calls.
  if (atime == 0.0 || t * atime <= 0.0 || std::fabs(t) < std::fabs(atime)) {
    atime = 0.0;
    xni = e.xnodp;
    xli = d->xlamo;
  }
  double xndt = 0.0, xldot = 0.0, xnddt = 0.0, ft = 0.0;
  for (;;) {
    if (d->resonance != 2) {
      // xndt is the rate of the mean motion, xldot the rate of the resonance angle, and xnddt the
      // rate of xndt, obtained by the chain rule when the cosine sum is multiplied by xldot.
      xndt = d->del1 * std::sin(xli - FASX2) + d->del2 * std::sin(2.0 * (xli - FASX4)) +
             d->del3 * std::sin(3.0 * (xli - FASX6));
      xldot = xni + d->xfact;
      xnddt = d->del1 * std::cos(xli - FASX2) + 2.0 * d->del2 * std::cos(2.0 * (xli - FASX4)) +
              3.0 * d->del3 * std::cos(3.0 * (xli - FASX6));
      xnddt *= xldot;
    } else {
      // The perigee is taken at the integrator's time, not at t, because the derivatives belong to
      // the step at atime.
      const double xomi = e.omegao + e.omgdot * atime;
      const double x2omi = xomi + xomi;
      const double x2li = xli + xli;
      xndt = d->d2201 * std::sin(x2omi + xli - G22) + d->d2211 * std::sin(xli - G22) +
             d->d3210 * std::sin(xomi + xli - G32) + d->d3222 * std::sin(-xomi + xli - G32) +
             d->d4410 * std::sin(x2omi + x2li - G44) + d->d4422 * std::sin(x2li - G44) +
             d->d5220 * std::sin(xomi + xli - G52) + d->d5232 * std::sin(-xomi + xli - G52) +
             d->d5421 * std::sin(xomi + x2li - G54) + d->d5433 * std::sin(-xomi + x2li - G54);
      xldot = xni + d->xfact;
      xnddt = d->d2201 * std::cos(x2omi + xli - G22) + d->d2211 * std::cos(xli - G22) +
              d->d3210 * std::cos(xomi + xli - G32) + d->d3222 * std::cos(-xomi + xli - G32) +
              d->d5220 * std::cos(xomi + xli - G52) + d->d5232 * std::cos(-xomi + xli - G52) +
              2.0 * (d->d4410 * std::cos(x2omi + x2li - G44) + d->d4422 * std::cos(x2li - G44) +
                     d->d5421 * std::cos(xomi + x2li - G54) + d->d5433 * std::cos(-xomi + x2li - G54));
      xnddt *= xldot;
    }
    // Tested after the derivatives are computed, so on leaving they match the state at atime. At t
    // = 720 exactly one more step is taken and ft becomes 0.
    if (std::fabs(t - atime) < STEP) {
      ft = t - atime;
      break;
    }
    // delt carries the direction, but STEP2 is half a square and stays positive when stepping
    // backwards.
    xli += xldot * delt + xndt * STEP2;
    xni += xndt * delt + xnddt * STEP2;
    atime += delt;
  }
  // The state saved is that of the last whole step, not of t, so the remainder ft never enters a
  // later call.
  d->atime = atime;
  d->xli = xli;
  d->xni = xni;
  const double nm = xni + xndt * ft + xnddt * ft * ft * 0.5;
  const double xl = xli + xldot * ft + xndt * ft * ft * 0.5;
  // Solves the resonance angle for the mean anomaly, replacing the linear value set above. It
  // needs the node and perigee already advanced to t; the angle is not reduced to one turn.
  if (d->resonance != 1) m->mm = xl - 2.0 * m->nodem + 2.0 * theta;
  else m->mm = xl - m->nodem - m->argpm + theta;
  m->nm = nm;
}

void deep_space_periodics(const Sdp4Terms* d, double t, Sdp4Osculating* p) {
  Periodics sum;
  add_periodics(d->sun, t, ZNS, ZES, &sum);
  add_periodics(d->moon, t, ZNL, ZEL, &sum);
  const double pe = sum.e;
  const double pinc = sum.i;
  const double pl = sum.l;
  double pgh = sum.gh;
  double ph = sum.h;
  p->inclp += pinc;
  p->ep += pe;
  const double sinip = std::sin(p->inclp), cosip = std::cos(p->inclp);
  // The direct form divides by the sine of the inclination, so it is kept for inclinations of 0.2
  // radians (11.5 degrees) and more, tested after the correction. ph must be divided before pgh
  // uses it.
  if (p->inclp >= 0.2) {
    ph /= sinip;
    pgh -= cosip * ph;
    p->argpp += pgh;
    p->nodep += ph;
    p->mp += pl;
    return;
  }
  // Lyddane's form: the node and perigee through the components of the
  // inclination vector.
  const double sinop = std::sin(p->nodep), cosop = std::cos(p->nodep);
  double alfdp = sinip * sinop;
  double betdp = sinip * cosop;
  // First-order changes of sin i sin(node) and sin i cos(node). ph still contains the factor sin
  // i, so no division is needed and the form holds down to zero inclination.
  const double dalf = ph * cosop + pinc * cosip * sinop;
  const double dbet = -ph * sinop + pinc * cosip * cosop;
  alfdp += dalf;
  betdp += dbet;
  p->nodep = std::fmod(p->nodep, TWO_PI);
  // The sum of mean anomaly, perigee and cos i times the node stays well defined when the node
  // itself hardly is. dls is its change, including that of cos i; the perigee is recovered from
  // the sum at the end.
  double xls = p->mp + p->argpp + cosip * p->nodep;
  const double dls = pl + pgh - pinc * p->nodep * sinip;
  xls += dls;
  const double xnoh = p->nodep;
  p->nodep = std::atan2(alfdp, betdp);
  // atan2 answers within half a turn of zero, so the new node is brought to the same turn as the
  // old one: from 6.2, a result of -0.05 becomes 6.233. Otherwise the perigee below would jump by
  // 2 pi cos i.
  if (std::fabs(xnoh - p->nodep) > angles::PI) {
    if (p->nodep < xnoh) p->nodep += TWO_PI;
    else p->nodep -= TWO_PI;
  }
  p->mp += pl;
  // Relies on the mean anomaly and node being updated already, so that the three again add up to
  // xls.
  p->argpp = xls - p->mp - cosip * p->nodep;
}
