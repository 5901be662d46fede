#include "engine/hittest_decl.h"

double hit_test_epsilon = 0.0;

int hit_test_point(CHART_INFO* /*chart*/, int /*x*/, int /*y*/) {
  // TODO: not yet built
  return 0;
}

double zoom_field_size(const CHART_INFO* /*chart*/, double /*level*/) {
  // TODO: not yet built
  return 0.0;
}
