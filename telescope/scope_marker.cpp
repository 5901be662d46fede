/*
 * Follows the telescope on the chart with a marker and moves the chart's centre when the telescope
 * gets too near an edge. An update reads the position, projects it to a pixel, draws there and at
 * the remembered place, and then tests the margin. That remembered place is one for the whole
 * program, not one per chart. A result of -1 means the projection has already changed, and the
 * redraw is left to the caller.
 */
#include "telescope/scope_marker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/drawing/symbols.h"
#include "engine/files/settings.h"
#include "engine/services/ui_services.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "telescope/scope_chart.h"
#include "telescope/scope_protocols.h"
#include "telescope/serial_exchange.h"

ScopeMarkerPoint ScopeMarkerPlace = {NO_MARKER_X, 0};

double scope_margin() {
  const char* text = get_setting("SCOPE_MARGIN");
  if (!text[0]) return DEFAULT_SCOPE_MARGIN;
  // A setting of "0.6" gives 0.3 and "2" is held at 0.45; text that is no number reads as 0, which
  // leaves no margin.
  const double margin = std::atof(text) * 0.5;
  // Half the chart or more would leave no place that is not near an edge:
  // the chart would be recentred at every tick.
  return std::isfinite(margin) ? std::clamp(margin, 0.0, MAX_SCOPE_MARGIN) : DEFAULT_SCOPE_MARGIN;
}

int update_scope_marker(ChartInfo* chart, int on) {
  if (!on) {
    ScopeMarkerPlace.x = NO_MARKER_X;
    return 0;
  }
  double position[2] = {0, 0};
  // Taken before the read, so that a higher count afterwards shows that the reader has already put
  // up its own message.
  const unsigned long told = message_box_count();
  if (const int read = scope_chart().read_position(position); read != 0) {
    // Every failure is told, once (the view stops the polling when it was).
    if (message_box_count() == told) show_scope_failure(scope_chart().scope_port(), scope_chart().scope_type(), read);
    return 0;
  }
  int x = 0, y = 0;
  if (project_to_pixel(chart, position, &x, &y) != 0) {
    chart->projection.centre_ra = position[0];
    chart->projection.centre_dec = position[1];
    init_projection(&chart->projection);
    return -1;
  }
  const char* symbol = get_setting("SCOPE_SYM");
  if (!symbol[0]) symbol = SCOPE_SYMBOL;
  // XOR: drawing at the old place again erases the marker drawn there.
  set_xor_mode(chart->device, 1);
  draw_symbol(chart, symbol, x, y, 0, 0);
  draw_symbol(chart, symbol, ScopeMarkerPlace.x, ScopeMarkerPlace.y, 0, 0);
  set_xor_mode(chart->device, 0);
  ScopeMarkerPlace = {x, y};
  const double margin = scope_margin();
  // With a width of 800 and the default 0.25, mx is 200: the centre stays while x is from 200 to
  // 600.
  const int mx = static_cast<int>(chart->width * margin);
  const int my = static_cast<int>(chart->height * margin);
  if (x < mx || x > chart->width - mx || y < my || y > chart->height - my) {
    chart->projection.centre_ra = position[0];
    chart->projection.centre_dec = position[1];
    init_projection(&chart->projection);
    return -1;
  }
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
