// The chart the minor-body harnesses draw on: the whole-sky view of
// set_whole_sky_view, with the body table of the solar system made and a
// class of the chart shown to magnitude 20.
#pragma once

#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "fuzz/fuzz_support.h"
#include "solar/positions/body_positions.h"

namespace fuzzing {

inline ChartInfo* sky_chart(int shown_class) {
  allocate_body_table();
  ChartInfo* chart = CHART_TABLE[start_chart()];
  set_whole_sky_view(chart);
  chart->class_display.mode_words[shown_class] = 1;
  chart->class_display.mag_limits[shown_class] = 200;
  chart->abort_callback = nullptr;
  return chart;
}

}  // namespace fuzzing
