#include "catalogues/drawtdf.h"

int draw_tdf_catalogues(CHART_INFO* /*chart*/, const char* /*pattern*/) {
  // TODO: not yet built
  return 0;
}
