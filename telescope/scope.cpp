#include "telescope/scope.h"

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

void register_telescope() {
  SCOPE_SERVICES = {
      .write_slew_dat = write_slew_dat,
      .run_scope_program = run_scope_program,
      .add_alignment_star = add_alignment_star,
      .encoders_to_sky = encoders_to_sky,
      .update_scope_marker = update_scope_marker,
  };
}
