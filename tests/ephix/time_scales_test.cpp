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

TEST(DeltaT, ObservedValuesFrom1990To2026) {
  ASSERT_EQ(ephix::set_user_delta_t(nullptr), 0);
  // US Naval Observatory, yearly delta T (deltat.data), at January 1 of each
  // year, rounded to 0.1 s; 2025 and 2026 from IERS Bulletin A.
  const double observed[] = {56.9, 57.6, 58.3, 59.1, 60.0, 60.8, 61.6, 62.3, 63.0, 63.5, 63.8, 64.1, 64.3,
                             64.5, 64.6, 64.7, 64.8, 65.1, 65.5, 65.8, 66.1, 66.3, 66.6, 66.9, 67.3, 67.6,
                             68.1, 68.6, 69.0, 69.2, 69.4, 69.4, 69.3, 69.2, 69.2, 69.1, 68.9};
  for (int i = 0; i < 37; ++i) {
    int year = 1990 + i;
    double jd = static_cast<double>(ephix::date_to_day_number(1, 1, year, 0)) - 0.5;
    EXPECT_NEAR(ephix::delta_t(jd), observed[i], 1.0) << year;
    // Between the yearly values the curve stays between its neighbours.
    if (i + 1 < 37) {
      double mid = ephix::delta_t(jd + 182.6);
      EXPECT_NEAR(mid, 0.5 * (observed[i] + observed[i + 1]), 1.0) << year << ".5";
    }
  }
  // The forecast of 2006 gave 75.1 s for 2026.0; the observed value is 68.9 s.
  EXPECT_NEAR(ephix::delta_t_of_year(2026.0), 68.9, 0.2);
}

TEST(DeltaT, SmoothWhereTheTableMeetsTheForecastAndThePolynomials) {
  // No step at the table's ends nor where the forecast meets the
  // polynomials, and no kink after the last observed year.
  for (double y : {1620.0, 2026.0, 2100.0}) {
    EXPECT_NEAR(ephix::delta_t_of_year(y - 1e-7), ephix::delta_t_of_year(y + 1e-7), 1e-3) << y;
  }
  double before = (ephix::delta_t_of_year(2026.0) - ephix::delta_t_of_year(2025.99)) / 0.01;
  double after = (ephix::delta_t_of_year(2026.01) - ephix::delta_t_of_year(2026.0)) / 0.01;
  EXPECT_NEAR(before, after, 0.05);
  // The forecast grows from today's value towards the polynomials' 2100.
  EXPECT_GT(ephix::delta_t_of_year(2060.0), 69.0);
  EXPECT_LT(ephix::delta_t_of_year(2060.0), ephix::delta_t_model(2060.0));
  // Outside the table and its joins the polynomials stand unchanged.
  for (double y : {-1000.0, 1000.0, 1519.0, 2100.0, 2200.0})
    EXPECT_DOUBLE_EQ(ephix::delta_t_of_year(y), ephix::delta_t_model(y)) << y;
  // Meeus, table 10.A: 1700 7 s, 1800 13.1 s, 1900 -2.8 s, 1950 29.1 s.
  EXPECT_NEAR(ephix::delta_t_of_year(1700.0), 7.0, 1e-9);
  EXPECT_NEAR(ephix::delta_t_of_year(1801.0), 12.8, 0.2);
  EXPECT_NEAR(ephix::delta_t_of_year(1900.0), -2.8, 1e-9);
  EXPECT_NEAR(ephix::delta_t_of_year(1951.0), 29.55, 0.1);
  EXPECT_TRUE(std::isnan(ephix::delta_t_of_year(std::nan(""))));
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
