// The projection block of the benchmarks: a 1920 x 1080 chart.
#pragma once

#include "engine/sky/projection.h"

// Fills a zeroed projection block centred on (960, 540), half of 1920 x 1080, and calls
// init_projection last, once the type, scales and rotation are in place.
inline ProjectionInfo bench_projection(int type, double scale, double rotation, double linear_scale = 0.0) {
  ProjectionInfo p{};
  p.type = type;
  p.centre_ra = 4.0;
  p.centre_dec = 0.5;
  p.centre_x = 960.0;
  p.centre_y = 540.0;
  p.right = 1920.0;
  p.top = 1080.0;
  p.scale = scale;
  p.orientation = 1.0;
  p.rotation = rotation;
  p.linear_scale = linear_scale;
  init_projection(&p);
  return p;
}
