/*
 * Turns a zoom level into a projection scale or a field width, and a scale back into a level.
 * Whole levels come from the chart's own width table; between them both directions interpolate
 * geometrically, so zoom_from_scale undoes scale_at_zoom as long as the scales grow with the
 * level. set_zoom ties this to the chart: it stores the new scale, moves the magnitude limits and
 * records the level last.
 */
#include "engine/sky/zoom.h"

#include <algorithm>
#include <cmath>

#include "engine/chart/chart.h"
#include "ephix/angles.h"

namespace {

constexpr double kMasToHalfRadians = angles::RADIANS_PER_ARCSECOND / 1000.0 / 2.0;  // half a width, mas to radians

int table_index(int i) { return std::clamp(i, 0, 20); }

}  // namespace

double scale_at_level(const ChartInfo* chart, int i) {
  // For a width of 180 degrees a is 90 degrees and the stereographic radius 2, so a smaller side
  // of 800 pixels gives a scale of 800 / (2 * 2) = 200.
  const double a = chart->zoom_widths[table_index(i)] * kMasToHalfRadians;
  // The stereographic radius of a point a from the centre is 2 tan(a/2).
  double scale = std::min(chart->width, chart->height) / (2.0 * (2.0 * std::sin(a) / (1.0 + std::cos(a))));
  scale = std::fabs(scale);
  if (chart->inversion & 1) scale = -scale;
  return scale == 0.0 ? 1.0 : scale;
}

double scale_at_zoom(const ChartInfo* chart, double level) {
  const int i = static_cast<int>(level);
  const double s = scale_at_level(chart, i);
  if (level > 20.0) return s;
  const double t = scale_at_level(chart, i + 1);
  if (s == 0.0 || t == 0.0) return 0.0;
  return s * std::pow(t / s, level - i);
}

double zoom_field_size(const ChartInfo* chart, double level) {
  const int i = static_cast<int>(level);
  double width;
  if (i >= 20) {
    width = chart->zoom_widths[20];
  } else {
    const double a = chart->zoom_widths[table_index(i)];
    const double b = chart->zoom_widths[table_index(i + 1)];
    width = (a == 0.0 || b == 0.0) ? 0.0 : a * std::pow(b / a, level - i);
  }
  return std::fabs(width) * angles::DEGREES_PER_MILLIARCSECOND;
}

double zoom_from_scale(const ChartInfo* chart, double scale) {
  // Compared by size: a turned chart has negative scales at every level.
  scale = std::fabs(scale);
  double previous = 0.0;
  for (int i = 1; i <= 20; ++i) {
    const double s = std::fabs(scale_at_level(chart, i));
    if (s > scale) {
      if (i == 1) return 1.0;
      // With sizes of 100 at level 3 and 400 at level 4, a scale of 200 gives 3 + log 2 / log 4 =
      // 3.5.
      return (i - 1) + std::log(scale / previous) / std::log(s / previous);
    }
    previous = s;
  }
  return 20.0;
}

int shift_magnitude_limits(ChartInfo* chart, int n) {
  chart->star_mag_limit += n;
  ClassDisplay& classes = chart->class_display;
  for (int c = 0; c < CLASS_COUNT; ++c) {
    if ((classes.mode_words[c] & 3) != 2) classes.mag_limits[c] += n;
  }
  return 0;
}

int set_zoom(ChartInfo* chart, double level, int relative) {
  if (relative) level += chart->zoom_level;
  if (chart->whole_zoom_levels) level = std::floor(level + 0.5);
  if (level > MAX_ZOOM_LEVEL) level = MAX_ZOOM_LEVEL;
  if (level < MIN_ZOOM_LEVEL) level = MIN_ZOOM_LEVEL;
  chart->projection.scale = scale_at_zoom(chart, level);
  // The shift is taken from the old level, so it must come before zoom_level is overwritten. From
  // level 5 to 6 it is 13 tenths; with no change it is 0.
  if (!chart->fixed_mag_limits)
    shift_magnitude_limits(chart, static_cast<int>(std::floor(0.5 + 13.0 * (level - chart->zoom_level))));
  if (level == chart->zoom_level) return -1;
  chart->zoom_level = level;
  return 0;
}
