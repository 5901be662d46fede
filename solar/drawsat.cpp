#include "solar/drawsat.h"

int draw_satellites(CHART_INFO* /*chart*/, const char* /*element_file*/, double /*jd*/, double /*previous_jd*/) {
  // TODO: not yet built
  return -1;
}

int find_satellite_by_name(CHART_INFO* /*chart*/, const char* /*element_file*/, const char* /*name*/, double* /*out*/) {
  // TODO: not yet built
  return -1;
}

void get_satellite_loc(CHART_INFO* /*chart*/, double /*jd*/, double out[2]) {
  // TODO: not yet built
  out[0] = out[1] = 0.0;
}

int find_satellite_pass(CHART_INFO* /*chart*/, double /*jd_from*/, double /*jd_to*/, ORBIT_ELEMENTS* /*orbit*/,
                        double /*times*/[3], double /*standard_magnitude*/) {
  // TODO: not yet built
  return -1;
}

int search_satellite_passes(CHART_INFO* /*chart*/, const char* /*pattern*/, double /*days*/, double /*limit_a*/,
                            double /*limit_b*/, double /*max_magnitude*/, int /*visible_only*/) {
  // TODO: not yet built
  return -1;
}

int list_satellite_passes(CHART_INFO* /*chart*/) {
  // TODO: not yet built
  return 0;
}

int make_position_sentence(CHART_INFO* /*chart*/, char* out, double /*seconds*/) {
  // TODO: not yet built
  if (out) out[0] = '\0';
  return -1;
}
