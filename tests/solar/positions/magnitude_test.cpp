// Visual magnitudes of the bodies and the phase angle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/planets/body_drawing.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"
#include "tests/solar/body_table_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kVenus = 2, kSaturn = 6, kIapetus = 22, kIo = 11;

class MagnitudeTest : public solar_testing::BodyTableTest {
 protected:
  // A body at heliocentric distance r and observer distance d, with the
  // Sun at R from the observer.
  static void place(int body, double r, double d, double R) {
    std::memset(body_table, 0, BODY_COUNT * sizeof(BodyRecord));
    body_table[body].r = r;
    body_table[body].distance = d;
    body_table[body].relative[0] = d;
    body_table[BODY_SUN].distance = R;
  }
  double magnitude(int body) { return get_planet_magnitude(chart_.get(), -1.0, body); }
};

TEST(CosPhaseAngle, IsTheCosineOfTheAngleAtTheBody) {
  // Meeus, Astronomical Algorithms, example 41.a: Venus on 1992 December 20.
  const double c = cos_phase_angle(0.724604, 0.910947, 0.983824);
  EXPECT_NEAR((1.0 + c) / 2.0, 0.647, 0.0005) << "the illuminated fraction";
  EXPECT_DOUBLE_EQ(cos_phase_angle(0.910947, 0.724604, 0.983824), c);
  EXPECT_NEAR(cos_phase_angle(3.0, 4.0, 5.0), 0.0, 1e-15);
  EXPECT_EQ(cos_phase_angle(0.0, 1.0, 1.0), -2.0);
  EXPECT_EQ(cos_phase_angle(1.0, 0.0, 1.0), -2.0);
}

TEST_F(MagnitudeTest, VenusFollowsItsPhaseLaw) {
  place(kVenus, 0.724604, 0.910947, 0.983824);
  // By hand from the law: i = 72.96 degrees; -4.40 + 5 log10(r d) + 0.0009 i
  // + 0.000239 i^2 - 0.00000065 i^3.
  EXPECT_NEAR(magnitude(kVenus), -4.217, 0.01);
  // Away from the Earth the polynomial gives way to a Lambert sphere.
  chart_->home_body = 4;
  const double a = std::acos(cos_phase_angle(0.910947, 0.724604, 0.983824));
  const double lambert = -2.5 * std::log10(((angles::PI - a) * std::cos(a) + std::sin(a)) / angles::PI);
  EXPECT_NEAR(magnitude(kVenus), -4.40 + 5.0 * std::log10(0.724604 * 0.910947) + lambert, 1e-9);
}

TEST_F(MagnitudeTest, SaturnWithItsRingsOn1992December16) {
  // Meeus, chapters 41 and 45: Saturn at 0h TD on 1992 December 16 has
  // B = 16.442 degrees, r = 9.867882 AU and delta = 10.464606 AU.
  const double jd = 2448972.5 - ephix::delta_t(2448972.5) / 86400.0;
  const double m = get_planet_magnitude(chart_.get(), jd, kSaturn);
  const BodyRecord& saturn = body_table[kSaturn];
  // The sine is taken along the line of sight, so it is negative while the
  // rings show their northern face, as they did then.
  EXPECT_NEAR(std::asin(ring_tilt_sine(&saturn)) * angles::DEGREES_PER_RADIAN, -16.442, 0.1);
  EXPECT_NEAR(saturn.r, 9.867882, 0.002);
  EXPECT_NEAR(saturn.distance, 10.464606, 0.002);
  // By hand: phase angle 4.42 degrees; -8.88 + 10.070 + 0.194 - 2.6 sin B
  // + 1.25 sin^2 B = 0.75.
  EXPECT_NEAR(m, 0.75, 0.1);
  // Edge-on rings add nothing but the phase term.
  BodyRecord edge_on = saturn;
  const double ra_pole = SATURN_POLE_RA, dec_pole = SATURN_POLE_DEC;
  edge_on.ra = -(ra_pole + angles::PI);
  edge_on.dec = angles::HALF_PI - dec_pole;
  EXPECT_NEAR(ring_tilt_sine(&edge_on), 0.0, 1e-12);
}

