/*
 * Tests a pixel polygon against the four chart edges, and stops reading points once all four bits
 * are set.
 */
#include "catalogues/imagelist.h"

#include "engine/chart.h"

int polygon_outcode(const CHART_INFO* chart, int n, const double* points) {
  int code = 0;
  for (int i = 0; i < n && code != 15; ++i) {
    const double x = points[2 * i];
    const double y = points[2 * i + 1];
    if (x > 0.0) code |= 1;
    if (y > 0.0) code |= 2;
    if (x < chart->width) code |= 4;
    if (y < chart->height) code |= 8;
  }
  return code;
}
