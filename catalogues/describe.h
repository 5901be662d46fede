// The short description of a picked object and the small text helpers the
// object texts share.
#pragma once

struct CHART_INFO;

// The caption of zoom level `level` (below -0.9: the chart's current
// fractional level) with the field width it shows, into text (256 bytes).
void format_zoom_level_text(CHART_INFO* chart, char* text, double level);
