// The USNO-A star layer: the faint stars of the extracted USNO-A fields.
#pragma once

struct CHART_INFO;

// 0.
int draw_usno_catalogues(CHART_INFO* chart);