TEST_F(MagnitudeTest, MoonFromTheEarthTakesTheLunarPhaseLaw) {
  // The full Moon: 0.21 + 5 log10(r d), no phase term.
  place(BODY_MOON, 1.00257, 0.00257, 1.0);
  EXPECT_NEAR(magnitude(BODY_MOON), 0.21 + 5.0 * std::log10(1.00257 * 0.00257), 1e-9);
  EXPECT_NEAR(magnitude(BODY_MOON), -12.7, 0.1);
  // The quarter Moon (phase angle 90 degrees) is about 2.6 magnitudes
  // fainter, not the 1.24 of a Lambert sphere.
  place(BODY_MOON, 1.0, 0.00257, std::sqrt(1.0 + 0.00257 * 0.00257));
  EXPECT_NEAR(magnitude(BODY_MOON), 0.21 + 5.0 * std::log10(0.00257) + 2.34 + 0.26244, 1e-6);
  // Other satellites keep the Lambert sphere.
  place(kIo, 1.0, 0.00257, std::sqrt(1.0 + 0.00257 * 0.00257));
  EXPECT_NEAR(magnitude(kIo), -1.68 + 5.0 * std::log10(0.00257) - 2.5 * std::log10(1.0 / angles::PI), 1e-9);
}

TEST_F(MagnitudeTest, SunAndDegenerateDistancesStayFinite) {
  place(BODY_SUN, 0.0, 1.0, 1.0);
  EXPECT_DOUBLE_EQ(magnitude(BODY_SUN), -26.70);
  chart_->home_body = 4;
  EXPECT_DOUBLE_EQ(magnitude(BODY_SUN), -26.70) << "no phase term away from the Earth";
  // A satellite with its dark side wholly towards the observer (phase
  // angle 180 degrees) and one at zero distance get finite magnitudes.
  place(kIo, 1.0, 1.0, 2.0);
  EXPECT_TRUE(std::isfinite(magnitude(kIo)));
  EXPECT_GT(magnitude(kIo), 20.0);
  place(kVenus, 0.7, 0.0, 1.0);
  EXPECT_TRUE(std::isfinite(magnitude(kVenus)));
  // Rounding that puts the cosine just beyond -1 gives no NaN.
  place(kVenus, 1.0, 1.0, 2.0 + 1e-15);
  EXPECT_FALSE(std::isnan(magnitude(kVenus)));
}

TEST_F(MagnitudeTest, IapetusWithoutItsOrientationHasNoHemisphereTerm) {
  place(kIapetus, 9.5, 9.0, 1.0);
  body_table[kIapetus].relative[0] = 0.0;
  body_table[kIapetus].relative[2] = 9.0;
  body_table[kIapetus].computed_jd = std::nan("");
  // Phase angle: cos = (81 + 90.25 - 1) / 171 is just below 1; the Lambert
  // term of that angle is all that follows the distance term.
  const double a = std::acos(cos_phase_angle(9.0, 9.5, 1.0));
  const double lambert = -2.5 * std::log10(((angles::PI - a) * std::cos(a) + std::sin(a)) / angles::PI);
  EXPECT_NEAR(magnitude(kIapetus), 1.50 + 5.0 * std::log10(9.5 * 9.0) + lambert, 1e-9);
}

// The true RA and dec of Iapetus minus those of Saturn, radians on the sky.
double east_offset(const BodyRecord& moon, const BodyRecord& planet) {
  const double d_ra = angles::wrap_pi(-moon.ra - -planet.ra);
  return d_ra * std::cos(planet.dec);
}

TEST_F(MagnitudeTest, IapetusIsBrighterAtWesternElongation) {
  // One orbit (79.3 days) from 2025 January 1, half a day at a time.
  double west = 0.0, east = 0.0, jd_west = 0.0, jd_east = 0.0;
  for (double jd = 2460676.5; jd < 2460676.5 + 80.0; jd += 0.5) {
    double out[2];
    get_planet_loc(chart_.get(), kIapetus, jd, out);
    const double offset = east_offset(body_table[kIapetus], body_table[kSaturn]);
    if (offset < west) west = offset, jd_west = jd;
    if (offset > east) east = offset, jd_east = jd;
  }
  ASSERT_NE(jd_west, 0.0);
  ASSERT_NE(jd_east, 0.0);
  const double m_west = get_planet_magnitude(chart_.get(), jd_west, kIapetus);
  const double m_east = get_planet_magnitude(chart_.get(), jd_east, kIapetus);
  EXPECT_NEAR(m_east - m_west, 2.0, 0.4) << "west " << m_west << " east " << m_east;
}

}  // namespace
