#include "catalogues/drawgeo.h"

int draw_geo_map(CHART_INFO* /*chart*/, const PACKED_RA_DEC* /*lo*/, const PACKED_RA_DEC* /*hi*/, int /*bands*/) {
  // TODO: not yet built
  return -1;
}
