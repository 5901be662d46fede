#include "catalogues/drawgsc.h"

int draw_gsc_stars(CHART_INFO* /*chart*/, const PACKED_RA_DEC* /*lo*/, const PACKED_RA_DEC* /*hi*/) {
  // TODO: not yet built
  return -1;
}
