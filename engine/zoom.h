// Zoom levels 1 to 20 and the projection scale that follows from them.
#pragma once

struct CHART_INFO;

// 0, or -1 when the level did not change (the scale is re-derived in both
// cases).  relative != 0 adds the level to the current one.
int set_zoom(CHART_INFO* chart, double level, int relative);
