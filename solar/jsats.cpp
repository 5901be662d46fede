#include "solar/jsats.h"

int jsat_positions(int /*number*/, double /*jd*/, int /*bits*/, double* /*out*/, const char* /*folder*/) {
  // TODO: not yet built
  return 2;
}
