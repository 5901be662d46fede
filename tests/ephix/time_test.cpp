#include <gtest/gtest.h>

#include <cmath>

#include "ephix/angles.h"
#include "ephix/ephix.h"

namespace {

double hms(double h, double m, double s) { return (h + m / 60.0 + s / 3600.0) * 15.0 * angles::RADIANS_PER_DEGREE; }

TEST(SiderealTime, MeeusExamples12aAnd12b) {
  // Meeus, Astronomical Algorithms, 12.a: 1987 Apr 10 0h UT, 13h10m46.3668s;
  // 12.b: 1987 Apr 10 19h21m00s UT, 8h34m57.0896s.
  EXPECT_NEAR(ephix::greenwich_mean_sidereal_time(2446895.5), hms(13, 10, 46.3668),
              0.001 * 15 * angles::RADIANS_PER_ARCSECOND);
  EXPECT_NEAR(ephix::greenwich_mean_sidereal_time(2446896.30625), hms(8, 34, 57.0896),
              0.001 * 15 * angles::RADIANS_PER_ARCSECOND);
}

TEST(SiderealTime, StaysWithinOneTurn) {
  for (double jd = 2400000.5; jd < 2500000.0; jd += 12345.678) {
    double g = ephix::greenwich_mean_sidereal_time(jd);
    EXPECT_GE(g, 0.0);
    EXPECT_LT(g, angles::TWO_PI);
  }
}

TEST(Nutation, MeeusExample22a) {
  // Meeus 22.a: 1987 Apr 10 0h TD: delta psi -3.788", delta epsilon +9.443",
  // mean obliquity 23 deg 26' 27.407".
  double T = (2446895.5 - 2451545.0) / 36525.0;
  double deps = 0.0;
  EXPECT_NEAR(ephix::nutation(T, &deps), -3.788, 0.001);
  EXPECT_NEAR(deps, 9.443, 0.001);
  EXPECT_NEAR(ephix::mean_obliquity(T), (23 + 26 / 60.0 + 27.407 / 3600.0) * angles::RADIANS_PER_DEGREE,
              0.001 * angles::RADIANS_PER_ARCSECOND);
  EXPECT_NEAR(ephix::nutation(T, nullptr), -3.788, 0.001);
}

TEST(Obliquity, AtJ2000) { EXPECT_NEAR(ephix::mean_obliquity(0.0), 84381.448 * angles::RADIANS_PER_ARCSECOND, 1e-12); }

TEST(DeltaT, ModelAgainstPublishedValues) {
  ASSERT_EQ(ephix::set_user_delta_t(nullptr), 0);
  // 2000.0: 63.86 s (Espenak and Meeus; observed 63.8 s).
  EXPECT_NEAR(ephix::delta_t(2451545.0), 63.86, 0.05);
  // Espenak and Meeus, NASA "Historical values of delta T" table: the
  // polynomials reproduce it within a few per cent.
  struct {
    double year, seconds, tolerance;
  } cases[] = {
      {-500, 17190, 20}, {0, 10580, 10}, {500, 5710, 10}, {1000, 1570, 5}, {1500, 200, 3},
      {1700, 9, 1},      {1800, 14, 1},  {1900, -3, 0.5}, {1950, 29, 0.5}, {1990, 56.9, 0.5},
  };
  for (const auto& c : cases) EXPECT_NEAR(ephix::delta_t_model(c.year), c.seconds, c.tolerance) << c.year;
}

TEST(DeltaT, ContinuousAcrossThePolynomialBoundaries) {
  const double boundaries[] = {-500, 500, 1600, 1700, 1800, 1860, 1900, 1920, 1941, 1961, 1986, 2005, 2050, 2150};
  for (double y : boundaries) {
    EXPECT_NEAR(ephix::delta_t_model(y - 1e-6), ephix::delta_t_model(y + 1e-6), 2.5) << y;
  }
}

TEST(DeltaT, LongTermParabolaOutsideThePolynomials) {
  // -20 + 32 u^2, u = (year - 1820) / 100.
  EXPECT_NEAR(ephix::delta_t_model(-2000), -20 + 32 * 38.2 * 38.2, 1e-6);
  EXPECT_NEAR(ephix::delta_t_model(3000), -20 + 32 * 11.8 * 11.8, 1e-6);
}

TEST(DeltaT, UserValueOverridesTheModel) {
  EXPECT_EQ(ephix::set_user_delta_t(" 69.184\r\nLANGUAGE=E\r\n"), 0);  // the rest of the file follows
  EXPECT_DOUBLE_EQ(ephix::delta_t(2451545.0), 69.184);
  EXPECT_DOUBLE_EQ(ephix::delta_t(1000000.0), 69.184);
  EXPECT_EQ(ephix::set_user_delta_t(""), 0);
  EXPECT_NEAR(ephix::delta_t(2451545.0), 63.86, 0.05);
  EXPECT_EQ(ephix::set_user_delta_t("-5"), 0);
  EXPECT_DOUBLE_EQ(ephix::delta_t(2451545.0), -5.0);
  // Text that is not a number removes the override and says so.
  EXPECT_EQ(ephix::set_user_delta_t("sixty"), -1);
  EXPECT_NEAR(ephix::delta_t(2451545.0), 63.86, 0.05);
  EXPECT_EQ(ephix::set_user_delta_t("70 s"), -1);
  EXPECT_NEAR(ephix::delta_t(2451545.0), 63.86, 0.05);
}

}  // namespace
