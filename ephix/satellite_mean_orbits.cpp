// Planetary satellites on precessing Keplerian mean orbits: the nine
// satellites by index (ordinal 7) and the small satellites by their
// standard id (ordinal 24).
//
// Each orbit is a Keplerian ellipse about its Laplace plane whose
// pericentre and node turn at constant rates.  The elements are the mean
// orbital elements of the JPL Solar System Dynamics group ("Planetary
// Satellite Mean Elements", epoch 2000 January 1.5 TDB): semi-major axis,
// eccentricity, argument of pericentre, mean anomaly, inclination and node
// on the Laplace plane, mean motion, and the pole of the Laplace plane in
// the ICRF (J2000 equator).  The node is counted from the ascending node of
// the Laplace plane on the J2000 equator.  Where the table has no apsidal
// or nodal period the rates are those of the planet's oblateness (J2) on
// that orbit.  Orbits referred to the ecliptic carry the ecliptic's pole.
// Every pole is the one about which the satellite's orbit runs forwards
// (for Uranus the opposite of the IAU north pole; Triton's and Prospero's
// inclinations above 90 degrees make them retrograde).  The mean anomalies
// at the epoch of Phobos, Deimos and Uranus' five are those that bring the
// orbits into agreement with python3-ephem (tools/satellite-reference).
#include <array>
#include <cmath>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "ephix/satellite_theories.h"

