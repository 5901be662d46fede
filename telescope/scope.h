// Telescope control: the services that the chart engine and its handle
// interface call (the outside telescope program, encoder alignment and the
// telescope marker), and the telescope values that belong to the whole
// program rather than to one chart.
#pragma once

#include <cstdint>

struct CHART_INFO;

// The second telescope protocol's settings, kept for the whole program and
// saved in the start-up mark file beside the chart's own telescope fields.
struct SCOPE_GLOBALS {
  int32_t second_protocol_value;  // the protocol's own value
  int32_t second_baud;            // its serial speed
};
constexpr int32_t DEFAULT_SECOND_BAUD = 2400;
extern SCOPE_GLOBALS scope_globals;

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
