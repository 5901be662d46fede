// The abort poll of the chart layers, the grids and the passes that walk
// many objects: each asks the chart's abort callback per tile or every few
// hundred objects and stops, with result 0, when it returns nonzero.
#pragma once

#include "engine/chart/chart.h"

// The chart's abort callback, 0 without one.
inline int poll_abort(ChartInfo* chart) { return chart->abort_callback ? chart->abort_callback(chart) : 0; }
