/*
 * Checks the angle functions at the places where rounding tends to break them: the ends of their
 * ranges, values just below zero, huge angles, NaN and infinity. The wrap functions differ in
 * which end of the range they include, so the tests compare the value and then test the bounds
 * strictly. The separation tests use a published pair of stars and special points such as a pole,
 * coinciding points and opposite points. Angles are in radians except for wrap_360.
 */
#include "ephix/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using angles::PI;
using angles::TWO_PI;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Serves as an input and also as the direction for nextafter.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(AngleConstants, AgreeWithEachOther) {
  EXPECT_DOUBLE_EQ(angles::DEGREES_PER_RADIAN * angles::RADIANS_PER_DEGREE, 1.0);
  EXPECT_DOUBLE_EQ(angles::ARCSECONDS_PER_RADIAN, 3600.0 * angles::DEGREES_PER_RADIAN);
  EXPECT_DOUBLE_EQ(angles::RADIANS_PER_ARCMINUTE, 60.0 * angles::RADIANS_PER_ARCSECOND);
  EXPECT_DOUBLE_EQ(angles::RADIANS_PER_HOUR, 15.0 * angles::RADIANS_PER_DEGREE);
  EXPECT_DOUBLE_EQ(angles::HOURS_PER_RADIAN * angles::RADIANS_PER_HOUR, 1.0);
  // Exact, unlike the others: multiplying by 4 changes only the exponent of a double, so no
  // rounding can excuse a difference.
  EXPECT_EQ(angles::HALF_PI * 4.0, TWO_PI);
}

// The largest double below a value.
double below(double x) { return std::nextafter(x, -kInf); }

TEST(WrapTwoPi, EdgeCases) {
  // The smallest positive double; its negative is the closest an input can come to zero from
  // below.
  const double tiny = std::numeric_limits<double>::denorm_min();
  const struct {
    double in, out;
  } cases[] = {
      {0.0, 0.0},
      {1.0, 1.0},
      {TWO_PI, 0.0},
      {-TWO_PI, 0.0},
      {4.0 * TWO_PI, 0.0},
      {below(TWO_PI), below(TWO_PI)},
      {-1.0, TWO_PI - 1.0},
      {-PI, PI},
      {7.0 * PI, std::fmod(7.0 * PI, TWO_PI)},
      // A remainder just below zero: adding a turn rounds to 2 pi itself.
      {-1e-17, 0.0},
      {-tiny, 0.0},
  };
  for (const auto& c : cases) {
    const double r = angles::wrap_two_pi(c.in);
    // This comparison allows a few units in the last place, so it would accept 2 pi for the input
    // just below it. The strict bounds that follow catch that.
    EXPECT_DOUBLE_EQ(r, c.out) << c.in;
    EXPECT_GE(r, 0.0) << c.in;
    EXPECT_LT(r, TWO_PI) << c.in;
  }
  EXPECT_TRUE(std::isnan(angles::wrap_two_pi(kNaN)));
  // An infinite angle has no remainder, so NaN is the expected answer, not some value inside the
  // range.
  EXPECT_TRUE(std::isnan(angles::wrap_two_pi(kInf)));
  EXPECT_TRUE(std::isnan(angles::wrap_two_pi(-kInf)));
}

// The range is (-pi, pi]: -pi itself must come back as +pi. The input -1e-17 must survive, which
// rules out adding a turn and taking it off again, since that would round it to 0.
TEST(WrapPi, HalfTurnIsPlusPiAndTheRangeHolds) {
  const struct {
    double in, out;
  } cases[] = {
      {0.0, 0.0},
      {PI, PI},
      {-PI, PI},
      {3.0 * PI, PI},
      {-3.0 * PI, PI},
      {below(PI), below(PI)},
      {-below(PI), -below(PI)},
      {TWO_PI, 0.0},
      {-1e-17, -1e-17},  // small angles keep their sign and their digits
      {-1.0, -1.0},
      {5.0, 5.0 - TWO_PI},
      {-5.0, TWO_PI - 5.0},
      {100.0, std::remainder(100.0, TWO_PI)},
  };
  for (const auto& c : cases) {
    const double r = angles::wrap_pi(c.in);
    EXPECT_DOUBLE_EQ(r, c.out) << c.in;
    EXPECT_GT(r, -PI) << c.in;
    EXPECT_LE(r, PI) << c.in;
  }
  EXPECT_TRUE(std::isnan(angles::wrap_pi(kNaN)));
  EXPECT_TRUE(std::isnan(angles::wrap_pi(kInf)));
  EXPECT_TRUE(std::isnan(angles::wrap_pi(-kInf)));
}

