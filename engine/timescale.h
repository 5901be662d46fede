// Time scales of the chart: the display time of a chart and the clock.
#pragma once

struct CHART_INFO;

// The current time as a UT Julian date.
double get_current_jd(CHART_INFO* chart);
