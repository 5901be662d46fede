// The pick mark and the cross-hair drawn over a finished chart, in XOR so
// that drawing a mark twice takes it away again.
#pragma once

struct CHART_INFO;

// (-1, -1): the cross-hair at the chart centre; (-1, -2): the pick mark
// at the found object's point; anything else: the cross-hair at (x, y).
void draw_cursor_symbol(CHART_INFO* chart, int x, int y);
