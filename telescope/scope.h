// Telescope control: the services that the chart engine and its handle
// interface call (the outside telescope program, encoder alignment and the
// telescope marker).  The telescope values that belong to the whole program
// rather than to one chart are the engine's (engine/scope_services.h).
#pragma once

#include "engine/scope_services.h"

struct CHART_INFO;

// Puts these services into the engine's telescope table.  Calling it again
// changes nothing.
void register_telescope();

// Writes the target file of the outside telescope program for the position
// ra_dec (reversed RA and dec, radians).  0, or -1 on failure.
int write_slew_dat(CHART_INFO* chart, const double* ra_dec, int flag);

// Writes the target file and starts the outside telescope program.  0, or
// -1 when it cannot be started.
int run_scope_program(CHART_INFO* chart, const double* position, int a, int b, int c);

// Adds the chart centre with the two encoder readings as an alignment
// star.  0, or -1 when it cannot be added.
int add_alignment_star(CHART_INFO* chart, double encoder_1, double encoder_2);

// The sky position (reversed RA and dec, radians) of two encoder readings
// through the alignment solution.  0, or -1 without a solution.
int encoders_to_sky(CHART_INFO* chart, double encoder_1, double encoder_2, double* ra_dec);

// on = 0 forgets the last marker place (0).  Otherwise reads the telescope
// position and draws its marker: 0, or -1 when the chart was recentred
// because the telescope left it.
int update_scope_marker(CHART_INFO* chart, int on);
