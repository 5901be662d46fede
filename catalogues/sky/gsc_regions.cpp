/*
 * Converts between sky boxes and the numbers of the GSC regions. The sky is cut into 24
 * declination bands, each band into large regions of equal RA width, and each large region into 2
 * x 2, 3 x 3 or 4 x 4 small ones. The split digits are turned at compile time into tables of first
 * numbers, which the functions share and only read. Small regions have positive numbers from 1,
 * large ones appear as negative numbers in lists and bounds.
 */
#include "catalogues/sky/gsc_regions.h"

#include "engine/drawing/packed_positions.h"

// ---------------------------------------------------------------- the region scheme

const char* const GSC_ZONE_NAMES[GSC_BAND_COUNT] = {
    "N0000", "N0730", "N1500", "N2230", "N3000", "N3730", "N4500", "N5230", "N6000", "N6730", "N7500", "N8230",
    "S0000", "S0730", "S1500", "S2230", "S3000", "S3730", "S4500", "S5230", "S6000", "S6730", "S7500", "S8230"};

namespace {

// The split codes by band, one digit per large region in number order.
constexpr const char* SPLIT_DIGITS[GSC_BAND_COUNT] = {
    "111111111222222222111111111111222222222222221111",
    "11111111222222222111111111111122222222222222111",
    "111111222222222211111000111111222222222222211",
    "1111222222222221111000001111122222222222221",
    "2222222222222211110000111111222222222222",
    "222222222222111100001111122222222222",
    "22222222221111100011111222222222",
    "222222222111111111122222222",
    "222222211111111222222",
    "222221111112222",
    "222111222",
    "222",
    "110011111222222222211111111112222222222222221111",
    "10000111112222222222111111112222222222222221111",
    "100001111222222222221111122222222222222221111",
    "1000011112222222222222222222222222222221111",
    "1000111112222222222222222222222222221111",
    "111111112222222222222222222222222111",
    "11111112222222222222222222222111",
    "111111222222222222222222211",
    "111122222222222222211",
    "111222222222221",
    "222222222",
    "222",
};

// Four 2-bit split codes share one byte, the lowest bits belonging to the first region.
struct SplitTable {
  uint8_t codes[(GSC_LARGE_REGION_COUNT + 3) / 4] = {};
};

// The digit strings are joined without gaps, so a digit's overall place is its large region number
// less 1. A digit too many or too few would shift the codes of all later regions.
constexpr SplitTable make_split_table() {
  SplitTable t;
  int l = 0;
  for (const char* digits : SPLIT_DIGITS) {
    for (const char* p = digits; *p; ++p, ++l) t.codes[l / 4] |= uint8_t((*p - '0') << (2 * (l % 4)));
  }
  return t;
}
constexpr SplitTable kSplitTable = make_split_table();

// The result is the number of parts along each side, the code plus 2: digit 0 gives 4 small
// regions, 1 gives 9 and 2 gives 16.
constexpr int split_of(int large) { return 2 + ((kSplitTable.codes[(large - 1) / 4] >> (2 * ((large - 1) % 4))) & 3); }

// Per large region (index L): its band, its index within the band and its
// first small region; first_large[b] is the first large region of band b.
struct RegionTables {
  uint8_t band_of[GSC_LARGE_REGION_COUNT + 1] = {};
  uint8_t index_in_band[GSC_LARGE_REGION_COUNT + 1] = {};
  // Has one entry beyond the last large region, so that first_small[large + 1] ends the range of
  // any region.
  uint16_t first_small[GSC_LARGE_REGION_COUNT + 2] = {};
  uint16_t first_large[GSC_BAND_COUNT + 1] = {};
  uint16_t band_first_small[GSC_BAND_COUNT + 1] = {};
};

// Numbers both kinds of region in one pass from 1. Large region 1 has digit 1 and takes small
// regions 1 to 9, so large region 2 starts at 10.
constexpr RegionTables make_region_tables() {
  RegionTables t;
  int large = 1, small = 1;
  for (int b = 0; b < GSC_BAND_COUNT; ++b) {
    t.first_large[b] = uint16_t(large);
    t.band_first_small[b] = uint16_t(small);
    const int n = GSC_LARGE_PER_BAND[b % 12];
    for (int j = 0; j < n; ++j, ++large) {
      t.band_of[large] = uint8_t(b);
      t.index_in_band[large] = uint8_t(j);
      t.first_small[large] = uint16_t(small);
      const int m = split_of(large);
      small += m * m;
    }
  }
  t.first_large[GSC_BAND_COUNT] = uint16_t(large);
  t.band_first_small[GSC_BAND_COUNT] = uint16_t(small);
  // After the loops, large is one past the last region; this end mark stops the search in
  // gsc_region_locate.
  t.first_small[large] = uint16_t(small);
  return t;
}
constexpr RegionTables kTables = make_region_tables();
// These checks stop the build when the per-band counts or the split digits no longer add up to the
// declared totals.
static_assert(kTables.first_large[GSC_BAND_COUNT] == GSC_LARGE_REGION_COUNT + 1);
static_assert(kTables.band_first_small[GSC_BAND_COUNT] == GSC_SMALL_REGION_COUNT + 1);
static_assert(kTables.band_first_small[12] == 4663 && kTables.band_first_small[23] == 9490);

// Declination range [d0, d0 + 750000) of band b.
constexpr int32_t band_dec_low(int b) { return b < 12 ? GSC_BAND_HEIGHT * b : GSC_BAND_HEIGHT * (11 - b); }

// Multiplying before dividing makes neighbours share exactly the same edge, and the last region
// ends at the full circle. The product needs 64 bits.
void large_box(int large, int32_t* r0, int32_t* r1, int32_t* d0) {
  const int b = kTables.band_of[large];
  const int64_t n = GSC_LARGE_PER_BAND[b % 12];
  const int64_t j = kTables.index_in_band[large];
  *r0 = int32_t(j * PACKED_FULL_CIRCLE / n);
  *r1 = int32_t((j + 1) * PACKED_FULL_CIRCLE / n);
  *d0 = band_dec_low(b);
}

}  // namespace

