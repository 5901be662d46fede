#include "ephix/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using angles::PI;
using angles::TWO_PI;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(AngleConstants, AgreeWithEachOther) {
  EXPECT_DOUBLE_EQ(angles::DEGREES_PER_RADIAN * angles::RADIANS_PER_DEGREE, 1.0);
  EXPECT_DOUBLE_EQ(angles::ARCSECONDS_PER_RADIAN, 3600.0 * angles::DEGREES_PER_RADIAN);
  EXPECT_DOUBLE_EQ(angles::RADIANS_PER_ARCMINUTE, 60.0 * angles::RADIANS_PER_ARCSECOND);
  EXPECT_DOUBLE_EQ(angles::RADIANS_PER_HOUR, 15.0 * angles::RADIANS_PER_DEGREE);
  EXPECT_DOUBLE_EQ(angles::HOURS_PER_RADIAN * angles::RADIANS_PER_HOUR, 1.0);
  EXPECT_EQ(angles::HALF_PI * 4.0, TWO_PI);
}

// The largest double below a value.
double below(double x) { return std::nextafter(x, -kInf); }

TEST(WrapTwoPi, EdgeCases) {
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
    EXPECT_DOUBLE_EQ(r, c.out) << c.in;
    EXPECT_GE(r, 0.0) << c.in;
    EXPECT_LT(r, TWO_PI) << c.in;
  }
  EXPECT_TRUE(std::isnan(angles::wrap_two_pi(kNaN)));
  EXPECT_TRUE(std::isnan(angles::wrap_two_pi(kInf)));
  EXPECT_TRUE(std::isnan(angles::wrap_two_pi(-kInf)));
}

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
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> centres(-20.0, 20.0);
  std::uniform_int_distribution<int> turns(-50, 50);
  std::uniform_int_distribution<int> ulps(-4, 4);
  for (int i = 0; i < 20000; ++i) {
    const double centre = centres(random);
    double a = (i % 2 ? centre + PI : centre - PI) + turns(random) * TWO_PI;
    for (int k = ulps(random); k != 0; k += k > 0 ? -1 : 1) a = std::nextafter(a, k > 0 ? kInf : -kInf);
    const double r = angles::wrap_near(a, centre);
    ASSERT_GE(r, centre - PI) << a << " near " << centre;
    ASSERT_LT(r, centre + PI) << a << " near " << centre;
  }
  for (double huge : {1e17, -3e20, 1e300, -1e300}) {
    const double r = angles::wrap_near(huge, 2.0);
    EXPECT_GE(r, 2.0 - PI) << huge;
    EXPECT_LT(r, 2.0 + PI) << huge;
  }
}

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

}  // namespace
