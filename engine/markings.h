// The grid markings of a chart: eight records, each a coordinate grid of one
// frame drawn in one style.
#pragma once

#include <cstdint>

struct MARKING_INFO {
  double long_step;    // grid step in longitude, 1e-5 degree
  double lat_step;     // grid step in latitude, 1e-5 degree
  double epoch;        // epoch of an equatorial grid (a year, read by epoch_kind)
  double pixel_step;   // preferred distance of grid lines on the screen, pixels
  int32_t epoch_kind;  // 'B' Besselian, 'D' of date, other letters Julian
  int32_t frame;       // 0 equatorial, 1 ecliptic, 2 horizon, 3 galactic
  int32_t style;       // 0 none, 1 crosses, 2 lines, 3 border ticks and labels, 4 border ticks, 5 main circle
  int32_t auto_step;   // nonzero: the steps follow the zoom
  int32_t colour;      // palette index
};

constexpr int MARKING_COUNT = 8;
constexpr double DEFAULT_MARKING_PIXEL_STEP = 130.0;
