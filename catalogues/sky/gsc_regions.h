// The GSC region scheme: 24 declination bands of 7.5 degrees, 732 large
// and 9537 small regions, their numbering and their boxes.
//
// Sky positions here are integers of 1e-5 degree, true right ascension
// 0 <= RA < 36000000 and declination -9000000..9000000: the words of
// PackedRaDec (engine/drawing/star_discs.h).
//
// The cache of loaded pieces is in catalogues/sky/region_cache.h, the piece
// index and the loaders that fill the cache in catalogues/sky/region_loaders.h.
#pragma once

#include <cstdint>

struct PackedRaDec;

// ---------------------------------------------------------------- the region scheme

constexpr int GSC_BAND_COUNT = 24;
constexpr int GSC_LARGE_REGION_COUNT = 732;
constexpr int GSC_SMALL_REGION_COUNT = 9537;
constexpr int32_t GSC_BAND_HEIGHT = 750000;  // 7.5 degrees

// Zone names of the bands: 0..11 north from the equator, 12..23 south.
extern const char* const GSC_ZONE_NAMES[GSC_BAND_COUNT];
// Large regions per band, for bands 0..11 (and again for 12..23).
inline constexpr int GSC_LARGE_PER_BAND[12] = {48, 47, 45, 43, 40, 36, 32, 27, 21, 15, 9, 3};
// Two-bit split codes of the large regions, four a byte, region L's code at
// bit 2(L - 1); a large region is cut into m x m small ones, m = 2 + code.
extern const uint8_t (&GSC_SPLIT_CODES)[(GSC_LARGE_REGION_COUNT + 3) / 4];
// First small region of each band, and 9538 behind the last band.
extern const uint16_t (&GSC_BAND_FIRST_SMALL)[GSC_BAND_COUNT + 1];

// m (2..4) of large region L (1..732).
int gsc_split_of(int large);

// Modes of list_gsc_regions.
constexpr int GSC_LIST_SMALL = 1;
constexpr int GSC_LIST_LARGE = 2;

// The regions that overlap the box lo..hi: small region numbers (mode 1)
// and/or -L for large regions (mode 2), at most max of them, into out (null:
// only counted).  0 when lo.ra > 36000000 or hi.ra < 0; a box across RA 0 is
// listed by the caller in two calls.
int list_gsc_regions(const PackedRaDec* lo, const PackedRaDec* hi, int16_t* out, int max, int mode);

// Band 0..23 of small region n; out (when given): band, large region L,
// sub-index k, split m.  -1 when n is outside 1..9537.
int gsc_region_locate(int n, int32_t* out);

// Band of a region (1..9537 small, -1..-732 large region 1..732), with its
// box {RA low, Dec low, RA high, Dec high}; -1 (box untouched) for any other
// number.
int gsc_region_bounds(int32_t box[4], int region);
