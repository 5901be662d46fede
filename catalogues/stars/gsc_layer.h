// The GSC star layer: the Guide Star Catalog stars of the chart's field,
// region by region, with the Tycho/Hipparcos stars of each region.  The
// records of the zone files are read in catalogues/sky/gsc_records.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogues/sky/gsc_records.h"

struct ChartInfo;
struct PackedRaDec;

// The Tycho/Hipparcos mask: bit s for star number s < 16000.
constexpr int GSC_MASK_BYTES = 2000;

// Shell sort by the unsigned magnitude byte, brightest first; idx (when
// given) is permuted alike.
void sort_gsc_records_by_mag(GscStar* stars, int count, int16_t* idx);

// ---------------------------------------------------------------- the layer

// 0 when every region was drawn or the drawing was stopped; -1 when a
// region's data cannot be loaded (the layer stops there) or the region list
// cannot be allocated.
int draw_gsc_stars(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi);
