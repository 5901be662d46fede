#include "telescope/scope.h"

SCOPE_GLOBALS scope_globals = {0, DEFAULT_SECOND_BAUD};

int write_slew_dat(CHART_INFO* /*chart*/, const double* /*ra_dec*/, int /*flag*/) {
  // TODO: not yet built
  return -1;
}

int run_scope_program(CHART_INFO* /*chart*/, const double* /*position*/, int /*a*/, int /*b*/, int /*c*/) {
  // TODO: not yet built
  return -1;
}

int add_alignment_star(CHART_INFO* /*chart*/, double /*encoder_1*/, double /*encoder_2*/) {
  // TODO: not yet built
  return -1;
}

int encoders_to_sky(CHART_INFO* /*chart*/, double /*encoder_1*/, double /*encoder_2*/, double* /*ra_dec*/) {
  // TODO: not yet built
  return -1;
}

int update_scope_marker(CHART_INFO* /*chart*/, int /*on*/) {
  // TODO: not yet built
  return 0;
}
