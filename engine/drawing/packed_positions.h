// Sky positions packed in two words of 1e-5 degree, as catalogue files keep
// them.
#pragma once

#include <cstdint>

// A sky position in two words of 1e-5 degree, as catalogue files keep it:
// ra = 36000000 - RA and dec = Dec, where RA is the chart's reversed right
// ascension (so ra is the true right ascension for RA in 0..2 pi).
struct ProjectionInfo;
struct PackedRaDec {
  int32_t ra;
  int32_t dec;
};

constexpr int32_t PACKED_FULL_CIRCLE = 36000000;

// (RA, dec) in radians to packed words, truncating toward zero.
void pack_ra_dec(PackedRaDec* out, const double radec[2]);
// The packed corners of a projection's field: lo from (ra_max, dec_min),
// hi from (ra_min, dec_max), the chart's reversed RA.
void pack_field_bounds(const ProjectionInfo* proj, PackedRaDec* lo, PackedRaDec* hi);
// Packed words to (RA, dec) in radians.
void unpack_ra_dec(double out[2], const PackedRaDec* packed);
