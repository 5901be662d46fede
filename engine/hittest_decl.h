// The pixel hit test of the identify pass, its tie-break epsilon, and the
// field size of a zoom level, as the chart driver calls them.  They belong
// with the fast projection grid and the zoom levels.
#pragma once

struct CHART_INFO;

// Raised by 1e-5 on every hit test, so that of two objects at the same
// pixel distance the one tested first wins; one value for all charts,
// reset by the chart driver at the start of each pass.
extern double hit_test_epsilon;

// 1 when the drawn point at screen pixel (x, y) (y downward) becomes the
// found object: its distance from the click lies strictly between the
// chart's lower bound and its best distance so far.  Else 0.
int hit_test_point(CHART_INFO* chart, int x, int y);

// Field width in degrees at a fractional zoom level.
double zoom_field_size(const CHART_INFO* chart, double level);
