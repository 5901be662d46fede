// Rise, transit and set of the chart's found object, the Sun's twilight
// table, and the parallactic angle.
#include "solar/events/rise_transit_set.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/chart/chart.h"
#include "engine/grids/grid_markings.h"
#include "engine/sky/apparent_places.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "ephix/root_finding.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"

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
bool moving_place(ChartInfo* chart, double jd, double place[2]) {
  const FoundObject& f = chart->found;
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

// Where the found object stands at jd, seen from the site in its apparent
// place of date (nutation and annual aberration, with the apparent
// sidereal time): its meridian angle (the hour angle still to go until its
// upper transit, -pi..pi), its declination and the sine of its altitude.
struct SitePlace {
  double meridian;
  double dec;
  double sin_altitude;
};

SitePlace site_place(ChartInfo* chart, double jd) {
  double place[2] = {chart->found.ra, chart->found.dec};
  moving_place(chart, jd, place);
  double apparent[2], mean[2];
  apparent_place(chart, apparent, mean, place, jd);
  if (chart->home_body != BODY_EARTH) {
    apparent[0] = mean[0];
    apparent[1] = mean[1];
  }
  // The chart keeps the reversed RA: the hour angle is sidereal time - RA.
  const double hour_angle = apparent_sidereal_time(jd) + chart->site_longitude + apparent[0];
  const double phi = chart->site_latitude;
  return {angles::wrap_pi(-hour_angle), apparent[1],
          std::sin(phi) * std::sin(apparent[1]) + std::cos(phi) * std::cos(apparent[1]) * std::cos(hour_angle)};
}

// The events of one passage.
enum class Event { kSet = 0, kRise = 1, kTransit = 2 };

// The hour angle still to go until an event at the altitude h0 from a
// place (radians, the nearest turn: an error of more than half a turn is
// the same event of the neighbouring day).
double event_error(const SitePlace& p, double h0, double latitude, Event which) {
  double error = p.meridian;
  switch (which) {
    case Event::kRise: error -= clamped_arc_cosine(cos_rise_hour_angle(h0, latitude, p.dec)); break;
    case Event::kSet: error += clamped_arc_cosine(cos_rise_hour_angle(h0, latitude, p.dec)); break;
    case Event::kTransit: break;
  }
  return angles::wrap_pi(error);
}

// The refinements run until a round moves the time by less than a second,
// with a bound on their rounds.
constexpr int kMaxRounds = 60;
constexpr double kSecond = 1.0 / epochs::SECONDS_PER_DAY;
// A rise or a set is then found on the altitude to within this, starting
// from a bracket this wide about the last moment of those rounds.
constexpr double kEventTolerance = 0.05 * kSecond;
constexpr double kBracketStep = 2.0 * kSecond;
// The half width of the three moments through which the altitude's
// extremes are fitted, and how far from its first guess an extreme is
// sought: near a pole, where the declination's drift outweighs the turn of
// the sky, the altitude may have no extreme within the passage.
constexpr double kExtremeSpan = 600.0 * kSecond;
constexpr double kExtremeReach = 0.125;

// The upper transit near t: each round moves the time by the hour angle
// still to go at the rate of the hour angle.
double refine_transit(ChartInfo* chart, double t, double days_per_radian) {
  for (int round = 0; round < kMaxRounds; ++round) {
    const double step = event_error(site_place(chart, t), 0.0, chart->site_latitude, Event::kTransit) * days_per_radian;
    t += step;
    if (std::fabs(step) < kSecond) break;
  }
  return t;
}

// The moment near t at which the object stands highest (sign 1) or lowest
// (sign -1), by the vertex of the parabola through the altitudes a span
// either side; where the body's declination moves fast it is not its
// transit.  *sin_altitude receives the sine of the altitude there.
double altitude_extreme(ChartInfo* chart, double t, double sign, double* sin_altitude) {
  const double guess = t;
  double here = sign * site_place(chart, t).sin_altitude;
  for (int round = 0; round < kMaxRounds; ++round) {
    const double before = sign * site_place(chart, t - kExtremeSpan).sin_altitude;
    const double after = sign * site_place(chart, t + kExtremeSpan).sin_altitude;
    const double curvature = before - 2.0 * here + after;
    if (!(curvature < 0.0)) break;  // flat, at a pole: the moment stays
    const double offset = std::clamp(kExtremeSpan * (before - after) / (2.0 * curvature), -2.0 * kExtremeSpan,
                                     2.0 * kExtremeSpan);
    const double next = std::clamp(t + offset, guess - kExtremeReach, guess + kExtremeReach);
    const double moved = std::fabs(next - t);
    t = next;
    here = sign * site_place(chart, t).sin_altitude;
    if (moved < kSecond) break;
  }
  *sin_altitude = sign * here;
  return t;
}

// One passage of the object: the moment at which it stands highest, near
// its upper transit, and those at which it stands lowest before and after,
// near its lower transits, with the sines of its altitudes there.  An
// event at an altitude happens on a side of the passage when the object
// stands above that altitude at the highest moment and below it at the
// lowest moment of that side, and then lies between the two.
struct Passage {
  double high = 0.0, sin_high = 0.0;
  double low[2] = {0.0, 0.0}, sin_low[2] = {0.0, 0.0};
};

Passage find_passage(ChartInfo* chart, double transit, double days_per_radian) {
  Passage p;
  p.high = altitude_extreme(chart, transit, 1.0, &p.sin_high);
  for (int side = 0; side < 2; ++side) {
    const double lower = transit + (side == 0 ? -angles::PI : angles::PI) * days_per_radian;
    p.low[side] = altitude_extreme(chart, lower, -1.0, &p.sin_low[side]);
  }
  return p;
}

// While it lives, the chart's bodies come from the full theories, the Moon
// from its long series.  A Moon's event is settled on them: the short
// series is a few arcseconds off, and where the Moon's altitude changes
// slowly (a graze of the horizon, at fractions of an arcsecond a second)
// that moves the crossing by seconds.
class FullTheories {
 public:
  explicit FullTheories(ChartInfo* chart) : chart_(chart), flags_(chart->planet_flags) {
    chart_->planet_flags |= PLANET_HIGH_PRECISION;
  }
  ~FullTheories() { chart_->planet_flags = flags_; }
  FullTheories(const FullTheories&) = delete;
  FullTheories& operator=(const FullTheories&) = delete;

 private:
  ChartInfo* chart_;
  int32_t flags_;
};

// The event at h0 of a side of the passage (0 the rise, 1 the set) from
// the first estimate t: false when it does not happen.  Rounds of the step
// of the hour angle still to go bring the moment near the crossing; where
// that step would leave the interval in which the event is known to lie (a
// body whose declination moves fast against a short passage), it halves
// that interval instead.  Those steps come from the turn of the sky alone:
// where the altitude barely changes (a Moon that grazes the horizon) they
// become small long before the crossing.  So the event is then found on the
// altitude itself: a bracket of a few seconds around the last moment is
// widened until the altitude changes sign across it, and the crossing is
// sought inside it to kEventTolerance, whatever the first estimate was.
// With `settle_on_full_theories` that last search runs on the full
// theories, from a bracket as wide as the side of the passage.
bool refine_event(ChartInfo* chart, const Passage& passage, int side, double h0, double days_per_radian,
                  bool settle_on_full_theories, double* t) {
  const double sin_h0 = std::sin(h0);
  if (!(passage.sin_high > sin_h0 && passage.sin_low[side] < sin_h0)) return false;
  const Event which = side == 0 ? Event::kRise : Event::kSet;
  // The moments known to lie below and above the altitude, with the sine
  // of the altitude less that of h0 there.
  double below_at = passage.low[side], above_at = passage.high;
  double below = passage.sin_low[side] - sin_h0, above = passage.sin_high - sin_h0;
  const auto inside = [&](double x) { return (x - below_at) * (x - above_at) < 0.0; };
  const auto look = [&](double x) {
    const SitePlace p = site_place(chart, x);
    const double value = p.sin_altitude - sin_h0;
    if (value > 0.0) {
      above_at = x;
      above = value;
    } else {
      below_at = x;
      below = value;
    }
    return p;
  };
  double x = inside(*t) ? *t : (below_at + above_at) / 2.0;
  for (int round = 0; round < kMaxRounds; ++round) {
    const SitePlace p = look(x);
    double next = x + event_error(p, h0, chart->site_latitude, which) * days_per_radian;
    if (!inside(next)) next = (below_at + above_at) / 2.0;
    const double moved = std::fabs(next - x);
    x = next;
    if (moved < kSecond || std::fabs(above_at - below_at) < kSecond) break;
  }
  std::optional<FullTheories> full;
  if (settle_on_full_theories) {
    // The moments the short series found above and below may lie on the
    // other side for the full ones: only the passage's extremes stay.
    full.emplace(chart);
    below_at = passage.low[side];
    above_at = passage.high;
    below = passage.sin_low[side] - sin_h0;
    above = passage.sin_high - sin_h0;
  }
  if (std::fabs(above_at - below_at) > kEventTolerance) {
    // The last moment, and steps growing fourfold from it towards the far
    // end of the bracket until the altitude changes sign.
    if (inside(x)) look(x);
    if (x == above_at || x == below_at) {
      const bool x_above = x == above_at;
      for (double step = kBracketStep;; step *= 4.0) {
        const double far = x_above ? below_at : above_at;
        const double y = x + (far > x ? step : -step);
        if (!inside(y)) break;
        look(y);
        if ((y == above_at) != x_above) break;  // the sign changed between x and y
        x = y;
      }
    }
    const auto excess = [&](double u) { return site_place(chart, u).sin_altitude - sin_h0; };
    x = std::clamp(ephix::find_root(excess, below_at, above_at, below, above, kEventTolerance, kMaxRounds),
                   std::min(below_at, above_at), std::max(below_at, above_at));
  }
  *t = x;
  return true;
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

double rise_set_hour_angle(ChartInfo* chart, double jd, double h0, int which) {
  const Event event = which == 1 ? Event::kRise : which == 0 ? Event::kSet : Event::kTransit;
  return event_error(site_place(chart, jd), h0, chart->site_latitude, event) * angles::DEGREES_PER_RADIAN;
}

int rise_transit_set(ChartInfo* chart, double times[3], double horizon[2], double of_date[2]) {
  const FoundObject& f = chart->found;
  if (chart->home_body != BODY_EARTH || chart->geocentric || f.type == FOUND_OVERLAY_ELEMENT ||
      f.type == FOUND_USER_OVERLAY_ELEMENT)
    return RISE_SET_NOT_APPLICABLE;
  const double jd0 = f.type == FOUND_BODY ? chart->drawn_dates[0] : chart->drawn_dates[1];
  const double phi = chart->site_latitude;
  const double place[2] = {f.ra, f.dec};
  ephix::equatorial_to_horizon(place, chart->site_longitude, phi, jd0, horizon, of_date);
  // Azimuth from the north when the convention is 0, else from the south;
  // both in 0..2 pi.
  horizon[0] = angles::wrap_two_pi(chart->azimuth_convention == 0 ? horizon[0] + angles::PI : horizon[0]);
  // An artificial satellite's rise and set are those of its pass search.
  if (f.type == FOUND_ARTIFICIAL_SATELLITE) return RISES_AND_SETS;

  double h0 = horizon_altitude(chart) * angles::DEGREES_PER_RADIAN;
  double rate = kSiderealRate;
  const bool sun = f.type == FOUND_BODY && f.number == BODY_SUN;
  const bool moon = f.type == FOUND_BODY && f.number == BODY_MOON;
  if (sun) {
    h0 -= kSemidiameterDegrees;
    rate = kSunRate;
  } else if (moon) {
    h0 -= kSemidiameterDegrees;
    rate = kMoonRate;
  }
  const double days_per_radian = angles::DEGREES_PER_RADIAN / rate;
  h0 *= angles::RADIANS_PER_DEGREE;

  // The first estimates, from the place at the drawn time.
  const SitePlace at_jd0 = site_place(chart, jd0);
  const double transit_estimate = jd0 + at_jd0.meridian * days_per_radian;
  const auto first_estimates = [&](double h, double events[2]) {
    const double half = clamped_arc_cosine(cos_rise_hour_angle(h, phi, at_jd0.dec)) * days_per_radian;
    events[0] = transit_estimate - half;
    events[1] = transit_estimate + half;
  };

  // A fixed object keeps them.
  if (!is_refined(f.type)) {
    const double c = cos_rise_hour_angle(h0, phi, at_jd0.dec);
    int result = RISES_AND_SETS;
    if (c <= -1.0) result = STAYS_UP;
    else if (c >= 1.0) result = STAYS_DOWN;
    else first_estimates(h0, times);
    times[2] = result == STAYS_DOWN ? jd0 : transit_estimate;
    return result;
  }

  // A moving body: the transit is refined, and whether the body reaches an
  // altitude is asked where it stands highest and lowest in the passage,
  // so that a body whose declination keeps it above or below that altitude
  // for a whole day gets no rise or set, and one that rises and then stays
  // up (or sets and then stays down) gets the one event it has.  Each event
  // is then refined until it moves by less than a second.
  const double transit = refine_transit(chart, transit_estimate, days_per_radian);
  const Passage passage = find_passage(chart, transit, days_per_radian);

  if (sun) {
    for (int i = 1; i <= 3; ++i) {
      const double h = -i * kTwilightStep;
      double events[2];
      first_estimates(h, events);
      for (int side = 0; side < 2; ++side) {
        if (!refine_event(chart, passage, side, h, days_per_radian, false, &events[side])) events[side] = 0.0;
      }
      chart->twilight[i - 1] = events[0];
      chart->twilight[i + 2] = events[1];
    }
  }

  if (!(passage.sin_high > std::sin(h0))) {
    times[2] = jd0;
    return STAYS_DOWN;
  }
  double events[2];
  first_estimates(h0, events);
  const bool full = moon && !(chart->planet_flags & PLANET_HIGH_PRECISION);
  const bool rises = refine_event(chart, passage, 0, h0, days_per_radian, full, &events[0]);
  const bool sets = refine_event(chart, passage, 1, h0, days_per_radian, full, &events[1]);
  times[2] = transit;
  if (rises) times[0] = events[0];
  if (sets) times[1] = events[1];
  if (rises && sets) return RISES_AND_SETS;
  if (rises) return RISES_ONLY;
  if (sets) return SETS_ONLY;
  return STAYS_UP;
}
