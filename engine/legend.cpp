#include "engine/legend.h"

int get_legend_boxes(const CHART_INFO* /*chart*/, LEGEND_BOX* /*boxes*/) {
  // TODO: not yet built
  return 0;
}

int draw_chart_legend(CHART_INFO* /*chart*/, const double* /*position*/, double /*level*/) {
  // TODO: not yet built
  return 0;
}
