// The image list layer: digitised sky images drawn under the chart.
#pragma once

struct CHART_INFO;

// The outcode of a polygon of n pixel points (x, y pairs, y counted down
// from the top): the OR over the points of 1 (x > 0), 2 (y > 0),
// 4 (x < chart width) and 8 (y < chart height).  15 means the polygon may
// overlap the chart; a missing bit names a side beyond which all of it lies.
int polygon_outcode(const CHART_INFO* chart, int n, const double* points);