const uint8_t (&GSC_SPLIT_CODES)[(GSC_LARGE_REGION_COUNT + 3) / 4] = kSplitTable.codes;
const uint16_t (&GSC_BAND_FIRST_SMALL)[GSC_BAND_COUNT + 1] = kTables.band_first_small;

// Returns 0 for a number outside the table, which split_of itself does not check.
int gsc_split_of(int large) {
  if (large < 1 || large > GSC_LARGE_REGION_COUNT) return 0;
  return split_of(large);
}

// Lists the regions that overlap the box, at most max of them; with a null out they are only
// counted. A region that merely touches an edge of the box is left out. RA is compared as given,
// without wrapping at the full circle.
int list_gsc_regions(const PackedRaDec* lo, const PackedRaDec* hi, int16_t* out, int max, int mode) {
  if (lo->ra > PACKED_FULL_CIRCLE || hi->ra < 0) return 0;
  int count = 0;
  for (int b = 0; b < GSC_BAND_COUNT; ++b) {
    // Northern bands go up from the equator and southern ones down: band 12 starts one band height
    // below 0, band 23 twelve.
    const int32_t d0 = band_dec_low(b);
    if (!(d0 < hi->dec && lo->dec < d0 + GSC_BAND_HEIGHT)) continue;
    const bool south = b >= 12;
    for (int large = kTables.first_large[b]; large < kTables.first_large[b + 1]; ++large) {
      int32_t r0, r1, dl;
      large_box(large, &r0, &r1, &dl);
      if (!(lo->ra < r1 && r0 < hi->ra && count < max)) continue;
      if (mode & GSC_LIST_LARGE) {
        // The minus sign tells a large region from a small one in the same list, and
        // gsc_region_bounds reads it the same way.
        if (out) out[count] = int16_t(-large);
        ++count;
      }
      if (!(mode & GSC_LIST_SMALL)) continue;
      const int m = split_of(large);
      for (int row = 0; row < m; ++row) {
        const int32_t s_d0 = d0 + row * GSC_BAND_HEIGHT / m;
        const int32_t s_d1 = d0 + (row + 1) * GSC_BAND_HEIGHT / m;
        for (int c = 0; c < m && count < max; ++c) {
          const int32_t s_r0 = r0 + int32_t(int64_t(c) * (r1 - r0) / m);
          const int32_t s_r1 = r0 + int32_t(int64_t(c + 1) * (r1 - r0) / m);
          if (s_r0 < hi->ra && lo->ra < s_r1 && s_d0 < hi->dec && lo->dec < s_d1) {
            // Rows are walked from low to high declination, but numbering starts at the side
            // nearest the equator. In the south it is therefore mirrored: with m = 4, the lowest
            // row 0 is numbered as row 3.
            const int r = south ? m - 1 - row : row;
            if (out) out[count] = int16_t(kTables.first_small[large] + r * m + c);
            ++count;
          }
        }
      }
    }
  }
  return count;
}

// Finds the band, then the large region, by comparing first numbers. Small region 4663 is the
// first of band 12, so its place within its large region is 0. The four values go to out: band,
// large region, place and split; a null out is allowed when only the band is wanted.
int gsc_region_locate(int n, int32_t* out) {
  if (n < 1 || n > GSC_SMALL_REGION_COUNT) return -1;
  int b = GSC_BAND_COUNT - 1;
  while (kTables.band_first_small[b] > n) --b;
  int large = kTables.first_large[b];
  while (kTables.first_small[large + 1] <= n) ++large;
  if (out) {
    out[0] = b;
    out[1] = large;
    out[2] = n - kTables.first_small[large];
    out[3] = split_of(large);
  }
  return b;
}

// Fills the box as low RA, low declination, high RA, high declination and returns the band, or -1
// with the box untouched for an invalid number. A place k of -1 stands for a whole large region.
int gsc_region_bounds(int32_t box[4], int region) {
  int large, k = -1, m = 1;
  if (region <= -1 && region >= -GSC_LARGE_REGION_COUNT) {
    large = -region;
  } else if (region >= 1 && region <= GSC_SMALL_REGION_COUNT) {
    int32_t where[4];
    gsc_region_locate(region, where);
    large = where[1];
    k = where[2];
    m = where[3];
  } else {
    return -1;
  }
  int32_t r0, r1, d0;
  large_box(large, &r0, &r1, &d0);
  const int b = kTables.band_of[large];
  if (k < 0) {
    box[0] = r0;
    box[1] = d0;
    box[2] = r1;
    box[3] = d0 + GSC_BAND_HEIGHT;
    return b;
  }
  // Undoes the numbering of list_gsc_regions. With m = 4, place 6 is column 2 and row 1 in the
  // north, but row 4 - 1 - 1 = 2 in the south.
  const int c = k % m;
  const int row = b < 12 ? k / m : m - 1 - k / m;
  // This must stay the same arithmetic as in list_gsc_regions, so that both give identical edges
  // after rounding.
  box[0] = r0 + int32_t(int64_t(c) * (r1 - r0) / m);
  box[2] = r0 + int32_t(int64_t(c + 1) * (r1 - r0) / m);
  box[1] = d0 + row * GSC_BAND_HEIGHT / m;
  box[3] = d0 + (row + 1) * GSC_BAND_HEIGHT / m;
  return b;
}
