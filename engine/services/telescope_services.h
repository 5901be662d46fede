// The telescope as the engine sees it: the telescope values that belong to
// the whole program rather than to one chart, and the table through which
// the engine and its handle interface reach the telescope control above it
// (the outside telescope program, encoder alignment and the telescope
// marker).  The telescope library fills the table when it is registered;
// until then every service fails as one without a telescope does.
#pragma once

#include <cstdint>

struct ChartInfo;

// The second telescope protocol's settings, kept for the whole program and
// saved in the start-up mark file beside the chart's own telescope fields.
struct ScopeGlobals {
  int32_t second_protocol_value;  // the protocol's own value
  int32_t second_baud;            // its serial speed
  bool operator==(const ScopeGlobals&) const = default;
};
constexpr int32_t DEFAULT_SECOND_BAUD = 2400;

// The longest telescope time-out (chart parameter 37, seconds) and the last
// scope type (chart parameter 34) the commands take.
constexpr int LONGEST_SCOPE_TIMEOUT_S = 600;
constexpr int LAST_SCOPE_TYPE = 8;
extern ScopeGlobals scope_globals;

// What the engine calls of the telescope control.  Each slot keeps the
// contract of the telescope function of the same name (telescope/scope_marker.h).
struct ScopeServiceTable {
  int (*write_slew_dat)(ChartInfo* chart, const double* ra_dec, int flag);
  int (*run_scope_program)(ChartInfo* chart, const double* position, int a, int b, double* out);
  int (*add_alignment_star)(ChartInfo* chart, double encoder_1, double encoder_2);
  int (*encoders_to_sky)(ChartInfo* chart, double encoder_1, double encoder_2, double* ra_dec);
  int (*update_scope_marker)(ChartInfo* chart, int on);
};

// The table with nothing registered: every service gives -1, the marker
// update 0 (nothing drawn, the chart not moved).
extern const ScopeServiceTable EMPTY_SCOPE_SERVICES;
// The table in use; it starts as EMPTY_SCOPE_SERVICES.
extern ScopeServiceTable SCOPE_SERVICES;
