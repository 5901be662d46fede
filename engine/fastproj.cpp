#include "engine/fastproj.h"

int build_fastproj_grid(const double* lo, const double* /*hi*/, const PROJECTION_INFO* /*proj*/) {
  // TODO: not yet built
  return lo ? 15 : 0;
}
