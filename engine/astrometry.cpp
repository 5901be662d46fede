#include "engine/astrometry.h"

void annual_aberration(double /*jd*/, const double /*pos*/[2], double out[2]) {
  // TODO: not yet built
  out[0] = out[1] = 0.0;
}

void apparent_place(CHART_INFO* /*chart*/, double out[2], double mean[2], const double in[2], double /*jd*/) {
  // TODO: not yet built
  double ra = in[0], dec = in[1];
  out[0] = ra;
  out[1] = dec;
  if (mean) {
    mean[0] = ra;
    mean[1] = dec;
  }
}
