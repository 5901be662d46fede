// The Earth map: coastlines, borders and places drawn in Earth-map mode.
#pragma once

struct CHART_INFO;
struct PACKED_RA_DEC;

// bands is 5, 10 or 36.  0, or -1 when no tile lies in the box or the map
// data is missing.
int draw_geo_map(CHART_INFO* chart, const PACKED_RA_DEC* lo, const PACKED_RA_DEC* hi, int bands);
