// The Moon: the ELP series from its data file (ordinal 14) and the short
// theory of the fundamental arguments (ordinals 37 to 39).
#include "ephix/ephix.h"

namespace ephix {

int elp82_moon(const char* /*file*/, double /*T*/, int /*unused1*/, int /*unused2*/, double out[3]) {
  // TODO: not yet built
  out[0] = out[1] = out[2] = 0.0;
  return -1;
}

void moon_arguments(double T, MOON_ARGUMENTS* arguments) {
  // TODO: not yet built
  *arguments = MOON_ARGUMENTS{};
  arguments->T = T;
}

double moon_latitude(const MOON_ARGUMENTS* /*arguments*/) {
  // TODO: not yet built
  return 0.0;
}

double moon_longitude(const MOON_ARGUMENTS* /*arguments*/, double* distance_km) {
  // TODO: not yet built
  if (distance_km) *distance_km = 0.0;
  return 0.0;
}

}  // namespace ephix
