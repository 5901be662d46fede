// The user-catalogue layer: the objects of every shown user catalogue.
#pragma once

struct CHART_INFO;

// Draws the shown user catalogues whose definitions match the pattern.  0.
int draw_tdf_catalogues(CHART_INFO* chart, const char* pattern);
