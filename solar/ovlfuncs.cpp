#include "solar/ovlfuncs.h"

int check_approach_pair(CHART_INFO* /*chart*/) {
  // TODO: not yet built
  return 0;
}

double get_approach_period(CHART_INFO* /*chart*/) {
  // TODO: not yet built
  return 0.0;
}

int refine_close_approach(CHART_INFO* /*chart*/, double /*jd*/, double /*out*/[4]) {
  // TODO: not yet built
  return 1;
}

int compute_approach_elements(CHART_INFO* /*chart*/, double /*jd*/) {
  // TODO: not yet built
  return -1;
}

int find_next_approach(CHART_INFO* /*chart*/, int /*backwards*/) {
  // TODO: not yet built
  return -1;
}

int get_shadow_axis_point(const BESSELIAN_ELEMENTS* /*elements*/, double /*jd*/, double* /*out*/) {
  // TODO: not yet built
  return -1;
}

int get_eclipse_circumstances(const BESSELIAN_ELEMENTS* /*elements*/, double /*lon*/, double /*lat*/, double* /*out*/) {
  // TODO: not yet built
  return 2;
}

int describe_eclipse_at_point(CHART_INFO* /*chart*/, char* out) {
  // TODO: not yet built
  if (out) out[0] = '\0';
  return -1;
}

int draw_eclipse_map(CHART_INFO* /*chart*/) {
  // TODO: not yet built
  return -1;
}
