/*
 * Converts a pair of encoder readings to a direction on the sphere through a pointing model, and
 * back again. The forward path scales the readings to angles, adds periodic corrections, applies a
 * tilt and turns the resulting unit vector about two axes; the inverse takes these steps in
 * reverse order. Both refuse an unusable model and write their outputs only on success.
 */
#include "telescope/pointing.h"

#include <algorithm>
#include <cmath>

#include "ephix/angles.h"

namespace {

// asin and acos of a value that rounding may have carried just past +-1.
double safe_asin(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }
double safe_acos(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }

}  // namespace

// The inverse divides by m[0], m[2] and cos m[6], so the first two must not be 0 and the tilt must
// stay below a quarter turn.
bool pointing_model_usable(const PointingModel& model) {
  const auto& m = model.m;
  if (!std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); })) return false;
  return m[0] != 0.0 && m[2] != 0.0 && std::fabs(m[6]) < angles::HALF_PI;
}

void spherical_to_unit_vector(double out[3], double longitude, double latitude) {
  out[0] = std::cos(longitude) * std::cos(latitude);
  out[1] = std::sin(longitude) * std::cos(latitude);
  out[2] = std::sin(latitude);
}

int apply_pointing_model(const PointingModel& model, double encoder_1, double encoder_2, double* latitude_like,
                         double* longitude_like) {
  if (!pointing_model_usable(model)) return -1;
  const auto& m = model.m;
  // The readings cross over: encoder_2 gives the latitude-like angle, encoder_1 the longitude-like
  // one. With m[0] 0.001, m[1] 0.1 and a reading of 500, u is 0.6 radians.
  const double u = m[0] * encoder_2 + m[1];
  const double v = m[2] * encoder_1 + m[3];
  const double U = u + m[7] * std::cos(u) + m[10] * std::sin(u) + m[11] * std::cos(2 * u) + m[12] * std::sin(2 * u) +
                   m[15] * std::cos(2 * v) + m[16] * std::sin(2 * v);
  const double V = v + m[8] * std::cos(v) + m[9] * std::sin(v) + m[13] * std::cos(2 * v) + m[14] * std::sin(2 * v);
  double tilted = U;
  double p = 0.0;
  if (m[6] != 0.0) {
    tilted = safe_asin(std::sin(U) * std::cos(m[6]));
    // acos gives the size of the turn only: it goes the way of the tilt north
    // of the equator and the other way south of it, as the inverse's
    // tan m6 tan U' does.
    p = safe_acos(std::cos(U) / std::cos(tilted));
    if (m[6] < 0) p = -p;
    if (std::sin(U) < 0) p = -p;
  }
  double x[3];
  spherical_to_unit_vector(x, V + p, tilted);
  // The turn by m[4] comes before the turn by m[5]. The inverse must undo them in the opposite
  // order, so a change here needs its counterpart there.
  const double x1 = x[0] * std::cos(m[4]) - x[2] * std::sin(m[4]);
  const double z1 = x[0] * std::sin(m[4]) + x[2] * std::cos(m[4]);
  const double y2 = x[1] * std::cos(m[5]) - z1 * std::sin(m[5]);
  const double z2 = x[1] * std::sin(m[5]) + z1 * std::cos(m[5]);
  const double latitude = safe_asin(z2);
  const double longitude = std::atan2(y2, x1);
  // Terms so large that an angle overflows give no place.
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) return -1;
  *latitude_like = latitude;
  *longitude_like = longitude;
  return 0;
}

int invert_pointing_model(const PointingModel& model, double latitude_like, double longitude_like, double* encoder_1,
                          double* encoder_2) {
  if (!pointing_model_usable(model)) return -1;
  const auto& m = model.m;
  double x[3];
  spherical_to_unit_vector(x, longitude_like, latitude_like);
  // Undoes the m[5] turn first, then the m[4] turn, each with the sign of its sine reversed.
  const double y1 = x[1] * std::cos(m[5]) + x[2] * std::sin(m[5]);
  const double z1 = x[2] * std::cos(m[5]) - x[1] * std::sin(m[5]);
  const double x2 = x[0] * std::cos(m[4]) + z1 * std::sin(m[4]);
  const double z2 = z1 * std::cos(m[4]) - x[0] * std::sin(m[4]);
  const double tilted = safe_asin(z2);
  const double l = std::atan2(y1, x2);
  // The product of tangents is the sine of the forward path's p, used as the angle itself, which
  // is close for small tilts.
  const double v0 = l - std::tan(m[6]) * std::tan(tilted);
  const double u0 = safe_asin(std::sin(tilted) / std::cos(m[6]));
  // The corrections are evaluated at the already corrected angle, so the round trip is close but
  // not exact: with m[8] 0.01 as the sole correction, an angle of 0 goes to 0.01 and returns as
  // about 0.0000005.
  const double e1 =
      (v0 - (m[8] * std::cos(v0) + m[9] * std::sin(v0) + m[13] * std::cos(2 * v0) + m[14] * std::sin(2 * v0)) - m[3]) /
      m[2];
  const double e2 = (u0 -
                (m[7] * std::cos(u0) + m[10] * std::sin(u0) + m[11] * std::cos(2 * u0) + m[12] * std::sin(2 * u0) +
                 m[15] * std::cos(2 * v0) + m[16] * std::sin(2 * v0)) -
                m[1]) /
               m[0];
  // A tiny but nonzero m[0] or m[2] passes the model check and can still make a quotient overflow.
  if (!std::isfinite(e1) || !std::isfinite(e2)) return -1;
  *encoder_1 = e1;
  *encoder_2 = e2;
  return 0;
}
