#include "catalogues/drawtyc.h"

int compute_parallax_vector(CHART_INFO* /*chart*/) {
  // TODO: not yet built
  return 0;
}

int draw_tycho_level(CHART_INFO* /*chart*/, const PACKED_RA_DEC* /*lo*/, const PACKED_RA_DEC* /*hi*/,
                     int /*level*/) {
  // TODO: not yet built
  return -1;
}

int draw_tycho_tile(CHART_INFO* /*chart*/, int /*level*/, int /*number*/, uint8_t* /*mask*/) {
  // TODO: not yet built
  return -1;
}
