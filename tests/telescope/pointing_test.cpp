#include "telescope/pointing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "ephix/angles.h"

namespace {

constexpr double kDeg = angles::RADIANS_PER_DEGREE;
// 4000 counts a turn on both axes.
constexpr double kScale = angles::TWO_PI / 4000.0;

PointingModel linear(double offset_a = 0.1, double offset_b = -0.3) {
  PointingModel model;
  model.m[0] = kScale;
  model.m[1] = offset_a;
  model.m[2] = -kScale;  // the longitude-like encoder counts the other way
  model.m[3] = offset_b;
  return model;
}

struct RoundTrip {
  const char* name;
  PointingModel model;
  double tolerance;  // encoder counts
};

PointingModel with(PointingModel model, std::initializer_list<std::pair<int, double>> terms) {
  for (auto [i, v] : terms) model.m[i] = v;
  return model;
}

TEST(PointingModel, EncodersComeBackThroughTheInverseInBothHemispheres) {
  const RoundTrip cases[] = {
      // No rotation, tilt or harmonic: the straight lines, inverted exactly.
      {"straight", linear(), 1e-9},
      {"zero offsets", linear(0, 0), 1e-9},
      // The tilt alone: the inverse's tan m6 tan U' matches the forward
      // turn on either side of the equator and for either sign of m6, up to
      // the third-order gap between asin and its argument (a wrong sign
      // would be tens of counts off).
      {"tilt", with(linear(), {{6, 0.5 * kDeg}}), 0.1},
      {"negative tilt", with(linear(), {{6, -0.8 * kDeg}}), 0.1},
      // Rotations are undone exactly.
      {"rotations", with(linear(), {{4, 0.3 * kDeg}, {5, -0.2 * kDeg}}), 1e-6},
      // Small harmonic terms: the inverse is right to second order.
      {"harmonics", with(linear(), {{7, 2e-4}, {8, -3e-4}, {9, 1e-4}, {10, 2e-4}, {11, -1e-4}, {12, 1e-4},
                                    {13, 2e-4}, {14, -2e-4}, {15, 1e-4}, {16, 1e-4}}),
       0.05},
  };
  // Encoder 2 counts from the equator: +-500 counts is +-45 degrees.
  const double points[][2] = {{300, 500}, {300, -500}, {1700, 800}, {1700, -800}, {-900, 50}, {2500, -950}};
  for (const RoundTrip& c : cases) {
    for (const auto& p : points) {
      double a = 0, b = 0, e1 = 0, e2 = 0;
      ASSERT_EQ(apply_pointing_model(c.model, p[0], p[1], &a, &b), 0) << c.name;
      ASSERT_EQ(invert_pointing_model(c.model, a, b, &e1, &e2), 0) << c.name;
      // Encoder 1 comes back modulo a turn of the longitude-like axis.
      EXPECT_NEAR(std::remainder(e1 - p[0], 4000.0), 0.0, c.tolerance) << c.name << " at " << p[0] << "," << p[1];
      EXPECT_NEAR(e2, p[1], c.tolerance) << c.name << " at " << p[0] << "," << p[1];
    }
  }
}

TEST(PointingModel, WithoutTermsTheForwardMapIsTheStraightLines) {
  const PointingModel model = linear();
  double a = 0, b = 0;
  ASSERT_EQ(apply_pointing_model(model, 250, -300, &a, &b), 0);
  EXPECT_NEAR(a, kScale * -300 + 0.1, 1e-12);
  EXPECT_NEAR(b, -kScale * 250 - 0.3, 1e-12);
}

TEST(PointingModel, TheTiltTurnsTheLongitudeByItsSizeAwayFromTheEquator) {
  // sin P = tan m6 tan U' (spherical trigonometry of the tilted axis): north
  // of the equator the turn has the tilt's sign, south of it the other.
  const double tilt = 1.0 * kDeg;
  const PointingModel model = with(linear(0, 0), {{6, tilt}});
  for (double latitude : {40.0, -40.0}) {
    const double e2 = latitude * kDeg / kScale;
    double a = 0, b = 0;
    ASSERT_EQ(apply_pointing_model(model, 0, e2, &a, &b), 0);
    EXPECT_NEAR(b, std::asin(std::tan(tilt) * std::tan(a)), 1e-12) << latitude;
    EXPECT_EQ(b > 0, latitude > 0) << latitude;
  }
}

TEST(PointingModel, ArgumentsAtThePolesStayInsideTheirFunctions) {
  // u of exactly +-90 degrees (and a little beyond) with a tilt and
  // rotations: every angle is a number.
  const PointingModel model = with(linear(0, 0), {{4, 1e-3}, {5, -1e-3}, {6, 0.1 * kDeg}});
  for (double e2 : {1000.0, -1000.0, 1000.0000001, -1000.0000001, 999.9999999}) {
    double a = 0, b = 0, e1 = 0, back = 0;
    ASSERT_EQ(apply_pointing_model(model, 123, e2, &a, &b), 0);
    EXPECT_TRUE(std::isfinite(a) && std::isfinite(b)) << e2;
    ASSERT_EQ(invert_pointing_model(model, a, b, &e1, &back), 0);
    EXPECT_TRUE(std::isfinite(e1) && std::isfinite(back)) << e2;
  }
  // The inverse at the poles themselves.
  for (double pole : {angles::HALF_PI, -angles::HALF_PI}) {
    double e1 = 0, e2 = 0;
    ASSERT_EQ(invert_pointing_model(model, pole, 0.5, &e1, &e2), 0);
    EXPECT_TRUE(std::isfinite(e1) && std::isfinite(e2));
  }
}

TEST(PointingModel, ModelsWithoutScaleOrWithAQuarterTurnTiltAreRefused) {
  const std::pair<const char*, PointingModel> refused[] = {
      {"m0 = 0", with(linear(), {{0, 0.0}})},
      {"m2 = 0", with(linear(), {{2, 0.0}})},
      {"m6 = 90", with(linear(), {{6, angles::HALF_PI}})},
      {"m6 = -100", with(linear(), {{6, -100 * kDeg}})},
      {"NaN term", with(linear(), {{12, std::nan("")}})},
  };
  for (const auto& [name, model] : refused) {
    EXPECT_FALSE(pointing_model_usable(model)) << name;
    double a = 7, b = 8, e1 = 9, e2 = 10;
    EXPECT_EQ(apply_pointing_model(model, 1, 2, &a, &b), -1) << name;
    EXPECT_EQ(invert_pointing_model(model, 0.1, 0.2, &e1, &e2), -1) << name;
    EXPECT_EQ(a + b + e1 + e2, 34) << name << ": outputs untouched";
  }
  EXPECT_TRUE(pointing_model_usable(with(linear(), {{6, 89.9 * kDeg}})));
}

}  // namespace
