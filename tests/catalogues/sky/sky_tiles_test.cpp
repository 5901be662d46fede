/*
 * Checks how the sky is cut into numbered tiles by declination band, how a vector is rotated in
 * fixed point, and how two label settings follow the chart's state. The tile tests pass the
 * corners of a box in units of 1e-5 degree and read the tiles back through two output arrays,
 * either of which may be null. The label tests start from a zeroed ChartInfo, set a few fields and
 * look at the result after each change.
 */
#include "catalogues/sky/sky_tiles.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/chart/chart.h"
#include "engine/drawing/packed_positions.h"
#include "engine/files/settings.h"
#include "tests/engine/chart_fixture.h"

namespace {

TEST(SkyTiles, TheWholeSkyOfTenBandsHas128Tiles) {
  const PackedRaDec lo{0, -9000000}, hi{36000000, 9000000};
  std::vector<int16_t> numbers(200);
  // The call is given no capacity, so the arrays must have room for every tile the box can meet;
  // 200 covers the 128 expected.
  std::vector<SkyTileRect> rects(200);
  ASSERT_EQ(list_sky_tiles(&lo, &hi, 10, numbers.data(), rects.data()), 128);
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(numbers[i], i);
    EXPECT_EQ(rects[i].number, i);
    EXPECT_EQ(rects[i].number_plus_one, i + 1);
  }
  // Band 0 (the south cap) holds three tiles of 120 degrees.
  EXPECT_EQ(rects[0].ra_high, 12000000);
  EXPECT_EQ(rects[0].dec_low, -9000000);
  EXPECT_EQ(rects[0].dec_high, -7200000);
  EXPECT_EQ(rects[127].dec_high, 9000000);
  // Null outputs make this a pure count, which is needed here because 412 tiles would overrun the
  // 200 entries above.
  EXPECT_EQ(list_sky_tiles(&lo, &hi, 18, nullptr, nullptr), 412);
}

TEST(SkyTiles, ABoxAcrossRaZeroFindsOnlyTheTilesOnItsSide) {
  // The low RA is not wrapped to 35000000, so tiles that end at the full circle are missed
  // although they touch the box on the sky.
  const PackedRaDec lo{-1000000, -9000000}, hi{1000000, 9000000};
  std::vector<SkyTileRect> rects(200);
  const int n = list_sky_tiles(&lo, &hi, 10, nullptr, rects.data());
  EXPECT_EQ(n, 10);  // one per band
  for (int i = 0; i < n; ++i) EXPECT_EQ(rects[i].ra_low, 0);
  const PackedRaDec lo2{35000000, -9000000}, hi2{37000000, 9000000};
  const int m = list_sky_tiles(&lo2, &hi2, 10, nullptr, rects.data());
  EXPECT_EQ(m, 10);
  for (int i = 0; i < m; ++i) {
    EXPECT_GT(rects[i].ra_low, 0);  // the last tile of each band
    EXPECT_GT(rects[i].ra_high, 35000000);
  }
}

TEST(FixedVectors, ARotationIsAFixedPointProduct) {
  const int16_t m[9] = {32767, 0, 0, 0, -32768, 0, 100, 200, 300};
  const int16_t in[3] = {1000, 2000, -3000};
  int16_t out[3];
  rotate_fixed_vector(m, out, in);
  // The shift by 16 halves a factor near 32768 and rounds down: 32767 * 1000 gives 499, -32768 *
  // 2000 gives -1000, and the third sum, -400000, gives -7.
  EXPECT_EQ(out[0], int16_t((32767 * 1000) >> 16));
  EXPECT_EQ(out[1], int16_t((-32768 * 2000) >> 16));
  EXPECT_EQ(out[2], int16_t((100 * 1000 + 200 * 2000 - 300 * 3000) >> 16));
}

class StarLabelTest : public ChartTest {};

TEST_F(StarLabelTest, ZoomDependentLabelsWaitForTheirLevel) {
  ChartInfo chart{};
  chart.display_flags = 0x1000 | 0x10 | 0x80 | 0x4000 | 0x1;
  chart.zoomed_in_flags = 0x1000 | 0x80;
  chart.zoom_step = 9;
  set_star_label_flags(&chart);
  EXPECT_EQ(chart.active_label_flags, 0x10u | 0x80u);  // 0x1000 needs level 10; other bits are not labels
  chart.zoom_step = 10;
  set_star_label_flags(&chart);
  EXPECT_EQ(chart.active_label_flags, 0x10u | 0x80u | 0x1000u);
  // Step 5 drops 0x80 as well, while 0x10 stays because it is not among zoomed_in_flags.
  chart.zoom_step = 5;
  set_star_label_flags(&chart);
  EXPECT_EQ(chart.active_label_flags, 0x10u);
}

TEST_F(StarLabelTest, TheUpperMagnitudeLabelLimitFollowsTheSetting) {
  ChartInfo chart{};
  chart.mag_text = 110;
  struct Case {
    const char* value;
    int want;
  };
  // A negative setting is an offset from mag_text, so -30 gives 110 - 30 = 80; a positive one is
  // the limit itself.
  for (const Case& c : {Case{"", -500}, Case{"-30", 80}, Case{"45", 45}}) {
    set_setting("UPPER_MAG_TEXT", c.value);
    EXPECT_EQ(upper_mag_text_limit(&chart), c.want) << c.value;
  }
  set_setting("UPPER_MAG_TEXT", "");
}

}  // namespace
