// Zoom levels 1 to 20 and the projection scale that follows from them.
//
// Each whole level has a field width in the chart's zoom_widths table
// (milliarcseconds); fractional levels interpolate it, and the scale,
// logarithmically.
#pragma once

#include <array>
#include <cstdint>

struct ChartInfo;

// The default field widths of levels 0..20: 360 degrees halved at every
// level (level 20 is 1235 milliarcseconds).
constexpr std::array<int32_t, 21> ZOOM_WIDTHS = [] {
  std::array<int32_t, 21> widths{};
  for (int i = 0; i < 21; ++i) widths[i] = 1296000000 >> i;
  return widths;
}();

// The zoom levels run from the whole sky to the narrowest field.
constexpr double MIN_ZOOM_LEVEL = 1.0;
constexpr double MAX_ZOOM_LEVEL = 20.0;

// 0, or -1 when the level did not change (the scale is re-derived in both
// cases).  relative != 0 adds the level to the current one.  The level is
// rounded to a whole one when the chart's whole-levels switch is set and
// kept within 1..20; unless the fixed-limits switch is set, the magnitude
// limits move by 1.3 magnitudes per level (fainter when zooming in).
int set_zoom(ChartInfo* chart, double level, int relative);

// Field width in degrees at a fractional level.
double zoom_field_size(const ChartInfo* chart, double level);
// Projection scale at a fractional level.
double scale_at_zoom(const ChartInfo* chart, double level);
// Projection scale at whole level i (above 20 counts as 20): the level's
// width spans the smaller side of the chart under the stereographic
// projection; negative when the chart is turned by 180 degrees.
double scale_at_level(const ChartInfo* chart, int i);
// The fractional level (1..20) whose scale is the given one.
double zoom_from_scale(const ChartInfo* chart, double scale);
// Adds n tenths of a magnitude to the star limit and to the limit of every
// object class not shown in mode 2.  0.
int shift_magnitude_limits(ChartInfo* chart, int n);
