// The sine and cosine of the series' terms, and the short nutation that the
// Earth's axes of a site take, against the C library and ERFA.
#include <gtest/gtest.h>

#include <erfa.h>

#include <cmath>
#include <limits>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/series_trig.h"

namespace {

using ephix::series_trig::double2;

// Arguments up to the largest a series takes at the theories' dates, and
// beyond: within a few units in the last place of the library everywhere
// the reduction is exact; at 10^6 and further the library itself answers,
// and infinities and NaN give NaN as it does.
TEST(SeriesTrig, AgreesWithTheLibrary) {
  const double cases[] = {0.0, -0.0,   1e-300,  0.5,       angles::HALF_PI, angles::PI, -angles::PI,
                          3.0, -7.25,  100.125, 12345.678, -98765.4321,     431000.5,   999999.9,
                          1e6, -2.5e7, 1e15};
  for (double x : cases) {
    const double2 c = ephix::series_trig::cos(double2{x, -x});
    double2 s, c2;
    if (ephix::series_trig::reducible(double2{x, -x})) {
      ephix::series_trig::sin_cos(double2{x, -x}, &s, &c2);
      EXPECT_NEAR(c[0], std::cos(x), 5e-16) << x;
      EXPECT_NEAR(c[1], std::cos(x), 5e-16) << x;
      EXPECT_NEAR(s[0], std::sin(x), 3e-16) << x;
      EXPECT_NEAR(s[1], -std::sin(x), 3e-16) << x;
      EXPECT_NEAR(c2[0], std::cos(x), 3e-16) << x;
    } else {
      EXPECT_GE(std::fabs(x), ephix::series_trig::kLargestReduced) << x;
    }
  }
  // A sweep over every quadrant of a few thousand turns.
  double worst = 0.0;
  for (int i = 0; i < 200000; ++i) {
    const double x = -20000.0 + i * 0.2000037;
    double2 s, c;
    ephix::series_trig::sin_cos(double2{x, x + 0.5}, &s, &c);
    const double2 k = ephix::series_trig::cos(double2{x, x + 0.5});
    for (int lane = 0; lane < 2; ++lane) {
      const double y = x + 0.5 * lane;
      worst = std::max({worst, std::fabs(s[lane] - std::sin(y)), std::fabs(c[lane] - std::cos(y)),
                        std::fabs(k[lane] - std::cos(y))});
    }
  }
  EXPECT_LT(worst, 5e-16);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(ephix::series_trig::reducible(double2{inf, 0.0}));
  EXPECT_FALSE(ephix::series_trig::reducible(double2{0.0, std::nan("")}));
}

// Over 1900-2100 the cut series stays within the errors its table states
// against the whole IAU 2000A series and the complementary terms of ERFA;
// at 2 mas and more in longitude (a bad term, a wrong argument) the sweep
// fails.
TEST(ShortNutation, StaysNearTheWholeSeries) {
  constexpr double mas = angles::RADIANS_PER_ARCSECOND / 1000.0;
  double worst_psi = 0.0, worst_eps = 0.0, worst_ee = 0.0;
  for (double tt = 2415020.5; tt < 2488070.5; tt += 17.37) {
    const ephix::SHORT_NUTATION n = ephix::short_nutation(tt);
    double dpsi = 0.0, deps = 0.0;
    eraNut00a(tt, 0.0, &dpsi, &deps);
    worst_psi = std::max(worst_psi, std::fabs(n.dpsi - dpsi));
    worst_eps = std::max(worst_eps, std::fabs(n.deps - deps));
    worst_ee = std::max(worst_ee, std::fabs(n.complementary - eraEect00(tt, 0.0)));
  }
  EXPECT_LT(worst_psi, 0.37 * mas);
  EXPECT_LT(worst_eps, 0.12 * mas);
  EXPECT_LT(worst_ee, 0.014 * mas);
  // Its largest terms are there: 17.2" of the Moon's node in longitude.
  const ephix::SHORT_NUTATION j2000 = ephix::short_nutation(2451545.0);
  double dpsi = 0.0, deps = 0.0;
  eraNut00a(2451545.0, 0.0, &dpsi, &deps);
  EXPECT_NEAR(j2000.dpsi, dpsi, 0.37 * mas);
  EXPECT_GT(std::fabs(dpsi), 10.0 * angles::RADIANS_PER_ARCSECOND);
}

// The Earth's axes of a site over 1500-2500 against ERFA's
// celestial-to-terrestrial matrix without polar motion: within 0.0002";
// beyond those years the whole series serves (1000 and 3000 agree as
// closely as the exact frame does).
TEST(EarthAxes, SiteFrameOverFiveCenturiesEachSide) {
  auto worst_at = [](double start) {
    double worst = 0.0;
    for (int i = 0; i < 60; ++i) {
      const double jd = start + i * 6.1037;
      const double tt = jd + ephix::delta_t(jd) / 86400.0;
      double rc2i[3][3], no_polar_motion[3][3], rc2t[3][3], m[3][3];
      eraC2i06a(tt, 0.0, rc2i);
      eraIr(no_polar_motion);
      eraC2tcio(rc2i, eraEra00(jd, 0.0), no_polar_motion, rc2t);
      ephix::earth_axes(jd, m);
      for (int k = 0; k < 3; ++k) {
        worst = std::max(
            {worst, std::fabs(m[0][k] - rc2t[0][k]), std::fabs(m[1][k] + rc2t[1][k]), std::fabs(m[2][k] - rc2t[2][k])});
      }
    }
    return worst;
  };
  for (int year = 1500; year <= 2500; year += 125) {
    const double start = 2451545.0 + (year - 2000) * 365.25;
    EXPECT_LT(worst_at(start), 1e-9) << year;
  }
  for (int year : {1000, 3000}) {
    const double start = 2451545.0 + (year - 2000) * 365.25;
    EXPECT_LT(worst_at(start), 5e-9) << year;
  }
}

}  // namespace
