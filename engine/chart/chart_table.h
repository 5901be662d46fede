// The charts that the handle interface hands out, by handle.
#pragma once

struct ChartInfo;

constexpr int MAX_CHARTS = 20;
// The handle of the first chart made, the window program's one chart.
constexpr int FIRST_CHART_HANDLE = 0;

// The charts by handle; an empty slot is null.
extern ChartInfo* CHART_TABLE[MAX_CHARTS];
