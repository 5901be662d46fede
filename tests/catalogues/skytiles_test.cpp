/*
 * Checks that list_sky_tiles numbers its tiles from the south pole northwards without gaps, for
 * several band counts, and that a box selects tiles by plain RA comparison with no wrap at 0. The
 * tests ask for numbers, rectangles, both or just the count by passing null for what they do not
 * need.
 */
#include "catalogues/skytiles.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/stardisk.h"

namespace {

TEST(SkyTiles, WholeSkyTilings) {
  const PACKED_RA_DEC lo = {0, -9000000}, hi = {36000000, 9000000};
  struct {
    int bands, tiles;
  } cases[] = {{10, 128}, {6, 46}, {4, 20}};
  for (const auto& c : cases) {
    std::vector<int32_t> numbers(200);
    std::vector<SKY_TILE_RECT> rects(200);
    ASSERT_EQ(list_sky_tiles(&lo, &hi, c.bands, numbers.data(), rects.data()), c.tiles) << c.bands;
    for (int i = 0; i < c.tiles; ++i) {
      EXPECT_EQ(numbers[i], i);
      EXPECT_EQ(rects[i].index, i);
      EXPECT_EQ(rects[i].number, i + 1);
    }
    EXPECT_EQ(rects[0].dec_low, -9000000);
    EXPECT_EQ(rects[c.tiles - 1].dec_high, 9000000);
    EXPECT_EQ(list_sky_tiles(&lo, &hi, c.bands, nullptr, nullptr), c.tiles);
  }
  // The 10 bands hold 3, 9, 14, 18, 20, 20, 18, 14, 9, 3 tiles.
  SKY_TILE_RECT rects[128];
  list_sky_tiles(&lo, &hi, 10, nullptr, rects);
  EXPECT_EQ(rects[3].dec_low, -7200000);
  // The south cap takes indices 0 to 2, so index 3 opens band 1, whose nine tiles are 4000000
  // wide.
  EXPECT_EQ(rects[3].ra_high, 36000000 / 9);
  // Index 12 = 3 + 9 opens band 2, two bands of 18 degrees above the pole: -90 + 36 = -54 degrees.
  EXPECT_EQ(rects[12].dec_low, -5400000);
}

TEST(SkyTiles, BoxAcrossRaZeroFindsOneSideOnly) {
  // -1,000,000 .. 1,000,000 finds the tiles that start at 0; the same box
  // above a full circle finds those that end at 36,000,000.
  const PACKED_RA_DEC lo = {-1000000, -9000000}, hi = {1000000, 9000000};
  SKY_TILE_RECT rects[128];
  const int n = list_sky_tiles(&lo, &hi, 10, nullptr, rects);
  EXPECT_EQ(n, 10);
  for (int i = 0; i < n; ++i) EXPECT_EQ(rects[i].ra_low, 0);
  const PACKED_RA_DEC lo2 = {35000000, -9000000}, hi2 = {37000000, 9000000};
  const int m = list_sky_tiles(&lo2, &hi2, 10, nullptr, rects);
  EXPECT_EQ(m, 10);
  for (int i = 0; i < m; ++i) EXPECT_NE(rects[i].ra_low, 0);
}

TEST(SkyTiles, NorthCapInTheSixBandTiling) {
  const PACKED_RA_DEC lo = {0, 8500000}, hi = {36000000, 9000000};
  int32_t numbers[8];
  // From 85 degrees up the box meets just the northernmost band, which holds the last three of the
  // 46 tiles, 43 to 45.
  ASSERT_EQ(list_sky_tiles(&lo, &hi, 6, numbers, nullptr), 3);
  EXPECT_EQ(numbers[0], 43);
  EXPECT_EQ(numbers[2], 45);
}

}  // namespace
