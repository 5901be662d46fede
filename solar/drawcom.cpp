#include "solar/drawcom.h"

ORBIT_ELEMENTS current_orbit = {};

int draw_comets(CHART_INFO* /*chart*/, double /*jd*/, int /*mode*/) {
  // TODO: not yet built
  return -1;
}

int find_comet(CHART_INFO* /*chart*/, const char* /*designation*/, double /*jd*/, double* /*out*/) {
  // TODO: not yet built
  return 1;
}

int list_comets(CHART_INFO* /*chart*/, int /*mag_limit*/, int /*comets_only*/) {
  // TODO: not yet built
  return 0;
}

int merge_orbital_elements(const char* /*target*/, const char* /*source*/) {
  // TODO: not yet built
  return -1;
}

double get_element_magnitude() {
  // TODO: not yet built
  return 99.0;
}
