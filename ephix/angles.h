// The angle constants every module uses, each defined once here, the
// helpers that bring an angle into a range, and the angular distance of two
// points.  Angles are radians unless a name says otherwise.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace angles {

inline constexpr double PI = std::numbers::pi;
inline constexpr double TWO_PI = 2.0 * std::numbers::pi;
inline constexpr double HALF_PI = std::numbers::pi / 2.0;
// pi in two parts for exact argument reduction: its first 33 significant
// bits, whose products with a whole multiple up to 2^20 are exact, and the
// rest.  Their halves are the parts of pi/2.
inline constexpr double PI_HIGH = 3.14159265346825122833;
inline constexpr double PI_LOW = 1.21542010130123852029e-10;
static_assert(PI_HIGH + PI_LOW == PI);

inline constexpr double DEGREES_PER_RADIAN = 180.0 / std::numbers::pi;
inline constexpr double RADIANS_PER_DEGREE = std::numbers::pi / 180.0;
inline constexpr double RADIANS_PER_ARCMINUTE = std::numbers::pi / (180.0 * 60.0);
inline constexpr double ARCMINUTES_PER_RADIAN = 180.0 * 60.0 / std::numbers::pi;
inline constexpr double ARCSECONDS_PER_RADIAN = 180.0 * 3600.0 / std::numbers::pi;
inline constexpr double DEGREES_PER_MILLIARCSECOND = 1.0 / 3.6e6;
inline constexpr double RADIANS_PER_ARCSECOND = std::numbers::pi / (180.0 * 3600.0);
// The unit of the catalogues' positions and proper motions in hundredths of
// an arcsecond.
inline constexpr double RADIANS_PER_CENTIARCSECOND = RADIANS_PER_ARCSECOND / 100.0;
// Right ascension: 15 degrees an hour.
inline constexpr double HOURS_PER_RADIAN = 12.0 / std::numbers::pi;
inline constexpr double RADIANS_PER_HOUR = std::numbers::pi / 12.0;
// Right ascension in seconds of time: a whole turn, and a radian.
inline constexpr long TIME_SECONDS_PER_TURN = 86400;
inline constexpr double TIME_SECONDS_PER_RADIAN = HOURS_PER_RADIAN * 3600.0;

// The chart's reversed right ascension (the records hold 2 pi - RA, which
// grows westward) of a right ascension in hours, not brought into a turn:
// each caller keeps its own range.
constexpr double reversed_ra_from_hours(double hours) { return -hours * RADIANS_PER_HOUR; }

// The value of a sexagesimal triple (degrees or hours, then minutes and
// seconds), summed in this order so that every reader of such fields rounds
// alike.  The sign is the caller's: each part is taken as it stands.
constexpr double sexagesimal_value(double whole, double minutes, double seconds) {
  return whole + minutes / 60.0 + seconds / 3600.0;
}

// Every helper below gives a result inside its stated range for a finite
// angle, and NaN for a NaN or an infinity (an infinity has no direction).

// The angle in [0, 2 pi).
inline double wrap_two_pi(double a) {
  double r = std::fmod(a, TWO_PI);  // exact, in (-2 pi, 2 pi)
  if (r < 0.0) {
    r += TWO_PI;
    // A remainder of a few units in the last place below zero rounds up to
    // 2 pi itself: that direction is 0.
    if (r >= TWO_PI) r = 0.0;
  }
  return r;
}

// The angle in (-pi, pi]: a half turn is +pi.
inline double wrap_pi(double a) {
  double r = std::fmod(a, TWO_PI);
  // Both corrections are exact: r and 2 pi lie within a factor of two.
  if (r > PI) r -= TWO_PI;
  else if (r <= -PI) r += TWO_PI;
  return r;
}

// The angle in [centre - pi, centre + pi): the turn of it nearest the
// centre.  An angle already inside comes back unchanged, without a division
// (projections call this for every point).
inline double wrap_near(double a, double centre) {
  const double lo = centre - PI;
  const double hi = centre + PI;
  if (a >= lo && a < hi) return a;
  double r = a - std::floor((a - centre + PI) / TWO_PI) * TWO_PI;
  // The quotient can round across a whole number at either end.
  if (r < lo) r += TWO_PI;
  else if (r >= hi) r -= TWO_PI;
  if ((r >= lo && r < hi) || std::isnan(r)) return r;
  // A huge angle, whose count of turns the product above cannot hold:
  // reduce its offset from the centre by the exact remainder instead.
  r = centre + wrap_pi(a - centre);
  return std::clamp(r, lo, std::nextafter(hi, lo));
}

// An angle in degrees in [0, 360).
inline double wrap_360(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0.0) {
    r += 360.0;
    if (r >= 360.0) r = 0.0;
  }
  return r;
}

// Angular distance of two (RA, dec) points, radians, and the position angle
// of point 2 seen from point 1 when pa is not null.  0; -1 for identical
// points (distance 0).
inline int get_separation(const double p1[2], const double p2[2], double* distance, double* pa) {
  if (p1[0] == p2[0] && p1[1] == p2[1]) {
    *distance = 0.0;
    if (pa) *pa = 0.0;
    return -1;
  }
  double h =
      ((1.0 - std::cos(p1[0] - p2[0])) * std::cos(p1[1]) * std::cos(p2[1]) + (1.0 - std::cos(p1[1] - p2[1]))) / 2.0;
  if (h >= 1.0) {
    *distance = PI;
    if (pa) *pa = 0.0;
    return 0;
  }
  double dist = 2.0 * std::asin(std::sqrt(std::max(h, 0.0)));
  *distance = dist;
  if (pa) {
    double c1 = HALF_PI - p1[1];
    double c2 = HALF_PI - p2[1];
    double s = (dist + c1 + c2) / 2.0;
    double denominator = std::sin(dist) * std::sin(c1);
    if (denominator == 0.0) {
      *pa = 0.0;
    } else {
      // Rounding can take the quotient a hair outside 0..1 near 0 and 180 degrees.
      double q = std::clamp(std::sin(s - dist) * std::sin(s - c1) / denominator, 0.0, 1.0);
      double a = 2.0 * std::asin(std::sqrt(q));
      *pa = std::sin(p1[0] - p2[0]) < 0.0 ? TWO_PI - a : a;
    }
  }
  return 0;
}

}  // namespace angles
