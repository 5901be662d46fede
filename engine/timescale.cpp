#include "engine/timescale.h"

#include "platform/clock.h"

double get_current_jd(CHART_INFO* /*chart*/) {
  // TODO: not yet built
  // Until the zone and TOFFSET handling exist, the system clock read as UT.
  return 2440587.5 + platform::ut_now_seconds() / 86400.0;
}