namespace ephix {
namespace {

// The oblateness of a planet: J2 and the reference radius it goes with (km).
struct Oblateness {
  double j2, radius_km;
};
constexpr Oblateness kMars{1.96045e-3, 3396.2};
constexpr Oblateness kJupiter{14.6966e-3, 71492.0};
constexpr Oblateness kSaturn{16.2907e-3, 60330.0};
constexpr Oblateness kUranus{3.34343e-3, 26200.0};
constexpr Oblateness kNeptune{3.4083e-3, 25225.0};
constexpr Oblateness kPluto{0.0, 1188.3};

// The J2000 ecliptic pole (ICRF right ascension and declination, degrees).
constexpr double kEclipticPoleRa = 270.0;
constexpr double kEclipticPoleDec = 66.560709;

struct MeanOrbit {
  int id;
  double a_km;
  double e;
  double w_deg;        // argument of pericentre at the epoch
  double M_deg;        // mean anomaly at the epoch
  double i_deg;        // inclination on the Laplace plane
  double node_deg;     // node on the Laplace plane at the epoch
  double n_deg_day;    // mean motion (of the mean longitude)
  double pw_years;     // period of the argument of pericentre (0: from J2)
  double pnode_years;  // period of the node (0: from J2)
  double pole_ra_deg;  // pole of the Laplace plane
  double pole_dec_deg;
  const Oblateness* planet;
};

// The nine satellites of ordinal 7, in the order of their index.
constexpr std::array<MeanOrbit, 9> kIndexed = {{
    {701, 190900.0, 0.0012, 115.349, 65.157, 0.041, 22.394, 142.8356681, 0, 0, 77.311, 15.175, &kUranus},   // Ariel
    {702, 266000.0, 0.0039, 84.709, 132.849, 0.128, 33.485, 86.8688923, 0, 0, 77.311, 15.175, &kUranus},    // Umbriel
    {703, 436300.0, 0.0011, 284.400, 257.290, 0.079, 99.771, 41.3514316, 0, 0, 77.311, 15.175, &kUranus},   // Titania
    {704, 583500.0, 0.0014, 104.400, 328.331, 0.068, 279.771, 26.7394932, 0, 0, 77.311, 15.175, &kUranus},  // Oberon
    {705, 129900.0, 0.0013, 68.312, 293.190, 4.338, 326.438, 254.6906892, 0, 0, 77.311, 15.175, &kUranus},  // Miranda
    {401, 9376.0, 0.0151, 150.057, 215.795, 1.075, 207.784, 1128.8447569, 1.1316, 2.2617, 317.671, 52.893, &kMars},
    {402, 23458.0, 0.0002, 260.729, 333.801, 1.788, 24.525, 285.1618790, 27.3703, 54.5367, 316.657, 53.529, &kMars},
    {801, 354759.0, 0.0000, 0.0, 264.775, 156.865, 177.608, 61.2572637, 0, 0, 299.456, 43.414, &kNeptune},  // Triton
    {901, 19591.0, 0.0002, 146.106, 131.070, 0.080, 26.928, 56.3625210, 0, 0, 132.993, -6.163, &kPluto},    // Charon
}};

// The small satellites of ordinal 24, by standard id.
constexpr std::array<MeanOrbit, 25> kById = {{
    {505, 181366.0, 0.0032, 155.873, 185.194, 0.380, 108.946, 722.6314560, 0, 0, 268.057, 64.495, &kJupiter},
    {514, 221889.0, 0.0176, 234.269, 135.956, 1.076, 235.694, 533.7004100, 0, 0, 268.057, 64.495, &kJupiter},
    {515, 129000.0, 0.0018, 328.047, 135.673, 0.054, 228.378, 1206.9950400, 0, 0, 268.057, 64.495, &kJupiter},
    {516, 128000.0, 0.0012, 297.177, 276.047, 0.019, 146.912, 1221.2547301, 0, 0, 268.057, 64.495, &kJupiter},
    {615, 137670.0, 0.0012, 332.199, 196.218, 0.003, 250.001, 598.3099000, 0, 0, 40.589, 83.537, &kSaturn},
    {616, 139380.0, 0.0022, 63.199, 308.390, 0.008, 259.504, 587.2852000, 0, 0, 40.589, 83.537, &kSaturn},
    {617, 141720.0, 0.0042, 183.009, 147.339, 0.050, 327.007, 572.7891000, 0, 0, 40.589, 83.537, &kSaturn},
    {618, 133584.0, 0.0000, 0.0, 189.419, 0.000, 0.0, 626.0317000, 0, 0, 40.589, 83.537, &kSaturn},
    {706, 49770.0, 0.0003, 136.827, 254.805, 0.085, 38.374, 1074.1660000, 0, 0, 77.311, 15.175, &kUranus},
    {707, 53790.0, 0.0099, 17.761, 116.259, 0.104, 164.048, 956.4068000, 0, 0, 77.311, 15.175, &kUranus},
    {708, 59170.0, 0.0009, 8.077, 138.486, 0.193, 93.220, 828.3910000, 0, 0, 77.311, 15.175, &kUranus},
    {709, 61780.0, 0.0004, 44.236, 233.795, 0.006, 99.403, 776.5820000, 0, 0, 77.311, 15.175, &kUranus},
    {710, 62680.0, 0.0001, 183.285, 184.523, 0.113, 306.089, 760.0530000, 0, 0, 77.311, 15.175, &kUranus},
    {711, 64350.0, 0.0007, 223.819, 244.696, 0.065, 200.155, 730.1260000, 0, 0, 77.311, 15.175, &kUranus},
    {712, 66090.0, 0.0001, 222.433, 218.312, 0.059, 260.067, 701.4870000, 0, 0, 77.311, 15.175, &kUranus},
    {713, 69940.0, 0.0001, 140.477, 136.181, 0.279, 12.847, 644.6310000, 0, 0, 77.311, 15.175, &kUranus},
    {714, 75260.0, 0.0001, 42.406, 357.224, 0.031, 279.337, 577.3630000, 0, 0, 77.311, 15.175, &kUranus},
    {715, 86010.0, 0.0001, 177.094, 245.796, 0.319, 268.734, 472.5450000, 0, 0, 77.311, 15.175, &kUranus},
    // An irregular satellite, on an orbit about the ecliptic.
    {718, 16256000.0, 0.4445, 176.794, 222.921, 151.830, 319.003, 0.1819850, 0, 0, kEclipticPoleRa, kEclipticPoleDec,
     &kUranus},
    {803, 48227.0, 0.0003, 25.627, 102.717, 4.691, 42.387, 1222.8584000, 0, 0, 299.431, 43.383, &kNeptune},
    {804, 50074.0, 0.0002, 112.836, 337.343, 0.135, 144.371, 1155.7555000, 0, 0, 299.431, 43.383, &kNeptune},
    {805, 52526.0, 0.0002, 231.117, 229.947, 0.068, 75.648, 1075.7313000, 0, 0, 299.431, 43.383, &kNeptune},
    {806, 61953.0, 0.0001, 197.838, 288.014, 0.034, 34.012, 839.6598000, 0, 0, 299.431, 43.383, &kNeptune},
    {807, 73548.0, 0.0014, 305.659, 279.287, 0.205, 164.318, 649.0534000, 0, 0, 299.431, 43.383, &kNeptune},
    {808, 117646.0, 0.0005, 301.706, 117.050, 0.075, 315.131, 320.7654000, 0, 0, 299.431, 43.383, &kNeptune},
}};

// Solves Kepler's equation for the eccentric anomaly (radians).
double eccentric_anomaly(double M, double e) {
  double E = M + e * std::sin(M);
  for (int k = 0; k < 30; k++) {
    double d = (E - e * std::sin(E) - M) / (1.0 - e * std::cos(E));
    E -= d;
    if (std::fabs(d) < 1e-14) break;
  }
  return E;
}

// Rates of the argument of pericentre and of the node (degrees a day).
void precession_rates(const MeanOrbit& o, double* w_rate, double* node_rate) {
  double ci = std::cos(o.i_deg * angles::RADIANS_PER_DEGREE);
  double k = o.planet->j2 * std::pow(o.planet->radius_km / o.a_km, 2) * o.n_deg_day;
  *node_rate =
      o.pnode_years > 0 ? -std::copysign(360.0 / (o.pnode_years * epochs::DAYS_PER_JULIAN_YEAR), ci) : -1.5 * k * ci;
  *w_rate = o.pw_years > 0 ? 360.0 / (o.pw_years * epochs::DAYS_PER_JULIAN_YEAR) : 0.75 * k * (5.0 * ci * ci - 1.0);
}

// Position (km) relative to the planet, J2000 equator, at the TD date jd.
void orbit_position(const MeanOrbit& o, double jd, double out[3]) {
  double t = jd - epochs::J2000_JD;
  double w_rate = 0.0, node_rate = 0.0;
  precession_rates(o, &w_rate, &node_rate);
  // The mean motion is that of the mean longitude: the argument of
  // latitude runs faster by the node's turning.
  double u_rate = o.n_deg_day + std::fabs(node_rate);
  double w = (o.w_deg + w_rate * t) * angles::RADIANS_PER_DEGREE;
  double node = (o.node_deg + node_rate * t) * angles::RADIANS_PER_DEGREE;
  double M = angles::wrap_two_pi((o.M_deg + (u_rate - w_rate) * t) * angles::RADIANS_PER_DEGREE);
  double E = eccentric_anomaly(M, o.e);
  double x = o.a_km * (std::cos(E) - o.e);
  double y = o.a_km * std::sqrt(1.0 - o.e * o.e) * std::sin(E);
  double v[3] = {x * std::cos(w) - y * std::sin(w), x * std::sin(w) + y * std::cos(w), 0.0};
  // The orbit plane to the Laplace plane.
  rotate_vector_about_x(v, o.i_deg * angles::RADIANS_PER_DEGREE);
  double c = std::cos(node), s = std::sin(node);
  double p[3] = {v[0] * c - v[1] * s, v[0] * s + v[1] * c, v[2]};
  // The Laplace plane to the J2000 equator: tilt about its node, then turn
  // the node to its right ascension (pole right ascension + 90 degrees).
  rotate_vector_about_x(p, (90.0 - o.pole_dec_deg) * angles::RADIANS_PER_DEGREE);
  double q = (o.pole_ra_deg + 90.0) * angles::RADIANS_PER_DEGREE;
  c = std::cos(q);
  s = std::sin(q);
  out[0] = p[0] * c - p[1] * s;
  out[1] = p[0] * s + p[1] * c;
  out[2] = p[2];
}

const MeanOrbit* orbit_of_id(int id) {
  for (const MeanOrbit& o : kById)
    if (o.id == id) return &o;
  return nullptr;
}

}  // namespace

int satellite_by_index(int index, double jd, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  if (index < 0 || index >= static_cast<int>(kIndexed.size()) || !std::isfinite(jd)) return -1;
  orbit_position(kIndexed[index], jd, out);
  for (int c = 0; c < 3; c++) out[c] /= KM_PER_AU;
  return 0;
}

int satellite_by_id(double jd, int id, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  const MeanOrbit* o = orbit_of_id(id);
  if (!o || !std::isfinite(jd)) return -1;
  orbit_position(*o, jd, out);
  return 0;
}

}  // namespace ephix