// The range is [centre - pi, centre + pi), closed at the lower end, the opposite of wrap_pi. For
// 20 near -1 the range is about -4.14 to 2.14, so three turns come off and 1.15 is left.
TEST(WrapNear, InsideComesBackUnchangedOutsideMovesByWholeTurns) {
  const struct {
    double in, centre, out;
  } cases[] = {
      {0.5, 0.0, 0.5},
      {-PI, 0.0, -PI},  // the lower end is inside
      {PI, 0.0, -PI},   // the upper end is not
      {0.1, TWO_PI, 0.1 + TWO_PI},
      {-7.0, 0.0, -7.0 + TWO_PI},
      {20.0, -1.0, 20.0 - 3.0 * TWO_PI},
      {0.0, PI, 0.0},
      {TWO_PI, PI, 0.0},
      {-0.5, PI, TWO_PI - 0.5},
  };
  for (const auto& c : cases) {
    // The two ends lie a whole turn apart, so this tolerance still tells which of them was
    // returned.
    EXPECT_NEAR(angles::wrap_near(c.in, c.centre), c.out, 1e-12) << c.in << " near " << c.centre;
  }
  EXPECT_TRUE(std::isnan(angles::wrap_near(kNaN, 1.0)));
  EXPECT_TRUE(std::isnan(angles::wrap_near(kInf, 1.0)));
  EXPECT_TRUE(std::isnan(angles::wrap_near(-kInf, 1.0)));
  EXPECT_TRUE(std::isnan(angles::wrap_near(1.0, kNaN)));
}

// Angles a few units in the last place either side of the ends of the range,
// and huge angles, must still come back inside it.
TEST(WrapNear, ResultStaysInsideAtTheEnds) {
  // A fixed seed repeats the same angles on each run, so a failure can be reproduced.
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> centres(-20.0, 20.0);
  std::uniform_int_distribution<int> turns(-50, 50);
  std::uniform_int_distribution<int> ulps(-4, 4);
  for (int i = 0; i < 20000; ++i) {
    const double centre = centres(random);
    // Even rounds start at the lower end of the range and odd ones at the upper, then move up to
    // 50 turns away.
    double a = (i % 2 ? centre + PI : centre - PI) + turns(random) * TWO_PI;
    // Moves by |k| neighbouring doubles, upwards for positive k and downwards for negative; k runs
    // towards 0 from either side.
    for (int k = ulps(random); k != 0; k += k > 0 ? -1 : 1) a = std::nextafter(a, k > 0 ? kInf : -kInf);
    const double r = angles::wrap_near(a, centre);
    ASSERT_GE(r, centre - PI) << a << " near " << centre;
    ASSERT_LT(r, centre + PI) << a << " near " << centre;
  }
  // At 1e17 neighbouring doubles are 16 apart, more than two turns, so no exact angle is expected,
  // just one inside the range.
  for (double huge : {1e17, -3e20, 1e300, -1e300}) {
    const double r = angles::wrap_near(huge, 2.0);
    EXPECT_GE(r, 2.0 - PI) << huge;
    EXPECT_LT(r, 2.0 + PI) << huge;
  }
}

// Doubles near 360 are about 5.7e-14 apart. Adding a turn to -1e-15 therefore rounds to 360
// itself, which must become 0, while -1e-12 is large enough to stay visible below 360.
TEST(Wrap360, EdgeCases) {
  const struct {
    double in, out;
  } cases[] = {
      {0.0, 0.0},     {360.0, 0.0}, {-360.0, 0.0}, {below(360.0), below(360.0)},
      {-90.0, 270.0}, {725.5, 5.5}, {-1e-15, 0.0}, {-1e-12, 360.0 - 1e-12},
  };
  for (const auto& c : cases) {
    const double r = angles::wrap_360(c.in);
    EXPECT_DOUBLE_EQ(r, c.out) << c.in;
    EXPECT_GE(r, 0.0) << c.in;
    EXPECT_LT(r, 360.0) << c.in;
  }
  EXPECT_TRUE(std::isnan(angles::wrap_360(kNaN)));
  EXPECT_TRUE(std::isnan(angles::wrap_360(kInf)));
}

// ---------------------------------------------------------------- separation

