// The sine of the Sun's altitude that colours the sky of a chart.
#include "solar/satellites/sun_altitude.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/chart/chart.h"
#include "engine/services/moving_bodies.h"
#include "ephix/angles.h"
#include "solar/solar_system.h"

namespace {

TEST(SunAltitude, GreenwichAtNoonAndMidnightOfJ2000) {
  auto chart = std::make_unique<ChartInfo>();
  chart->home_body = BODY_EARTH;
  chart->site_latitude = 51.4778 * angles::RADIANS_PER_DEGREE;
  chart->site_longitude = 0.0;
  // The Sun at 2000 January 1: RA 18h 45m, dec -23.03 deg; GMST at 12h UT
  // 18.697 h, so the hour angle is -0.8 deg and
  // sin h = sin(51.48) sin(-23.03) + cos(51.48) cos(-23.03) cos(H):
  // 0.2665 at noon (h = 15.5 deg), -0.879 at the midnight before.  The
  // observer's vector stands at the geocentric latitude (0.19 deg lower),
  // which raises the noon value by about 0.003.
  EXPECT_NEAR(get_sun_altitude_sine(chart.get(), 2451545.0), 0.2665 + 0.0032, 0.001);
  EXPECT_NEAR(get_sun_altitude_sine(chart.get(), 2451544.5), -0.879, 0.004);
  // The engine reaches it through the moving-body table.
  register_solar_system();
  EXPECT_EQ(MOVING_BODIES.get_sun_altitude_sine(chart.get(), 2451545.0), get_sun_altitude_sine(chart.get(), 2451545.0));
  MOVING_BODIES = EMPTY_MOVING_BODIES;
}

}  // namespace
