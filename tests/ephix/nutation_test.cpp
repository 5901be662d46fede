// The sine and cosine of the series' terms, and the short nutation that the
// Earth's axes of a site take, against the C library and ERFA.
#include <gtest/gtest.h>

#include <erfa.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/series_trig.h"

namespace {

using ephix::series_trig::double2;

// Arguments up to the largest a series takes at the theories' dates, and
// beyond: within a few units in the last place of the library everywhere
// the reduction is exact; from 10^6 on the library itself answers, and
// infinities and NaN give NaN as it does.
TEST(SeriesTrig, AgreesWithTheLibrary) {
  const double inf = std::numeric_limits<double>::infinity();
  const double cases[] = {0.0, -0.0,   1e-300,  0.5,       angles::HALF_PI, angles::PI, -angles::PI,
                          3.0, -7.25,  100.125, 12345.678, -98765.4321,     431000.5,   999999.9,
                          1e6, -2.5e7, 1e15,    inf,       std::nan("")};
  for (double x : cases) {
    const double2 c = ephix::series_trig::cos(double2{x, -x});
    double2 s, c2;
    ephix::series_trig::sin_cos(double2{x, -x}, &s, &c2);
    const double tolerance = std::fabs(x) < ephix::series_trig::kLargestReduced ? 5e-16 : 0.0;
    if (!std::isfinite(x)) {
      EXPECT_TRUE(std::isnan(c[0]) && std::isnan(s[1]) && std::isnan(c2[0])) << x;
      continue;
    }
    EXPECT_NEAR(c[0], std::cos(x), tolerance) << x;
    EXPECT_NEAR(c[1], std::cos(x), tolerance) << x;
    EXPECT_NEAR(s[0], std::sin(x), tolerance) << x;
    EXPECT_NEAR(s[1], -std::sin(x), tolerance) << x;
    EXPECT_NEAR(c2[0], std::cos(x), tolerance) << x;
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
}

// Over 1900-2100 the cut series stays within the errors its table states
// against the whole IAU 2000A series and the complementary terms of ERFA;
// at 2 mas and more in longitude (a bad term, a wrong argument) the sweep
// fails.
TEST(ShortNutation, StaysNearTheWholeSeries) {
  constexpr double mas = angles::RADIANS_PER_ARCSECOND / 1000.0;
  double worst_psi = 0.0, worst_eps = 0.0, worst_ee = 0.0;
  for (double tt = 2415020.5; tt < 2488070.5; tt += 17.37) {
    const ephix::ShortNutation n = ephix::short_nutation(tt);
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
  const ephix::ShortNutation j2000 = ephix::short_nutation(2451545.0);
  double dpsi = 0.0, deps = 0.0;
  eraNut00a(2451545.0, 0.0, &dpsi, &deps);
  EXPECT_NEAR(j2000.dpsi, dpsi, 0.37 * mas);
  EXPECT_GT(std::fabs(dpsi), 10.0 * angles::RADIANS_PER_ARCSECOND);
}

}  // namespace
