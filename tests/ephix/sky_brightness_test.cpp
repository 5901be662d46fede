/*
 * Checks the sky brightness model by physical plausibility instead of reference figures. Each test
 * builds a block with dark_site, may change a field, and passes it to run, which takes it through
 * the four stages in order. The stages share nothing but that block as far as the tests see:
 * inputs, intermediate work values and results all sit in it. The last test also checks the
 * block's byte layout in both directions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ephix/angles.h"
#include "ephix/ephix.h"

namespace {

constexpr double kDeg = angles::RADIANS_PER_DEGREE;

// A site at 1000 m, latitude 40 N, 10 C, 40 % humidity, in March 2011
// (half-way through the solar cycle), the target at the zenith.
ephix::SkyBrightnessBlock dark_site(double sun_zenith_deg, double moon_zenith_deg, double moon_sun_deg) {
  // Zero-filling matters: StagesWaitForTheTarget relies on work starting at 0.
  ephix::SkyBrightnessBlock b{};
  b.moon_zenith = moon_zenith_deg * kDeg;
  b.sun_zenith = sun_zenith_deg * kDeg;
  b.moon_sun_angle = moon_sun_deg * kDeg;
  b.height_m = 1000.0;
  b.latitude = 40.0 * kDeg;
  b.temperature_c = 10.0;
  b.humidity = 40.0;
  b.year = 2011.25;
  b.month = 3.0;
  b.target_zenith = 0.0;
  // With the target at the zenith, its angle from the Moon or the Sun is simply that body's zenith
  // distance.
  b.target_moon = moon_zenith_deg * kDeg;
  b.target_sun = sun_zenith_deg * kDeg;
  b.target_flag = -1;
  return b;
}

// Takes the block by reference, so callers can read magnitudes, work and nanolamberts afterwards
// as well as the returned limit.
double run(ephix::SkyBrightnessBlock& b) {
  ephix::sky_brightness_setup(&b);
  ephix::sky_brightness_airmass(&b);
  ephix::sky_brightness_extinction(&b);
  return ephix::sky_brightness_result(&b);
}

TEST(SkyBrightness, DarkZenithIsNearTwentyTwoMagnitudes) {
  auto b = dark_site(130.0, 120.0, 20.0);
  const double limit = run(b);
  // A dark site's zenith: about 21.5 to 22 magnitudes per square arcsecond
  // in V, a naked-eye limit of six to seven.
  EXPECT_GT(b.magnitudes[2], 21.5);
  EXPECT_LT(b.magnitudes[2], 22.0);
  EXPECT_GT(limit, 6.0);
  EXPECT_LT(limit, 7.5);
  EXPECT_DOUBLE_EQ(limit, b.limiting_magnitude);
  // V-band extinction of a clean mountain sky: 0.1 to 0.3 magnitudes.
  EXPECT_GT(b.work[ephix::SKY_WORK_EXTINCTION + 2], 0.1);
  EXPECT_LT(b.work[ephix::SKY_WORK_EXTINCTION + 2], 0.3);
  for (int i = 0; i < ephix::SKY_BANDS; ++i) EXPECT_GT(b.nanolamberts[i], 0.0) << i;
}

TEST(SkyBrightness, MoonTwilightAndDayBrightenTheSky) {
  auto dark = dark_site(130.0, 120.0, 20.0);
  run(dark);
  auto full_moon = dark_site(130.0, 40.0, 178.0);
  run(full_moon);
  // A zenith distance of 98 degrees puts the Sun 8 degrees below the horizon; 130 in the dark case
  // puts it 40 below.
  auto twilight = dark_site(98.0, 120.0, 20.0);
  run(twilight);
  auto day = dark_site(45.0, 120.0, 20.0);
  const double day_limit = run(day);
  // Smaller magnitudes mean a brighter sky, hence the subtraction.
  EXPECT_LT(full_moon.magnitudes[2], dark.magnitudes[2] - 1.5);
  EXPECT_LT(twilight.magnitudes[2], dark.magnitudes[2] - 1.0);
  EXPECT_LT(day.magnitudes[2], 8.0);
  EXPECT_LT(day_limit, 0.0);
  EXPECT_GT(day_limit, -23.0);
}

TEST(SkyBrightness, SaturatedHumidityStaysFinite) {
  auto b = dark_site(130.0, 120.0, 20.0);
  b.humidity = 100.0;
  EXPECT_TRUE(std::isfinite(run(b)));
  EXPECT_TRUE(std::isfinite(b.magnitudes[0]));
}

TEST(SkyBrightness, StagesWaitForTheTarget) {
  auto b = dark_site(130.0, 120.0, 20.0);
  b.target_flag = 0;
  EXPECT_EQ(run(b), ephix::SKY_NO_RESULT);
  EXPECT_EQ(b.work[ephix::SKY_WORK_GAS_AIRMASS], 0.0);
}

TEST(SkyBrightness, BlockBytesAtTheirOffsets) {
  auto b = dark_site(130.0, 120.0, 20.0);
  run(b);
  uint8_t bytes[ephix::SKY_BRIGHTNESS_BLOCK_BYTES];
  ephix::encode_sky_brightness_block(b, bytes);
  auto at = [&](size_t offset) {
    double v;
    std::memcpy(&v, bytes + offset, 8);  // the machine is little-endian
    return v;
  };
  EXPECT_EQ(at(8), b.sun_zenith);
  EXPECT_EQ(at(56), 2011.25);
  EXPECT_EQ(at(64), 3.0);
  EXPECT_EQ(at(88), b.target_sun);
  // The flag -1 is four 0xFF bytes in two's complement, at 96 to 99.
  EXPECT_EQ(bytes[96], 0xFF);
  EXPECT_EQ(bytes[99], 0xFF);
  // Bands are 8-byte doubles, so band 2 lies 16 bytes into the array at 440.
  EXPECT_EQ(at(440 + 16), b.magnitudes[2]);
  EXPECT_EQ(at(480), b.limiting_magnitude);
  EXPECT_EQ(at(488 + 32), b.nanolamberts[4]);
  ephix::SkyBrightnessBlock back{};
  ephix::decode_sky_brightness_block(bytes, &back);
  EXPECT_EQ(std::memcmp(&back.work, &b.work, sizeof b.work), 0);
  EXPECT_EQ(back.target_flag, -1);
  EXPECT_EQ(back.nanolamberts[1], b.nanolamberts[1]);
}

}  // namespace
