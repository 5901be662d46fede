// Planetary satellites: the Galilean satellites (ordinal 6), Saturn's eight
// (ordinal 10), nine by index (ordinal 7) and the small satellites by id
// (ordinal 24).
#include "ephix/ephix.h"

namespace ephix {

int galilean_satellites(double /*jd*/, double out[4][3], int /*mask*/, int /*flags*/) {
  // TODO: not yet built
  for (int k = 0; k < 4; k++) out[k][0] = out[k][1] = out[k][2] = 0.0;
  return -1;
}

int saturn_satellite(double /*jd*/, double out[3], int /*index*/, int /*flags*/) {
  // TODO: not yet built
  out[0] = out[1] = out[2] = 0.0;
  return -1;
}

int satellite_by_index(int /*index*/, double /*jd*/, double out[3]) {
  // TODO: not yet built
  out[0] = out[1] = out[2] = 0.0;
  return -1;
}

int satellite_by_id(double /*jd*/, int /*id*/, double out[3]) {
  // TODO: not yet built
  out[0] = out[1] = out[2] = 0.0;
  return -1;
}

}  // namespace ephix
