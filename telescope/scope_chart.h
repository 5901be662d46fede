// What the telescope reads of the chart it works for, the window's chart:
// its telescope fields and its time, and the services of the handle
// interface that act on that chart.  The window registers its chart's table
// at start-up (register_scope_chart); until then, as in a run without a
// window, the telescope works for the first chart of the chart table.
#pragma once

#include <cstdint>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/sky/chart_time.h"
#include "telescope/scope_protocols.h"

struct ScopeChart {
  int32_t (*scope_type)();                     // the ScopeType (chart parameter 34)
  int32_t (*scope_port)();                     // COM port 1..4, 0 for none (48)
  int32_t (*scope_baud)();                     // the serial speed (101)
  int32_t (*command_delay_ms)();               // the pause after every exchange (86)
  int32_t (*timeout_s)();                      // the telescope time-out, seconds (37)
  int32_t (*layer_flags)();                    // SCOPE_READS_SLEW_OUT, STREAM_SENDS (38)
  int32_t (*encoder_resolution)(int encoder);  // encoder 1 or 2 (91, 92)
  double (*current_jd)();                      // the chart's time
  // The outside telescope program's go-to (position) or answer (out):
  // run_scope_program's result.
  int (*run_scope_program)(const double position[2], double out[2]);
  // The position sentence of the found object, seconds ahead:
  // make_position_sentence's result.
  int (*tracking_sentence)(char* out, double seconds);
  // read_scope_position for the chart.
  int (*read_position)(double position[2]);
};

// Puts the table in use; null goes back to the first chart's.
void register_scope_chart(const ScopeChart* chart);

// The table in use.
const ScopeChart& scope_chart();

// The table of the chart whose handle Chart() gives when it is asked,
// read through the handle interface.
template <int (*Chart)()>
const ScopeChart& scope_chart_of() {
  static const ScopeChart table = {
      .scope_type = [] { return chart_param_int(Chart(), PARAM_SCOPE_TYPE); },
      .scope_port = [] { return chart_param_int(Chart(), PARAM_SCOPE_PORT); },
      .scope_baud = [] { return chart_param_int(Chart(), PARAM_SCOPE_BAUD); },
      .command_delay_ms = [] { return chart_param_int(Chart(), PARAM_SCOPE_CMD_DELAY); },
      .timeout_s = [] { return chart_param_int(Chart(), PARAM_SCOPE_TIMEOUT); },
      .layer_flags = [] { return chart_param_int(Chart(), PARAM_LAYER_FLAGS); },
      .encoder_resolution =
          [](int encoder) {
            return chart_param_int(Chart(), encoder == 1 ? PARAM_ENCODER_RESOLUTION_1 : PARAM_ENCODER_RESOLUTION_2);
          },
      .current_jd = [] { return get_current_jd(); },
      .run_scope_program = [](const double position[2],
                              double out[2]) { return run_scope_program(Chart(), position, 0, 0, out); },
      .tracking_sentence = [](char* out, double seconds) { return make_position_sentence(Chart(), out, seconds); },
      .read_position = [](double position[2]) { return read_scope_position(Chart(), position); },
  };
  return table;
}
