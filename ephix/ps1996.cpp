// The PS-1996 series of the planets and Pluto (ordinals 36, 32 and 64).
#include "ephix/ephix.h"

namespace ephix {

PS1996_SERIES* ps1996_open(const char* /*file*/, double /*jd*/, int /*body*/) {
  // TODO: not yet built
  return nullptr;
}

int ps1996_evaluate(double /*jd*/, const PS1996_SERIES* /*series*/, double out[3], int /*flags*/) {
  // TODO: not yet built
  out[0] = out[1] = out[2] = 0.0;
  return -1;
}

void ps1996_free(PS1996_SERIES* /*series*/) {
  // TODO: not yet built
}

}  // namespace ephix
