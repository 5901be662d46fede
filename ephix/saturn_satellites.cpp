// Saturn's satellites I-VIII (saturn_satellite): the method of J. Meeus,
// Astronomical Algorithms (2nd ed., 1998), chapter 46, after the theories
// of G. Dourneau as arranged by D. Harper and D. B. Taylor.  The figures
// are typed in as published there.  The theory gives each satellite's
// orbit about Saturn's equator, referred to the ecliptic and equinox of
// B1950; the result is carried to the ecliptic and equinox of date.
#include <cmath>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "ephix/satellite_theories.h"

namespace ephix {
namespace {

// Angles in this theory are held in degrees and converted at each trigonometric call. They are
// left unreduced and may run to many turns; the sine and cosine take that up.
double sind(double degrees) { return std::sin(degrees * angles::RADIANS_PER_DEGREE); }
double cosd(double degrees) { return std::cos(degrees * angles::RADIANS_PER_DEGREE); }
double atan2d(double y, double x) { return std::atan2(y, x) / angles::RADIANS_PER_DEGREE; }

// Saturn's equator on the ecliptic of B1950: its inclination and the
// longitude of its ascending node (degrees).
constexpr double kEquatorInclination = 28.0817;
constexpr double kEquatorNode = 168.8112;
// B1950.0 as a Julian date.
constexpr double kB1950 = 2433282.4235;

// One satellite's orbit: true longitude lambda, inclination gamma and node
// omega on the ecliptic of B1950 (degrees), radius r in Saturn radii.
struct Orbit {
  // As saturn_satellite uses them, gamma is the tilt to Saturn's equator. omega is a broken angle:
  // along the ecliptic to the equator's node at 168.8112, then along the equator to the orbit's
  // node. lambda goes on from there along the orbit, so lambda - omega is the satellite's angle
  // from that node.
  double lambda, gamma, omega, r;
};

// The time arguments of the theory.
struct Times {
  // The t values are days, Julian years or centuries from several different starting dates, so one
  // cannot stand in for another even where the units agree. The W values are degrees, while e1 is
  // a plain ratio.
  double t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11;
  double W0, W1, W2, W3, W4, W5, W6, W7, W8;
  double e1;
};

Times times_at(double jd) {
  Times t{};
  t.t1 = jd - 2411093.0;
  t.t2 = t.t1 / epochs::DAYS_PER_JULIAN_YEAR;
  // A calendar year rather than an elapsed time: jd 2433282.423 gives 1950.0, which W0 then
  // compares with 1866.39.
  t.t3 = (jd - 2433282.423) / epochs::DAYS_PER_JULIAN_YEAR + 1950.0;
  t.t4 = jd - 2411368.0;
  t.t5 = t.t4 / epochs::DAYS_PER_JULIAN_YEAR;
  t.t6 = jd - 2415020.0;
  t.t7 = t.t6 / epochs::DAYS_PER_JULIAN_CENTURY;
  t.t8 = t.t6 / epochs::DAYS_PER_JULIAN_YEAR;
  t.t9 = (jd - 2442000.5) / epochs::DAYS_PER_JULIAN_YEAR;
  t.t10 = jd - 2409786.0;
  t.t11 = t.t10 / epochs::DAYS_PER_JULIAN_CENTURY;
  t.W0 = 5.095 * (t.t3 - 1866.39);
  t.W1 = 74.4 + 32.39 * t.t2;
  t.W2 = 134.3 + 92.62 * t.t2;
  t.W3 = 42.0 - 0.5118 * t.t5;
  t.W4 = 276.59 + 0.5118 * t.t5;
  t.W5 = 267.2635 + 1222.1136 * t.t7;
  t.W6 = 175.4762 + 1221.5515 * t.t7;
  t.W7 = 2.4891 + 0.002435 * t.t7;
  t.W8 = 113.35 - 0.2597 * t.t7;
  t.e1 = 0.05589 - 0.000346 * t.t7;
  return t;
}

// The orbit of satellites V to VIII from their elements as the theory
// gives them: mean longitude, longitude of the pericentre, eccentricity,
// semi-major axis, and inclination and node on the ecliptic of B1950
// (degrees); the result is referred to Saturn's equator.
Orbit from_elements(double lambda_mean, double p, double e, double a, double i, double node) {
  double M = (lambda_mean - p) * angles::RADIANS_PER_DEGREE;
  double e2 = e * e, e3 = e2 * e, e4 = e3 * e, e5 = e4 * e;
  // The equation of the centre as a series up to e^5, in radians because M is; it must be turned
  // into degrees before it joins lambda_mean below.
  double C = (2 * e - 0.25 * e3 + 0.0520833333 * e5) * std::sin(M) + (1.25 * e2 - 0.458333333 * e4) * std::sin(2 * M) +
             (1.083333333 * e3 - 0.671875 * e5) * std::sin(3 * M) + 1.072917 * e4 * std::sin(4 * M) +
             1.142708 * e5 * std::sin(5 * M);
  Orbit o{};
  o.r = a * (1 - e2) / (1 + e * std::cos(M + C));
  double g = node - kEquatorNode;
  // a1 and a2 are sin(gamma) times the sine and cosine of u, from the spherical triangle of
  // ecliptic, equator and orbit. With i = 28.0362 and node = 168.8025 the orbit is tilted about
  // 0.0457 degrees to the equator. A tilt of exactly zero gives u = 0 through atan2(0, 0).
  double a1 = sind(i) * sind(g);
  double a2 = cosd(kEquatorInclination) * sind(i) * cosd(g) - sind(kEquatorInclination) * cosd(i);
  o.gamma = std::asin(std::sqrt(a1 * a1 + a2 * a2)) / angles::RADIANS_PER_DEGREE;
  // The arc along the equator from its ecliptic node to the orbit's node; atan2 keeps the
  // quadrant, which the arcsine for gamma cannot give.
  double u = atan2d(a1, a2);
  o.omega = kEquatorNode + u;
  double h = cosd(kEquatorInclination) * sind(i) - sind(kEquatorInclination) * cosd(i) * cosd(g);
  // The arc along the orbit from its ecliptic node to its node on the equator.
  double psi = atan2d(sind(kEquatorInclination) * sind(g), h);
  // Subtracting omega from this leaves lambda_mean + C - node - psi, the angle along the orbit
  // from its node on the equator. The u - g - psi part therefore has to stay in step with omega.
  o.lambda = lambda_mean + C / angles::RADIANS_PER_DEGREE + u - g - psi;
  return o;
}

Orbit mimas_orbit(const Times& t) {
  Orbit o{};
  double L = 127.64 + 381.994497 * t.t1 - 43.57 * sind(t.W0) - 0.720 * sind(3 * t.W0) - 0.02144 * sind(5 * t.W0);
  double p = 106.1 + 365.549 * t.t2;
  double M = L - p;
  // Here the equation of the centre is in degrees, unlike C in from_elements: 2.18287 is about
  // twice the eccentricity 0.01905 turned into degrees.
  double C = 2.18287 * sind(M) + 0.025988 * sind(2 * M) + 0.00043 * sind(3 * M);
  o.lambda = L + C;
  o.r = 3.06879 / (1 + 0.01905 * cosd(M + C));
  o.gamma = 1.563;
  o.omega = 54.5 - 365.072 * t.t2;
  return o;
}

// The W1 and W2 terms in the longitude have the opposite signs in dione_orbit, so the two
// satellites are displaced in opposite senses by shared arguments.
Orbit enceladus_orbit(const Times& t) {
  Orbit o{};
  double L = 200.317 + 262.7319002 * t.t1 + 0.25667 * sind(t.W1) + 0.20883 * sind(t.W2);
  double p = 309.107 + 123.44121 * t.t2;
  double M = L - p;
  double C = 0.55577 * sind(M) + 0.00168 * sind(2 * M);
  o.lambda = L + C;
  o.r = 3.94118 / (1 + 0.00485 * cosd(M + C));
  o.gamma = 0.0262;
  o.omega = 348.0 - 151.95 * t.t2;
  return o;
}

// A circular orbit: the radius is constant and there is no equation of the centre. The W0 terms
// are the counterpart, with opposite signs, of those in mimas_orbit.
Orbit tethys_orbit(const Times& t) {
  Orbit o{};
  o.lambda = 285.306 + 190.69791226 * t.t1 + 2.063 * sind(t.W0) + 0.03409 * sind(3 * t.W0) + 0.001015 * sind(5 * t.W0);
  o.r = 4.880998;
  o.gamma = 1.0976;
  o.omega = 111.33 - 72.2441 * t.t2;
  return o;
}

Orbit dione_orbit(const Times& t) {
  Orbit o{};
  double L = 254.712 + 131.53493193 * t.t1 - 0.0215 * sind(t.W1) - 0.01733 * sind(t.W2);
  double p = 174.8 + 30.820 * t.t2;
  double M = L - p;
  double C = 0.24717 * sind(M) + 0.00033 * sind(2 * M);
  o.lambda = L + C;
  o.r = 6.24871 / (1 + 0.002157 * cosd(M + C));
  o.gamma = 0.0139;
  o.omega = 232.0 - 30.27 * t.t2;
  return o;
}

Orbit rhea_orbit(const Times& t) {
  double pp = 342.7 + 10.057 * t.t2;
  // Eccentricity and pericentre come from adding two vectors of lengths 0.000265 and 0.001. Their
  // sum is between 0.000735 and 0.001265 long, never zero, so the direction p is always defined.
  double a1 = 0.000265 * sind(pp) + 0.001 * sind(t.W4);
  double a2 = 0.000265 * cosd(pp) + 0.001 * cosd(t.W4);
  double e = std::sqrt(a1 * a1 + a2 * a2);
  double p = atan2d(a1, a2);
  double N = 345.0 - 10.057 * t.t2;
  double lam = 359.244 + 79.69004720 * t.t1 + 0.086754 * sind(N);
  double i = 28.0362 + 0.346898 * cosd(N) + 0.01930 * cosd(t.W3);
  double node = 168.8025 + 0.736936 * sind(N) + 0.041 * sind(t.W3);
  return from_elements(lam, p, e, 8.725924, i, node);
}

Orbit titan_orbit(const Times& t) {
  double L = 261.1582 + 22.57697855 * t.t4 + 0.074025 * sind(t.W3);
  double i1 = 27.45141 + 0.295999 * cosd(t.W3);
  double node1 = 168.66925 + 0.628808 * sind(t.W3);
  double a1 = sind(t.W7) * sind(node1 - t.W8);
  double a2 = cosd(t.W7) * sind(i1) - sind(t.W7) * cosd(i1) * cosd(node1 - t.W8);
  double g0 = 102.8623;
  double psi = atan2d(a1, a2);
  double s = std::sqrt(a1 * a1 + a2 * a2);
  double g = t.W4 - node1 - psi;
  double w = 0.0;
  // w and g depend on each other, so they are solved by repeated substitution. A round shrinks the
  // error by a factor of at least 76 (0.37515 x 2 in radians is 0.0131), so three rounds bring a
  // start up to 0.54 degrees off to about a millionth of a degree. g is renewed last because e1
  // below needs the value that matches w.
  for (int k = 0; k < 3; k++) {
    w = t.W4 + 0.37515 * (sind(2 * g) - sind(2 * g0));
    g = w - node1 - psi;
  }
  double e1 = 0.029092 + 0.00019048 * (cosd(2 * g) - cosd(2 * g0));
  double q = 2 * (t.W5 - w);
  double b1 = sind(i1) * sind(node1 - t.W8);
  double b2 = cosd(t.W7) * sind(i1) * cosd(node1 - t.W8) - sind(t.W7) * cosd(i1);
  double theta = atan2d(b1, b2) + t.W8;
  double e = e1 + 0.002778797 * e1 * cosd(q);
  double p = w + 0.159215 * sind(q);
  double u = 2 * t.W5 - 2 * theta + psi;
  double h = 0.9375 * e1 * e1 * sind(q) + 0.1875 * s * s * sind(2 * (t.W5 - theta));
  // t.e1 and the local e1 are different eccentricities: the local one, built from g above, enters
  // only through h.
  double lam = L - 0.254744 * (t.e1 * sind(t.W6) + 0.75 * t.e1 * t.e1 * sind(2 * t.W6) + h);
  double i = i1 + 0.031843 * s * cosd(u);
  // Dividing by sin(i1) turns a shift across the orbit's pole into a shift of the node. i1 stays
  // between 27.155 and 27.748 degrees, so the divisor stays well away from zero.
  double node = node1 + 0.031843 * s * sind(u) / sind(i1);
  return from_elements(lam, p, e, 20.216193, i, node);
}

// Unlike the other orbits sent to from_elements with a constant semi-major axis, this one varies
// in all six elements, mostly with eta (about 640 days a turn) and the slower zeta.
Orbit hyperion_orbit(const Times& t) {
  double eta = 92.39 + 0.5621071 * t.t6;
  double zeta = 148.19 - 19.18 * t.t8;
  double theta = 184.8 - 35.41 * t.t9;
  double theta1 = theta - 7.5;
  double as = 176.0 + 12.22 * t.t8;
  double bs = 8.0 + 24.44 * t.t8;
  double cs = bs + 5.0;
  double w = 69.898 - 18.67088 * t.t8;
  double phi = 2 * (w - t.W5);
  double chi = 94.9 - 2.292 * t.t8;
  double a = 24.50601 - 0.08686 * cosd(eta) - 0.00166 * cosd(zeta + eta) + 0.00175 * cosd(zeta - eta);
  // The amplitudes keep e between about 0.074 and 0.133, small enough for the fifth-order series
  // in from_elements.
  double e = 0.103458 - 0.004099 * cosd(eta) - 0.000167 * cosd(zeta + eta) + 0.000235 * cosd(zeta - eta) +
             0.02303 * cosd(zeta) - 0.00212 * cosd(2 * zeta);
  double p = w + 0.15648 * sind(chi) - 0.4457 * sind(eta) - 0.2657 * sind(zeta + eta) - 0.3573 * sind(zeta - eta) -
             12.872 * sind(zeta) + 1.668 * sind(2 * zeta) - 0.2419 * sind(3 * zeta) - 0.07 * sind(4 * zeta);
  double lam = 177.047 + 16.91993829 * t.t6 + 0.15648 * sind(chi) + 9.142 * sind(eta) + 0.007 * sind(2 * eta) -
               0.014 * sind(3 * eta) + 0.2275 * sind(zeta + eta) + 0.2112 * sind(zeta - eta) - 0.26 * sind(zeta) -
               0.0098 * sind(2 * zeta) - 0.013 * sind(as) + 0.017 * sind(bs) - 0.0303 * sind(phi);
  double i = 27.3347 + 0.643486 * cosd(chi) + 0.315 * cosd(t.W3) + 0.018 * cosd(theta) - 0.018 * cosd(cs);
  double node = 168.6812 + 1.40136 * cosd(chi) + 0.68599 * sind(t.W3) - 0.0392 * sind(cs) + 0.0366 * sind(theta1);
  return from_elements(lam, p, e, a, i, node);
}

Orbit iapetus_orbit(const Times& t) {
  // Titan's mean longitude as in titan_orbit, without its W3 term; it serves here for the terms
  // that depend on Titan's place. The two copies of these figures belong together.
  double L = 261.1582 + 22.57697855 * t.t4;
  double w1 = 91.796 + 0.562 * t.t7;
  double psi = 4.367 - 0.195 * t.t7;
  double theta = 146.819 - 3.198 * t.t7;
  double phi = 60.470 + 1.521 * t.t7;
  double PHI = 205.055 - 2.091 * t.t7;
  double e1 = 0.028298 + 0.001156 * t.t11;
  double w0 = 352.91 + 11.71 * t.t11;
  double mu = 76.3852 + 4.53795125 * t.t10;
  // Nested polynomials in centuries, where the inner signs combine: i1 is 18.4602 - 0.9518 T -
  // 0.072 T^2 + 0.0054 T^3, and node1 is 143.198 - 3.919 T + 0.116 T^2 + 0.008 T^3.
  double i1 = 18.4602 - t.t11 * (0.9518 + t.t11 * (0.072 - t.t11 * 0.0054));
  double node1 = 143.198 - t.t11 * (3.919 - t.t11 * (0.116 + t.t11 * 0.008));
  double l = mu - w0;
  double g = w0 - node1 - psi;
  double g1 = w0 - node1 - phi;
  double ls = t.W5 - w1;
  double gs = w1 - theta;
  double lT = L - t.W4;
  double gT = t.W4 - PHI;
  double u1 = 2 * (l + g - ls - gs);
  double u2 = l + g1 - lT - gT;
  double u3 = l + 2 * (g - ls - gs);
  double u4 = lT + gT - g1;
  double u5 = 2 * (ls + gs);
  double a = 58.935028 + 0.004638 * cosd(u1) + 0.058222 * cosd(u2);
  double e = e1 - 0.0014097 * cosd(g1 - gT) + 0.0003733 * cosd(u5 - 2 * g) + 0.0001180 * cosd(u3) +
             0.0002408 * cosd(l) + 0.0002849 * cosd(l + u2) + 0.0006190 * cosd(u4);
  double w = 0.08077 * sind(g1 - gT) + 0.02139 * sind(u5 - 2 * g) - 0.00676 * sind(u3) + 0.01380 * sind(l) +
             0.01632 * sind(l + u2) + 0.03547 * sind(u4);
  // The sum w is a shift already multiplied by the eccentricity, so it is divided by e1 to become
  // an angle: the 0.08077 term moves the pericentre by up to about 2.85 degrees. The divisor is
  // the slowly changing e1, not the perturbed e.
  double p = w0 + w / e1;
  double lam = mu - 0.04299 * sind(u2) - 0.00789 * sind(u1) - 0.06312 * sind(ls) - 0.00295 * sind(2 * ls) -
               0.02231 * sind(u5) + 0.00650 * sind(u5 + psi);
  double i = i1 + 0.04204 * cosd(u5 + psi) + 0.00235 * cosd(l + g1 + lT + gT + phi) + 0.00360 * cosd(u2 + phi);
  double w2 = 0.04204 * sind(u5 + psi) + 0.00235 * sind(l + g1 + lT + gT + phi) + 0.00358 * sind(u2 + phi);
  // The same step as for Titan's node: at i1 = 18.4602 the 0.04204 term becomes about 0.133
  // degrees.
  double node = node1 + w2 / sind(i1);
  return from_elements(lam, p, e, a, i, node);
}

Orbit orbit_of(int index, const Times& t) {
  switch (index) {
    case 0: return mimas_orbit(t);
    case 1: return enceladus_orbit(t);
    case 2: return tethys_orbit(t);
    case 3: return dione_orbit(t);
    case 4: return rhea_orbit(t);
    case 5: return titan_orbit(t);
    case 6: return hyperion_orbit(t);
    case 7: return iapetus_orbit(t);
    default: return Orbit{};
  }
}

// Coordinates about Saturn's equator (x towards the equator's node on the
// ecliptic) to the ecliptic and equinox of B1950.
void equator_to_b1950_ecliptic(const double in[3], double out[3]) {
  // A turn about x by the inclination, then about z by the node. The equator's pole (0, 0, 1)
  // comes out as about (0.091, 0.462, 0.882).
  double a1 = in[0];
  double b1 = cosd(kEquatorInclination) * in[1] - sind(kEquatorInclination) * in[2];
  double c1 = sind(kEquatorInclination) * in[1] + cosd(kEquatorInclination) * in[2];
  out[0] = cosd(kEquatorNode) * a1 - sind(kEquatorNode) * b1;
  out[1] = sind(kEquatorNode) * a1 + cosd(kEquatorNode) * b1;
  out[2] = c1;
}

// A vector of the ecliptic and equinox of B1950 carried to the ecliptic and
// equinox of the TD date jd.
void b1950_to_date(double v[3], double jd) {
  double T1950 = (kB1950 - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
  double T = (jd - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
  // The precession matrix works on equatorial vectors, so the vector goes from ecliptic to equator
  // with the obliquity of 1950, is precessed, and returns with the obliquity of date. Each
  // obliquity must belong to its own epoch, and the order cannot be changed.
  rotate_vector_about_x(v, mean_obliquity(T1950));
  double m[3][3];
  precession_matrix(epochs::jd_to_epoch(kB1950), epochs::jd_to_epoch(jd), m);
  // v is both input and output here, so this step relies on the multiplication accepting the same
  // array for both.
  multiply_matrix_vector(m, v, v);
  rotate_vector_about_x(v, -mean_obliquity(T));
}

}  // namespace

// Takes the equator's z axis through the same two rotations as the satellite positions, so the
// pole and the positions share one frame. jd is not checked here as it is in saturn_satellite.
void saturn_pole(double jd, double pole[3]) {
  const double z[3] = {0.0, 0.0, 1.0};
  equator_to_b1950_ecliptic(z, pole);
  b1950_to_date(pole, jd);
}

// Gives the position relative to Saturn's centre in AU and returns 0, or returns -1 for an index
// outside 0 to 7 or a date that is not finite. jd is used as it stands, with no allowance for
// light time.
int saturn_satellite(double jd, double out[3], int index, int /*flags*/) {
  // Cleared before the checks, so that a rejected call leaves zeros rather than old values.
  out[0] = out[1] = out[2] = 0.0;
  if (index < 0 || index > 7 || !std::isfinite(jd)) return -1;
  const Orbit o = orbit_of(index, times_at(jd));
  // The position in the satellite's orbit, x towards Saturn's equator node.
  double u = o.lambda - o.omega;
  // The orbit's node measured from the equator's own node, which is the x axis
  // equator_to_b1950_ecliptic expects. At u = 0 the vector is r (cos w, sin w, 0), in the
  // equator's plane.
  double w = o.omega - kEquatorNode;
  double v[3] = {o.r * (cosd(u) * cosd(w) - sind(u) * cosd(o.gamma) * sind(w)),
                 o.r * (sind(u) * cosd(w) * cosd(o.gamma) + cosd(u) * sind(w)), o.r * sind(u) * sind(o.gamma)};
  equator_to_b1950_ecliptic(v, out);
  b1950_to_date(out, jd);
  // The kilometres cancel, leaving 1/2475: Titan's 20.216193 radii become about 0.008168 AU.
  const double scale = SATURN_THEORY_RADIUS_KM / KM_PER_AU;
  for (int c = 0; c < 3; c++) out[c] *= scale;
  return 0;
}

}  // namespace ephix
