// The real-time clock's step of the view: the chart's time moves on to now
// (or by its animation step), drawn as the animation step on the view's
// image.  The view's timer ticks it; the position commands start it.
#include <cmath>
#include <cstdint>

#include "engine/pipeline/handle_interface.h"
#include "engine/pipeline/redraw.h"
#include "engine/sky/chart_time.h"
#include "ephix/epochs.h"
#include "platform/drawing/raster_context.h"
#include "ui/commands/view_commands.h"

int CZorva7View::UpdateRealTime() {
  if (busy_) return 0;
  const int h = chart();
  const int32_t w = chart_param_int(h, PARAM_ANIMATION_FLAGS);
  if (w < 0) return 0;
  if (w & ANIMATION_REAL_TIME) {
    // The clock steps once the chart's time is an interval away from now.
    const double apart = std::fabs(get_current_jd() - chart_param_double(h, PARAM_JD)) * epochs::SECONDS_PER_DAY;
    if (apart < chart_param_double(h, PARAM_ANIMATION_INTERVAL)) return 0;
  }
  busy_ = 1;
  if (step_chart_time(h) != 0) {
    // The chart follows an object: its time was set and it was recentred.
    Invalidate();
  } else {
    fit_image_to_view();
    {
      platform::RasterContext dc(&image_);
      if (static_cast<long>(dc.facts().colour_count) > TRUE_COLOUR_DEPTH) set_chart_param_int(h, PARAM_TRUE_COLOUR, 1);
      animation_step(h, &dc);
    }
    set_chart_param_int(h, PARAM_TRUE_COLOUR, 0);
    update();
  }
  busy_ = 0;
  return 0;
}
