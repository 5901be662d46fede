// The chart the image harnesses draw on: 160 x 120 pixels about true RA 80
// degrees, dec +10, about 2.3 degrees wide, and the corners of a 1-degree
// image at its middle.
#pragma once

#include "datagen/image_writer.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "fuzz/fuzz_support.h"

namespace fuzzing {

inline constexpr datagen::ImageCorner IMAGE_CORNERS[4] = {{80.5, 10.4}, {79.5, 10.4}, {80.5, 9.6}, {79.5, 9.6}};

// The chart of the whole run (made on the first call), set up anew.
inline ChartInfo* image_chart() {
  static int handle = -1;
  if (handle < 0) handle = init_chart();
  if (handle < 0) fail("init_chart failed");
  ChartInfo* chart = CHART_TABLE[handle];
  set_chart_pixel_size(chart, 160, 120);
  chart->projection.centre_ra = angles::TWO_PI - 80.0 * angles::RADIANS_PER_DEGREE;
  chart->projection.centre_dec = 10.0 * angles::RADIANS_PER_DEGREE;
  chart->projection.scale = 3000.0;
  chart->projection.type = PROJECTION_STEREOGRAPHIC;
  init_projection(&chart->projection);
  return chart;
}

}  // namespace fuzzing
