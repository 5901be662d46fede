#include "solar/positions/body_services.h"

#include <cmath>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "solar/positions/body_positions.h"

BodyRecord CURRENT_MINOR_BODY = {};

void get_sun_direction(double jd, double out[3], int j2000) {
  // Julian millennia from J2000; the date is used as given (no delta T).
  const double t = (jd - epochs::J2000_JD) * 2.737850787132101e-06;
  // The Earth's heliocentric longitude from the leading terms of its
  // series, turned by pi; the rate of date includes the general precession.
  const double rate = j2000 ? 6283.07584999 : 6283.31966747;
  const double longitude = 1.75347046 + rate * t + 0.03341656 * std::cos(4.6692568 + 6283.07585 * t) +
                           0.00034894 * std::cos(4.6261 + 12566.1517 * t) + angles::PI;
  double v[3];
  ephix::unit_vector(longitude, 0.0, v);
  // From the ecliptic to the equator by the obliquity 23.4392911 degrees.
  out[0] = v[0];
  out[1] = 0.917482062 * v[1] - 0.397777156 * v[2];
  out[2] = 0.397777156 * v[1] + 0.917482062 * v[2];
}

void rotate_radec_about_x(double out[2], const double in[2], double angle) {
  double v[3];
  ephix::unit_vector(in[0], in[1], v);
  ephix::rotate_vector_about_x(v, angle);
  vector_to_radec(out, v);
}

void vector_to_radec(double out[2], const double vector[3]) {
  out[0] = vector[0] == 0.0 && vector[1] == 0.0 ? 0.0 : -std::atan2(vector[1], vector[0]);
  out[1] = ephix::arc_sine(vector[2]);
}
