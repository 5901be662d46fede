// Orientation of the bodies of the solar system: the body-fixed axes at a
// date, in the J2000 equatorial frame.
#include <cmath>

#include "ephix/ephix.h"
#include "ephix/epochs.h"

namespace ephix {
namespace {

constexpr int kEarth = 3;

// The Earth: the mean equator and equinox of date turned by the mean
// sidereal time, with y towards 90 degrees west.
void earth_orientation(double jd, double m[3][3]) {
  double p[3][3];
  precession_matrix(2000.0, epochs::jd_to_epoch(jd), p);
  double theta = greenwich_mean_sidereal_time(jd);
  double c = std::cos(theta), s = std::sin(theta);
  for (int k = 0; k < 3; k++) {
    m[0][k] = c * p[0][k] + s * p[1][k];
    m[1][k] = s * p[0][k] - c * p[1][k];
    m[2][k] = p[2][k];
  }
}

}  // namespace

int body_orientation(int body, int /*kind*/, double jd, double m[3][3]) {
  if (body == kEarth) {
    earth_orientation(jd, m);
    return 0;
  }
  // The other bodies follow the IAU rotation elements.
  // TODO: not yet built
  return -1;
}

}  // namespace ephix
