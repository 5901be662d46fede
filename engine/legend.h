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

// The code of the first legend box (in layout order) that holds the screen
// point (edges included), and that box shrunk by one pixel on each side in
// rect (may be null); 0 and an all-zero rect when none.
int get_legend_item_at(const CHART_INFO* chart, int x, int y, int32_t rect[4]);
// The zoom level at which the box dragged from (box[0], box[1]) to the
// corner (box[2], box[3]) fills the chart; rect receives the screen
// rectangle that this level shows around (box[0], box[1]).
double zoom_to_box(const CHART_INFO* chart, const int32_t box[4], int32_t rect[4]);
