#include "engine/background.h"

void set_background_colour(CHART_INFO* /*chart*/) {
  // TODO: not yet built
}

int draw_finder_rings(CHART_INFO* /*chart*/, int /*x*/, int /*y*/, int /*on*/) {
  // TODO: not yet built
  return 0;
}
