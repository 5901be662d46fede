#include "engine/background.h"

int draw_finder_rings(CHART_INFO* /*chart*/, int /*x*/, int /*y*/, int /*on*/) {
  // TODO: not yet built
  return 0;
}
