// Rise, transit and set of the chart's found object, the Sun's twilight
// table, and the parallactic angle.
#include <algorithm>
#include <cmath>

#include "engine/chart.h"
#include "engine/markings.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/drawast.h"
#include "solar/planets.h"

namespace {

// Degrees per day by which the hour angle grows.
constexpr double kSiderealRate = 360.985647;
constexpr double kSunRate = 360.0;
constexpr double kMoonRate = 346.92335633853975;
// The Sun's and the Moon's semidiameter taken for their rise and set, degrees.
constexpr double kSemidiameterDegrees = 0.25;
// The Sun's centre 6, 12 and 18 degrees below the horizon.
constexpr double kTwilightStep = 6.0 * angles::RADIANS_PER_DEGREE;

// The found object's place at jd (reversed RA, dec) for the bodies whose
// place moves; false for fixed objects, which keep the found position.
bool moving_place(CHART_INFO* chart, double jd, double place[2]) {
  const FOUND_OBJECT& f = chart->found;
  switch (f.type) {
    case FOUND_BODY:
      get_planet_loc(chart, f.number, jd, place);
      return true;
    case FOUND_ASTEROID:
      return get_asteroid_loc(chart, f.number, jd, place) == 0;
    case FOUND_COMET:
      // The identified comet owns the current orbit record.
      return get_asteroid_loc(chart, -1, jd, place) == 0;
    default:
      return false;
  }
}

bool is_refined(int32_t type) { return type == FOUND_BODY || type == FOUND_ASTEROID || type == FOUND_COMET; }

// The arc cosine of a cosine that may have left -1..1 (a body that stopped
// rising between two estimates, or a pole of the Earth where the cosine is
// a division by zero): 0 or pi at the ends, and 0 for no number at all.
double clamped_arc_cosine(double c) {
  if (std::isnan(c)) c = 1.0;
  return ephix::arc_cosine(std::clamp(c, -1.0, 1.0));
}

}  // namespace

double cos_rise_hour_angle(double h0, double latitude, double dec) {
  return (std::sin(h0) - std::sin(latitude) * std::sin(dec)) / (std::cos(latitude) * std::cos(dec));
}

double parallactic_angle(const double p[2], double a, double b) {
  // With p = (azimuth from the south, altitude), a the latitude and b the
  // declination, the sine rule and the cosine rule of the astronomical
  // triangle give sin q cos b = sin A cos a and cos q cos b cos h =
  // sin a - sin b sin h.  The arc tangent of the two is the same angle as
  // atan2(sin H, tan a cos b - sin b cos H) in the hour angle H, and keeps
  // its precision near 0 and pi, where an arc cosine loses it.
  // At the zenith (or the pole) the angle has no direction.
  if (std::fabs(std::cos(b) * std::cos(p[1])) < 1e-12) return 0.0;
  double y = std::sin(p[0]) * std::cos(a) * std::cos(p[1]);
  if (y == 0.0) y = 0.0;  // on the meridian: +pi below the pole, never -pi
  return std::atan2(y, std::sin(a) - std::sin(b) * std::sin(p[1]));
}

double rise_set_hour_angle(CHART_INFO* chart, double jd, double h0, int which) {
  double place[2] = {chart->found.ra, chart->found.dec};
  moving_place(chart, jd, place);
  double horizon[2], of_date[2];
  const double h = ephix::equatorial_to_horizon(place, chart->site_longitude, chart->site_latitude, jd, horizon, of_date);
  const double h0_angle = clamped_arc_cosine(cos_rise_hour_angle(h0, chart->site_latitude, of_date[1]));
  double error = h;
  if (which == 1) error = h - h0_angle;
  else if (which == 0) error = h + h0_angle;
  // The nearest turn: an error of more than half a turn is the same event
  // of the neighbouring day.
  return angles::wrap_pi(error) * angles::DEGREES_PER_RADIAN;
}

int rise_transit_set(CHART_INFO* chart, double times[3], double horizon[2], double of_date[2]) {
  const FOUND_OBJECT& f = chart->found;
  if (chart->home_body != BODY_EARTH || chart->geocentric || f.type == FOUND_OVERLAY_ELEMENT ||
      f.type == FOUND_USER_OVERLAY_ELEMENT)
    return -2;
  const double jd0 = f.type == FOUND_BODY ? chart->drawn_dates[0] : chart->drawn_dates[1];
  const double phi = chart->site_latitude;
  const double place[2] = {f.ra, f.dec};
  const double H = ephix::equatorial_to_horizon(place, chart->site_longitude, phi, jd0, horizon, of_date);
  // Azimuth from the north when the convention is 0, else from the south;
  // both in 0..2 pi.
  horizon[0] = angles::wrap_two_pi(chart->azimuth_convention == 0 ? horizon[0] + angles::PI : horizon[0]);
  // An artificial satellite's rise and set are those of its pass search.
  if (f.type == FOUND_ARTIFICIAL_SATELLITE) return 0;

  const double delta = of_date[1];
  double h0 = horizon_altitude(chart) * angles::DEGREES_PER_RADIAN;
  double rate = kSiderealRate;
  int rounds = 1;
  const bool sun = f.type == FOUND_BODY && f.number == BODY_SUN;
  const bool moon = f.type == FOUND_BODY && f.number == BODY_MOON;
  if (sun) {
    h0 -= kSemidiameterDegrees;
    rate = kSunRate;
  } else if (moon) {
    h0 -= kSemidiameterDegrees;
    rate = kMoonRate;
    rounds = 2;
  }
  if (!is_refined(f.type)) rounds = 0;
  const double days_per_radian = angles::DEGREES_PER_RADIAN / rate;
  h0 *= angles::RADIANS_PER_DEGREE;
  const double transit_estimate = jd0 + H * days_per_radian;

  if (sun) {
    for (int i = 1; i <= 3; ++i) {
      const double h = -i * kTwilightStep;
      const double c = cos_rise_hour_angle(h, phi, delta);
      double morning = 0.0, evening = 0.0;
      if (c > -1.0 && c < 1.0) {
        const double half = ephix::arc_cosine(c) * days_per_radian;
        morning = transit_estimate - half;
        morning += rise_set_hour_angle(chart, morning, h, 1) / rate;
        evening = transit_estimate + half;
        evening += rise_set_hour_angle(chart, evening, h, 0) / rate;
      }
      chart->twilight[i - 1] = morning;
      chart->twilight[i + 2] = evening;
    }
  }

  const double c = cos_rise_hour_angle(h0, phi, delta);
  int result = 0;
  if (c <= -1.0) result = 1;
  else if (c >= 1.0) result = -1;
  else {
    const double half = clamped_arc_cosine(c) * days_per_radian;
    double rise = transit_estimate - half;
    for (int n = 0; n < rounds; ++n) rise += rise_set_hour_angle(chart, rise, h0, 1) / rate;
    double set = transit_estimate + half;
    for (int n = 0; n < rounds; ++n) set += rise_set_hour_angle(chart, set, h0, 0) / rate;
    times[0] = rise;
    times[1] = set;
  }
  double transit = result == -1 ? jd0 : transit_estimate;
  if (result != -1) {
    for (int n = 0; n < rounds; ++n) transit += rise_set_hour_angle(chart, transit, h0, 2) / rate;
  }
  times[2] = transit;
  return result;
}
