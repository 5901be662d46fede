// The GSC star layer: the Guide Star Catalog stars of the chart's field,
// region by region, with the Tycho/Hipparcos stars of each region.
#pragma once

struct CHART_INFO;
struct PACKED_RA_DEC;

// 0 when every region was drawn or the drawing was stopped; -1 when a
// region's data cannot be loaded (the layer stops there) or the region list
// cannot be allocated.
int draw_gsc_stars(CHART_INFO* chart, const PACKED_RA_DEC* lo, const PACKED_RA_DEC* hi);
