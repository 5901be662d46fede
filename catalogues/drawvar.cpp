#include "catalogues/drawvar.h"

int draw_lmp_objects(CHART_INFO* /*chart*/, const PACKED_RA_DEC* /*lo*/, const PACKED_RA_DEC* /*hi*/, int /*large*/) {
  // TODO: not yet built
  return -3;
}
