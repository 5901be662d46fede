// The legend panel in a corner of the chart: its layout as a list of boxes
// (which also keep labels off the panel) and its drawing.
#pragma once

#include <cstdint>

struct CHART_INFO;

// One legend item: screen pixels (y downward) and the item's code.
struct LEGEND_BOX {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t item;
};

constexpr int MAX_LEGEND_BOXES = 23;

// Fills up to MAX_LEGEND_BOXES boxes; their number, 0 when the legend is off.
int get_legend_boxes(const CHART_INFO* chart, LEGEND_BOX* boxes);
// Draws the legend for position (RA, dec; null: the chart centre) at zoom
// level `level` (negative: the chart's own).  0.
int draw_chart_legend(CHART_INFO* chart, const double* position, double level);
