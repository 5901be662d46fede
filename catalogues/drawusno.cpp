#include "catalogues/drawusno.h"

int draw_usno_catalogues(CHART_INFO* /*chart*/) {
  // TODO: not yet built
  return 0;
}
