// Body orientation: the IAU rotation models' pole and prime meridian as
// the matrix carries them, the rotation systems of Jupiter and Saturn, and
// the Earth's own branch.
#include <gtest/gtest.h>

#include <cmath>

#include "ephix/angles.h"
#include "ephix/ephix.h"

namespace {

constexpr double kDeg = angles::RADIANS_PER_DEGREE;

// The pole's right ascension and declination and the prime meridian's
// angle W from the equator's ascending node on the J2000 equator (degrees),
// read back from an orientation matrix (y towards the west).
void elements_of(const double m[3][3], double* ra, double* dec, double* W) {
  const double* z = m[2];
  *ra = std::atan2(z[1], z[0]) / kDeg;
  *dec = std::asin(z[2]) / kDeg;
  double a = *ra * kDeg;
  double q[3] = {-std::sin(a), std::cos(a), 0.0};
  double east[3] = {-m[1][0], -m[1][1], -m[1][2]};
  double cw = m[0][0] * q[0] + m[0][1] * q[1] + m[0][2] * q[2];
  double sw = -(east[0] * q[0] + east[1] * q[1] + east[2] * q[2]);
  *W = std::atan2(sw, cw) / kDeg;
}

double angle_difference(double a, double b) { return std::remainder(a - b, 360.0); }
double sind(double x) { return std::sin(x * kDeg); }
double cosd(double x) { return std::cos(x * kDeg); }

// 2026 January 1 at 0h UT; the models take TD.
constexpr double kUt = 2461041.5;

struct Expected {
  const char* name;
  int body, kind;
  double ra, dec, W;  // degrees, from the published formulas
  double tolerance;   // degrees: the terms left out below
};

// The published formulas (IAU WGCCRE 2009 report) evaluated here for the
// date, with their leading terms only.
TEST(BodyOrientation, PoleAndPrimeMeridianFollowThePublishedModels) {
  const double td = kUt + ephix::delta_t(kUt) / 86400.0;
  const double d = td - 2451545.0, T = d / 36525.0;
  const double E1 = 125.045 - 0.0529921 * d, E2 = 250.089 - 0.1059842 * d, E3 = 260.008 + 13.0120009 * d;
  const double J4 = 355.80 + 1191.3 * T, J5 = 119.90 + 262.1 * T, J6 = 229.80 + 64.3 * T;
  const double N = 357.85 + 52.316 * T, N7 = 177.85 + 52.316 * T;
  const Expected cases[] = {
      {"Sun", 0, 0, 286.13, 63.87, 84.176 + 14.1844 * d, 1e-6},
      {"Venus", 2, 0, 272.76, 67.16, 160.20 - 1.4813688 * d, 1e-6},
      {"Mars", 4, 0, 317.68143 - 0.1061 * T, 52.88650 - 0.0609 * T, 176.630 + 350.89198226 * d, 1e-6},
      {"Jupiter III", 5, 0, 268.056595 - 0.006499 * T, 64.495303 + 0.002413 * T, 284.95 + 870.536 * d, 0.005},
      {"Jupiter I", 5, 1, 268.056595 - 0.006499 * T, 64.495303 + 0.002413 * T, 67.1 + 877.900 * d, 0.005},
      {"Jupiter II", 5, 2, 268.056595 - 0.006499 * T, 64.495303 + 0.002413 * T, 43.3 + 870.270 * d, 0.005},
      {"Saturn I", 6, 1, 40.589 - 0.036 * T, 83.537 - 0.004 * T, 227.2037 + 844.3 * d, 1e-6},
      {"Saturn II", 6, 2, 40.589 - 0.036 * T, 83.537 - 0.004 * T, 38.90 + 360.0 * 86400.0 / 38305.4 * d, 1e-6},
      {"Saturn III", 6, 3, 40.589 - 0.036 * T, 83.537 - 0.004 * T, 38.90 + 810.7939024 * d, 1e-6},
      {"Uranus", 7, 2, 257.311, -15.175, 203.81 - 501.1600928 * d, 1e-6},
      {"Neptune", 8, 0, 299.36 + 0.70 * sind(N), 43.46 - 0.51 * cosd(N), 249.978 + 541.1397757 * d - 0.48 * sind(N),
       1e-6},
      {"Pluto", 9, 0, 132.993, -6.163, 302.695 + 56.3625225 * d, 1e-6},
      {"Moon", 10, 0, 269.9949 + 0.0031 * T - 3.8787 * sind(E1) - 0.1204 * sind(E2) + 0.0700 * sind(E3),
       66.5392 + 0.0130 * T + 1.5419 * cosd(E1) + 0.0239 * cosd(E2) - 0.0278 * cosd(E3),
       38.3213 + 13.17635815 * d + 3.5610 * sind(E1) + 0.1208 * sind(E2) - 0.0642 * sind(E3), 0.08},
      {"Europa", 12, 0, 268.08 - 0.009 * T + 1.086 * sind(J4) + 0.060 * sind(J5),
       64.51 + 0.003 * T + 0.468 * cosd(J4) + 0.026 * cosd(J5),
       36.022 + 101.3747235 * d - 0.980 * sind(J4) - 0.054 * sind(J5), 0.03},
      {"Callisto", 14, 0, 268.72 - 0.009 * T + 0.590 * sind(J6), 64.83 + 0.003 * T + 0.254 * cosd(J6),
       259.51 + 21.5710715 * d - 0.533 * sind(J6), 0.1},
      {"Titan", 20, 0, 39.4827, 83.4279, 186.5855 + 22.5769768 * d, 1e-6},
      {"Triton", 30, 0, 299.36 - 32.35 * sind(N7) - 6.28 * sind(2 * N7), 41.17 + 22.55 * cosd(N7) + 2.10 * cosd(2 * N7),
       296.53 - 61.2572637 * d + 22.25 * sind(N7) + 6.73 * sind(2 * N7), 3.5},
  };
  for (const Expected& e : cases) {
    double m[3][3];
    ASSERT_EQ(ephix::body_orientation(e.body, e.kind, kUt, m), 0) << e.name;
    double ra = 0, dec = 0, W = 0;
    elements_of(m, &ra, &dec, &W);
    // A right ascension near the pole is worth less on the sky.
    EXPECT_NEAR(angle_difference(ra, e.ra) * cosd(dec), 0.0, e.tolerance) << e.name;
    EXPECT_NEAR(dec, e.dec, e.tolerance) << e.name;
    EXPECT_NEAR(angle_difference(W, e.W), 0.0, 3 * e.tolerance + 1e-5) << e.name;
  }
}

// The models run on TD: the prime meridian of a fast rotator moves by its
// rate times delta T against a UT reading.
TEST(BodyOrientation, TakesUtAndTurnsItIntoTd) {
  double m[3][3];
  ASSERT_EQ(ephix::body_orientation(5, 0, kUt, m), 0);
  double ra = 0, dec = 0, W = 0;
  elements_of(m, &ra, &dec, &W);
  const double d_ut = kUt - 2451545.0;
  const double lead = angle_difference(W, 284.95 + 870.536 * d_ut);
  EXPECT_NEAR(lead, 870.536 * ephix::delta_t(kUt) / 86400.0, 0.001);
  EXPECT_GT(lead, 0.5);  // delta T of about a minute turns Jupiter by 0.6 degrees
}

TEST(BodyOrientation, EveryModelIsAnOrthonormalLeftHandedFrame) {
  int with_model = 0;
  for (int body = 0; body < 96; body++) {
    double m[3][3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    if (ephix::body_orientation(body, 0, kUt, m) != 0) {
      EXPECT_EQ(m[0][0], 7.0) << body;  // left unchanged
      continue;
    }
    with_model++;
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) {
        double dot = m[i][0] * m[j][0] + m[i][1] * m[j][1] + m[i][2] * m[j][2];
        EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-12) << body;
      }
    double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                 m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    EXPECT_NEAR(det, -1.0, 1e-12) << body;
  }
  // The Sun, the planets, Pluto, the Moon, the satellites with a model.
  EXPECT_EQ(with_model, 56);
  double m[3][3];
  for (int body : {21, 65, 32, 96, -1}) EXPECT_EQ(ephix::body_orientation(body, 0, kUt, m), -1) << body;
  EXPECT_EQ(ephix::body_orientation(4, 0, NAN, m), -1);
}

// The Earth keeps its own branch: UT, the mean sidereal time on the mean
// equator of date, whatever the kind.  At 2000 January 1 12h UT the
// prime meridian stands at the sidereal time 280.46061837 degrees.
TEST(BodyOrientation, EarthUsesSiderealTimeOnUt) {
  double m0[3][3], m2[3][3];
  ASSERT_EQ(ephix::body_orientation(3, 0, 2451545.0, m0), 0);
  ASSERT_EQ(ephix::body_orientation(3, 2, 2451545.0, m2), 0);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(m0[i][j], m2[i][j]);
  EXPECT_NEAR(std::atan2(m0[0][1], m0[0][0]) / kDeg + 360.0, 280.46061837, 1e-6);
  EXPECT_NEAR(m0[2][2], 1.0, 1e-12);
  // y towards the west: 90 degrees behind the meridian.
  EXPECT_NEAR(std::atan2(m0[1][1], m0[1][0]) / kDeg + 360.0, 280.46061837 - 90.0, 1e-6);
}

}  // namespace
