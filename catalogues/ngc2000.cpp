#include "catalogues/ngc2000.h"

int draw_rngc_objects(CHART_INFO* /*chart*/) {
  // TODO: not yet built
  return -1;
}

int draw_nebula_outlines(CHART_INFO* /*chart*/) {
  // TODO: not yet built
  return -1;
}
