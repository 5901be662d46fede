#include "engine/zoom.h"

int set_zoom(CHART_INFO* /*chart*/, double /*level*/, int /*relative*/) {
  // TODO: not yet built
  return -1;
}