// Meeus, Astronomical Algorithms (2nd ed.), example 17.a: Arcturus
// (213.9154, +19.1825) and Spica (201.2983, -11.1614) are 32.7930 deg apart.
TEST(Separation, ArcturusAndSpica) {
  // Each point is right ascension, then declination, in radians. The position angle is not wanted
  // here, and a null pointer is passed for it.
  const double arcturus[2] = {213.9154 * angles::RADIANS_PER_DEGREE, 19.1825 * angles::RADIANS_PER_DEGREE};
  const double spica[2] = {201.2983 * angles::RADIANS_PER_DEGREE, -11.1614 * angles::RADIANS_PER_DEGREE};
  double d = 0;
  EXPECT_EQ(angles::get_separation(arcturus, spica, &d, nullptr), 0);
  EXPECT_NEAR(d / angles::RADIANS_PER_DEGREE, 32.7930, 0.00005);
}

TEST(Separation, SpecialPoints) {
  struct Case {
    double p1[2], p2[2];
    // -1 marks coinciding points; their distance of 0 is still written.
    int result;
    double distance;
  } cases[] = {
      {{0, 0}, {angles::HALF_PI, 0}, 0, angles::HALF_PI},
      {{1.0, angles::HALF_PI}, {2.0, 0}, 0, angles::HALF_PI},
      {{0.3, 0.2}, {0.3, 0.2}, -1, 0.0},
      {{0, 0}, {angles::PI, 0}, 0, angles::PI},
      {{0.5, 0.4}, {0.5 + angles::PI, -0.4}, 0, angles::PI},
  };
  for (const Case& c : cases) {
    // Starts at values no correct answer has, so an output left unwritten shows up as a wrong
    // distance.
    double d = -1, pa = -1;
    EXPECT_EQ(angles::get_separation(c.p1, c.p2, &d, &pa), c.result);
    EXPECT_NEAR(d, c.distance, 1e-7);
  }
}

TEST(Separation, PositionAngle) {
  // In the chart's reversed RA a larger value lies to the west: due north is
  // 0, the larger RA 270 degrees and the smaller 90.
  const double centre[2] = {1.0, 0.2};
  const double north[2] = {1.0, 0.3};
  const double larger[2] = {1.01, 0.2};
  const double smaller[2] = {0.99, 0.2};
  double d = 0, pa = -1;
  angles::get_separation(centre, north, &d, &pa);
  EXPECT_NEAR(pa, 0.0, 1e-6);
  angles::get_separation(centre, larger, &d, &pa);
  // The tolerance is wide because two points of equal declination are not joined by a line running
  // exactly east-west; over 0.01 rad at declination 0.2 the direction is off by about 0.001.
  EXPECT_NEAR(pa, 1.5 * angles::PI, 0.01);
  angles::get_separation(centre, smaller, &d, &pa);
  EXPECT_NEAR(pa, 0.5 * angles::PI, 0.01);
  // Identical points: position angle 0 too.
  angles::get_separation(centre, centre, &d, &pa);
  // pa still held about 90 degrees from the call before, so an exact 0 proves that it was written.
  EXPECT_EQ(pa, 0.0);
}

TEST(Angles, NormalizeAndWrap) {
  EXPECT_NEAR(angles::wrap_pi(3 * angles::PI), angles::PI, 1e-12);
  EXPECT_NEAR(angles::wrap_pi(-3 * angles::HALF_PI), angles::HALF_PI, 1e-12);
  // A tolerance of 0 demands that an angle already in range comes back unchanged.
  EXPECT_NEAR(angles::wrap_pi(0.5), 0.5, 0);
  EXPECT_NEAR(angles::wrap_pi(-7.0), -7.0 + angles::TWO_PI, 1e-12);
  EXPECT_NEAR(angles::wrap_pi(100.0), std::remainder(100.0, angles::TWO_PI), 1e-12);

  // Each row is the angle, the centre and the expected result.
  const double cases[][3] = {
      {0.1, angles::TWO_PI, 0.1 + angles::TWO_PI},
      {-7.0, 0.0, -7.0 + angles::TWO_PI},
      {3.0, 3.0, 3.0},
      {20.0, -1.0, 20.0 - 6 * angles::PI},
      {1.0, 1.0 + 3 * 2 * angles::PI, 1.0 + 3 * 2 * angles::PI},
  };
  for (const auto& c : cases) {
    double w = angles::wrap_near(c[0], c[1]);
    EXPECT_NEAR(w, c[2], 1e-9) << c[0] << " near " << c[1];
    // Holds whatever the expected value: the result is at most half a turn from the centre, give
    // or take rounding.
    EXPECT_LE(std::fabs(w - c[1]), angles::PI + 1e-12);
  }
}

}  // namespace
