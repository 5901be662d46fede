// The telescope service table and the program-wide telescope values.
#include "engine/services/telescope_services.h"

ScopeGlobals scope_globals = {0, DEFAULT_SECOND_BAUD};

namespace {

int no_slew_file(ChartInfo* /*chart*/, const double* /*ra_dec*/, int /*flag*/) { return -1; }

int no_scope_program(ChartInfo* /*chart*/, const double* /*position*/, int /*a*/, int /*b*/, double* /*out*/) {
  return -1;
}

int no_alignment(ChartInfo* /*chart*/, double /*encoder_1*/, double /*encoder_2*/) { return -1; }

int no_encoder_solution(ChartInfo* /*chart*/, double /*encoder_1*/, double /*encoder_2*/, double* /*ra_dec*/) {
  return -1;
}

int no_scope_marker(ChartInfo* /*chart*/, int /*on*/) { return 0; }

}  // namespace

const ScopeServiceTable EMPTY_SCOPE_SERVICES = {
    .write_slew_dat = no_slew_file,
    .run_scope_program = no_scope_program,
    .add_alignment_star = no_alignment,
    .encoders_to_sky = no_encoder_solution,
    .update_scope_marker = no_scope_marker,
};

ScopeServiceTable SCOPE_SERVICES = EMPTY_SCOPE_SERVICES;
