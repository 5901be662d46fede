/*
 * Finds the legend item under a screen point, and turns a box dragged on the chart into a zoom
 * level and the rectangle that level shows. Both work on screen pixels and leave the chart
 * unchanged. The zoom calculation starts from the projection scale and goes through the level
 * functions of engine/zoom.h.
 */
#include "engine/legend.h"

#include <algorithm>
#include <cmath>

#include "engine/chart.h"
#include "engine/zoom.h"

int get_legend_boxes(const CHART_INFO* /*chart*/, LEGEND_BOX* /*boxes*/) {
  // TODO: not yet built
  return 0;
}

int draw_chart_legend(CHART_INFO* /*chart*/, const double* /*position*/, double /*level*/) {
  // TODO: not yet built
  return 0;
}

int get_legend_item_at(const CHART_INFO* chart, int x, int y, int32_t rect[4]) {
  if (rect) std::fill(rect, rect + 4, 0);
  LEGEND_BOX boxes[MAX_LEGEND_BOXES];
  // The clamp keeps the loop inside the array whatever count comes back.
  const int n = std::clamp(get_legend_boxes(chart, boxes), 0, MAX_LEGEND_BOXES);
  for (int k = 0; k < n; ++k) {
    const LEGEND_BOX& box = boxes[k];
    if (x < box.left || x > box.right || y < box.top || y > box.bottom) continue;
    if (rect) {
      rect[0] = box.left + 1;
      rect[1] = box.top + 1;
      rect[2] = box.right - 1;
      rect[3] = box.bottom - 1;
    }
    return box.item;
  }
  return 0;
}

double zoom_to_box(const CHART_INFO* chart, const int32_t box[4], int32_t rect[4]) {
  const double width = std::max(chart->width, 1);
  const double height = std::max(chart->height, 1);
  const double scale = chart->projection.scale;
  // The first corner is the centre of the new view, so the box spans half of it, hence the factor
  // 2 below. On an 800 x 600 chart a drag of 200 by 75 gives f = 0.25 and k = 0.5, and the
  // rectangle reaches 200 and 150 pixels from the centre.
  double f = std::max(std::abs(static_cast<double>(box[2]) - box[0]) / width,
                      std::abs(static_cast<double>(box[3]) - box[1]) / height);
  // A box of no size asks for the narrowest field.
  f = std::max(f, 1e-9);
  double level = zoom_from_scale(chart, scale / (2.0 * f));
  double k = 2.0 * f;
  if (chart->whole_zoom_levels) {
    level = std::floor(level + 0.5);
    // Rounding the level changes the scale, so k is taken again from the rounded level to make
    // rect match what will be shown.
    const double at_level = std::abs(scale_at_level(chart, static_cast<int>(level)));
    if (at_level > 0.0) k = std::abs(scale) / at_level;
  }
  // Clamped before the cast, because converting a double outside the int32 range is undefined.
  const auto a = static_cast<int32_t>(std::clamp(width * k / 2.0, -1e9, 1e9));
  const auto b = static_cast<int32_t>(std::clamp(height * k / 2.0, -1e9, 1e9));
  rect[0] = box[0] + a;
  rect[1] = box[1] + b;
  rect[2] = box[0] - a;
  rect[3] = box[1] - b;
  return level;
}
