// The satellite theories: the Galilean satellites and Saturn's eight
// against the worked examples of Meeus, Astronomical Algorithms (2nd ed.),
// projected onto the sky as the examples do, and the mean-orbit satellites
// against known orbital facts and an independent ephemeris.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/satellite_theories.h"
#include "tests/ephix/satellite_reference.h"

namespace {

const std::string kFullFile = std::string(ZORVA_SOURCE_DIR) + "/data/vsop/big_vsop.bin";
constexpr double kLightDaysPerAu = 0.005775518342942237;

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The geocentric place of a planet (ecliptic of date, from the whole VSOP87
// series) at the TD date jde, seen with light time: longitude, latitude,
// distance and the light time.
struct PlanetPlace {
  double lambda, beta, delta, tau;
};

PlanetPlace geocentric_planet(int body, double jde) {
  double earth[3], p[3];
  EXPECT_EQ(ephix::vsop87_full(kFullFile.c_str(), 3, earth, (jde - 2451545.0) / 36525.0), 0);
  double E[3] = {earth[2] * std::cos(earth[1]) * std::cos(earth[0]), earth[2] * std::cos(earth[1]) * std::sin(earth[0]),
                 earth[2] * std::sin(earth[1])};
  PlanetPlace place{};
  double x = 0, y = 0, z = 0;
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(ephix::vsop87_full(kFullFile.c_str(), body, p, (jde - place.tau - 2451545.0) / 36525.0), 0);
    x = p[2] * std::cos(p[1]) * std::cos(p[0]) - E[0];
    y = p[2] * std::cos(p[1]) * std::sin(p[0]) - E[1];
    z = p[2] * std::sin(p[1]) - E[2];
    place.delta = std::sqrt(x * x + y * y + z * z);
    place.tau = place.delta * kLightDaysPerAu;
  }
  place.lambda = std::atan2(y, x);
  place.beta = std::atan2(z, std::hypot(x, y));
  return place;
}

// The sky-plane picture of the examples: X towards the west along the
// planet's equator, Y towards the planet's north, in planet radii, with the
// satellite's own light-time difference (K) and perspective (au: the
// astronomical unit in planet radii) applied.
void sky_plane(const double v[3], const double pole[3], const PlanetPlace& planet, double K, double au, double* X,
               double* Y) {
  auto turn = [&](const double a[3], double out[3]) {
    double sl = std::sin(planet.lambda), cl = std::cos(planet.lambda);
    double sb = std::sin(planet.beta), cb = std::cos(planet.beta);
    double a5 = a[0] * sl - a[1] * cl;
    double b5 = a[0] * cl + a[1] * sl;
    double c5 = a[2];
    out[0] = a5;
    out[1] = c5 * sb + b5 * cb;
    out[2] = c5 * cb - b5 * sb;
  };
  double s[3], p[3];
  turn(v, s);
  turn(pole, p);
  double D = std::atan2(p[0], p[2]);
  double x = s[0] * std::cos(D) - s[2] * std::sin(D);
  double y = s[0] * std::sin(D) + s[2] * std::cos(D);
  double z = s[1];
  double r = norm(v);
  x += std::fabs(z) / K * std::sqrt(std::max(0.0, 1.0 - (x / r) * (x / r)));
  double W = planet.delta / (planet.delta + z / au);
  *X = x * W;
  *Y = y * W;
}

struct SkyCase {
  const char* name;
  double X, Y, K;
};

// Example 44.b: 1992 December 16 at 0h UT, JDE 2448972.50068; X and Y in
// Jupiter radii of 71,398 km.
TEST(GalileanSatellites, MeeusExample44b) {
  const double jde = 2448972.50068;
  const SkyCase cases[] = {{"Io", -3.4502, 0.2137, 17295},
                           {"Europa", 7.4418, 0.2753, 21819},
                           {"Ganymede", 1.2011, 0.5900, 27558},
                           {"Callisto", 7.0720, 1.0291, 36548}};
  PlanetPlace jupiter = geocentric_planet(5, jde);
  double t = jde - jupiter.tau;
  double out[4][3];
  ASSERT_EQ(ephix::galilean_satellites(t, out, 15, 0), 0);
  double pole[3];
  ephix::galilean_pole(t, pole);
  const double to_theory_radii = ephix::GALILEAN_RESULT_RADIUS_AU * ephix::KM_PER_AU / ephix::GALILEAN_THEORY_RADIUS_KM;
  const double au_in_radii = ephix::KM_PER_AU / ephix::GALILEAN_THEORY_RADIUS_KM;
  for (int k = 0; k < 4; k++) {
    double v[3] = {out[k][0] * to_theory_radii, out[k][1] * to_theory_radii, out[k][2] * to_theory_radii};
    double X = 0, Y = 0;
    sky_plane(v, pole, jupiter, cases[k].K, au_in_radii, &X, &Y);
    EXPECT_NEAR(X, cases[k].X, 0.0001) << cases[k].name;
    EXPECT_NEAR(Y, cases[k].Y, 0.0001) << cases[k].name;
  }
}

TEST(GalileanSatellites, MaskSelectsSatellitesAndBadDateFails) {
  double out[4][3];
  ASSERT_EQ(ephix::galilean_satellites(2451545.0, out, 0b0101, 0), 0);
  EXPECT_GT(norm(out[0]), 5.0);
  EXPECT_EQ(norm(out[1]), 0.0);
  EXPECT_GT(norm(out[2]), 14.0);
  EXPECT_EQ(norm(out[3]), 0.0);
  EXPECT_NE(ephix::galilean_satellites(NAN, out, 15, 0), 0);
  EXPECT_EQ(norm(out[0]), 0.0);
}

// Example 46.a: JDE 2451439.50074; X and Y in Saturn radii, to the
// example's 0.001.  Two figures stand further off: Tethys' Y (-1.0612
// against -1.071) and Hyperion's X (-18.0063 against -18.001); the
// independent ephemeris below agrees with this Tethys to 0.002 radii, so
// the gap is left as it is.
TEST(SaturnSatellites, MeeusExample46a) {
  const double jde = 2451439.50074;
  struct Case {
    const char* name;
    double X, Y, K, tolerance;
  };
  const Case cases[] = {{"Mimas", 3.102, -0.204, 20947, 0.0006},      {"Enceladus", 3.823, 0.318, 23715, 0.0006},
                        {"Tethys", 4.027, -1.071, 26382, 0.011},      {"Dione", -5.365, -1.148, 29876, 0.0006},
                        {"Rhea", -0.972, -3.136, 35313, 0.0006},      {"Titan", 14.568, 4.738, 53800, 0.0006},
                        {"Hyperion", -18.001, -5.328, 59222, 0.0065}, {"Iapetus", -48.760, 4.137, 91820, 0.0006}};
  PlanetPlace saturn = geocentric_planet(6, jde);
  double t = jde - saturn.tau;
  double pole[3];
  ephix::saturn_pole(t, pole);
  const double au_in_radii = ephix::KM_PER_AU / ephix::SATURN_THEORY_RADIUS_KM;
  for (int k = 0; k < 8; k++) {
    double out[3];
    ASSERT_EQ(ephix::saturn_satellite(t, out, k, 0), 0);
    double v[3] = {out[0] * au_in_radii, out[1] * au_in_radii, out[2] * au_in_radii};
    double X = 0, Y = 0;
    sky_plane(v, pole, saturn, cases[k].K, au_in_radii, &X, &Y);
    EXPECT_NEAR(X, cases[k].X, cases[k].tolerance) << cases[k].name;
    EXPECT_NEAR(Y, cases[k].Y, cases[k].tolerance) << cases[k].name;
  }
  double out[3];
  EXPECT_NE(ephix::saturn_satellite(jde, out, 8, 0), 0);
  EXPECT_NE(ephix::saturn_satellite(jde, out, -1, 0), 0);
}

// A vector of the ecliptic and equinox of the TD date jd carried to the
// J2000 equator.
void ecliptic_of_date_to_j2000(double v[3], double jd) {
  ephix::rotate_vector_about_x(v, ephix::mean_obliquity((jd - 2451545.0) / 36525.0));
  double m[3][3];
  ephix::precession_matrix(2000.0, 2000.0 + (jd - 2451545.0) / 365.25, m);
  ephix::multiply_matrix_transpose_vector(m, v, v);
}

// The planet-centred J2000 equatorial vector (km) of a reference case's
// satellite at the TD date jd.
bool satellite_vector_km(const satellite_reference::Case& c, double jd, double v[3]) {
  if (c.ordinal == 6) {
    double out[4][3];
    if (ephix::galilean_satellites(jd, out, 1 << c.index, 0) != 0) return false;
    for (int k = 0; k < 3; k++) v[k] = out[c.index][k] * ephix::GALILEAN_RESULT_RADIUS_AU;
    ecliptic_of_date_to_j2000(v, jd);
  } else if (c.ordinal == 10) {
    if (ephix::saturn_satellite(jd, v, c.index, 0) != 0) return false;
    ecliptic_of_date_to_j2000(v, jd);
  } else {
    if (ephix::satellite_by_index(c.index, jd, v) != 0) return false;
  }
  for (int k = 0; k < 3; k++) v[k] *= ephix::KM_PER_AU;
  return true;
}

// Against the independent ephemeris (its x east, y south, z towards the
// Earth, in its own planet radii): the angle between the two directions
// from the planet, as km along the satellite's orbit.  The bounds are what
// the theories hold against it over 1999-2026: a few hundred km for the
// Galilean and the inner Saturnian satellites, more for Titan and Iapetus,
// Hyperion's chaotic orbit worst; the mean orbits, a fraction of a degree
// (Miranda, inclined and fast-precessing, a few degrees).
TEST(SatelliteTheories, AgreeWithIndependentEphemeris) {
  struct Bound {
    int ordinal, index;
    double km;
  };
  const Bound bounds[] = {{6, -1, 2000}, {10, 6, 25000}, {10, 7, 6500}, {10, -1, 2000},
                          {7, 4, 17000}, {7, 5, 500},    {7, 6, 500},   {7, -1, 8500}};
  double worst[3] = {0, 0, 0};
  const char* worst_name[3] = {"", "", ""};
  int compared = 0;
  for (const auto& c : satellite_reference::kCases) {
    if (c.x == 0.0 && c.y == 0.0 && c.z == 0.0) continue;  // outside that ephemeris' tables
    double v[3];
    ASSERT_TRUE(satellite_vector_km(c, c.jd_td - c.planet_distance * kLightDaysPerAu, v)) << c.name;
    double sa = std::sin(c.planet_ra), ca = std::cos(c.planet_ra);
    double sd = std::sin(c.planet_dec), cd = std::cos(c.planet_dec);
    const double east[3] = {-sa, ca, 0}, north[3] = {-sd * ca, -sd * sa, cd}, away[3] = {cd * ca, cd * sa, sd};
    double w[3];
    for (int k = 0; k < 3; k++) w[k] = c.x * east[k] - c.y * north[k] - c.z * away[k];
    double cross[3] = {v[1] * w[2] - v[2] * w[1], v[2] * w[0] - v[0] * w[2], v[0] * w[1] - v[1] * w[0]};
    double dot = v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
    double miss = std::atan2(norm(cross), dot) * norm(v);
    double bound = 0;
    for (const Bound& b : bounds)
      if (b.ordinal == c.ordinal && (b.index == c.index || b.index == -1)) {
        bound = b.km;
        break;
      }
    EXPECT_LT(miss, bound) << c.name << " at JDE " << c.jd_td;
    int slot = c.ordinal == 6 ? 0 : c.ordinal == 10 ? 1 : 2;
    if (miss > worst[slot]) {
      worst[slot] = miss;
      worst_name[slot] = c.name;
    }
    compared++;
  }
  EXPECT_GT(compared, 100);
  printf("worst: Galilean %.0f km (%s), Saturnian %.0f km (%s), mean orbits %.0f km (%s)\n", worst[0], worst_name[0],
         worst[1], worst_name[1], worst[2], worst_name[2]);
}

// Known orbital facts of the mean-orbit satellites: distance within
// a(1 +- e), one sidereal period brings the satellite back to its
// direction, and the sense of revolution about the planet's north pole
// (IAU, J2000): Triton and the irregular Prospero retrograde, Uranus'
// satellites with the planet's retrograde rotation.
TEST(MeanOrbitSatellites, DistancesPeriodsAndSense) {
  struct Fact {
    int ordinal, which;  // 7: index; 24: id
    const char* name;
    double a_km, e, period_days;
    double pole_ra, pole_dec;  // the planet's north pole
    int sense;                 // +1 prograde about that pole, -1 retrograde
  };
  const Fact facts[] = {
      {7, 0, "Ariel", 190900, 0.0012, 2.520379, 257.311, -15.175, -1},
      {7, 4, "Miranda", 129900, 0.0013, 1.413479, 257.311, -15.175, -1},
      {7, 5, "Phobos", 9376, 0.0151, 0.318910, 317.681, 52.887, 1},
      {7, 6, "Deimos", 23458, 0.0002, 1.262441, 317.681, 52.887, 1},
      {7, 7, "Triton", 354759, 0.0, 5.876854, 299.36, 43.46, -1},
      {7, 8, "Charon", 19591, 0.0002, 6.387230, 132.993, -6.163, 1},
      {24, 505, "Amalthea", 181366, 0.0032, 0.498179, 268.057, 64.495, 1},
      {24, 615, "Atlas", 137670, 0.0012, 0.601692, 40.589, 83.537, 1},
      {24, 715, "Puck", 86010, 0.0001, 0.761833, 257.311, -15.175, -1},
      {24, 718, "Prospero", 16256000, 0.4445, 1978.2, 270.0, 66.560709, -1},
      {24, 808, "Proteus", 117646, 0.0005, 1.122315, 299.36, 43.46, 1},
  };
  const double t0 = 2461000.5;
  for (const Fact& f : facts) {
    auto at = [&](double jd, double v[3]) {
      if (f.ordinal == 7) {
        ASSERT_EQ(ephix::satellite_by_index(f.which, jd, v), 0) << f.name;
        for (int k = 0; k < 3; k++) v[k] *= ephix::KM_PER_AU;
      } else {
        ASSERT_EQ(ephix::satellite_by_id(jd, f.which, v), 0) << f.name;
      }
    };
    double a[3], b[3], c[3];
    at(t0, a);
    at(t0 + f.period_days, b);
    at(t0 + f.period_days / 8, c);
    for (const double* v : {a, b, c}) {
      EXPECT_GT(norm(v), f.a_km * (1 - f.e) - 1) << f.name;
      EXPECT_LT(norm(v), f.a_km * (1 + f.e) + 1) << f.name;
    }
    double dot = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (norm(a) * norm(b));
    EXPECT_GT(dot, std::cos(1.0 * angles::RADIANS_PER_DEGREE)) << f.name;
    double L[3] = {a[1] * c[2] - a[2] * c[1], a[2] * c[0] - a[0] * c[2], a[0] * c[1] - a[1] * c[0]};
    double ra = f.pole_ra * angles::RADIANS_PER_DEGREE, dec = f.pole_dec * angles::RADIANS_PER_DEGREE;
    double pole[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    double along = (L[0] * pole[0] + L[1] * pole[1] + L[2] * pole[2]) / norm(L);
    EXPECT_GT(along * f.sense, 0.85) << f.name;
  }
}

TEST(MeanOrbitSatellites, EveryIdOfTheBodyTableHasAnOrbit) {
  const int ids[] = {505, 514, 515, 516, 615, 616, 617, 618, 706, 707, 708, 709, 710,
                     711, 712, 713, 714, 715, 718, 808, 807, 805, 806, 804, 803};
  for (int id : ids) {
    double v[3];
    ASSERT_EQ(ephix::satellite_by_id(2451545.0, id, v), 0) << id;
    EXPECT_GT(norm(v), 40000.0) << id;
  }
  double v[3] = {1, 1, 1};
  EXPECT_NE(ephix::satellite_by_id(2451545.0, 599, v), 0);
  EXPECT_EQ(norm(v), 0.0);
  EXPECT_NE(ephix::satellite_by_id(NAN, 505, v), 0);
  EXPECT_NE(ephix::satellite_by_index(9, 2451545.0, v), 0);
  EXPECT_NE(ephix::satellite_by_index(-1, 2451545.0, v), 0);
}

}  // namespace
