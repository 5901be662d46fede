/*
 * Checks how a chart's zoom level turns into a field width, a projection scale and magnitude
 * limits. The tests build on each other: widths per level first, then the scale of a whole level,
 * the scale between levels, the way back from scale to level, and last set_zoom, whose result is
 * compared with scale_at_zoom. Levels run from 1 to 20, and requests outside that range end at the
 * nearer limit. Each test builds its own charts, so no state passes from one to the next.
 */
#include "engine/sky/zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/chart/chart.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"

namespace {

// A zeroed 800 x 600 chart at level 5 with the default widths, a star limit
// of 8.0 and the object classes in modes 0..3 in turn.
std::unique_ptr<ChartInfo> make_chart(int width = 800, int height = 600) {
  auto chart = std::make_unique<ChartInfo>();
  chart->width = width;
  chart->height = height;
  chart->zoom_widths = ZOOM_WIDTHS;
  chart->zoom_level = 5.0;
  chart->star_mag_limit = 80;
  for (int c = 0; c < CLASS_COUNT; ++c) {
    chart->class_display.mode_words[c] = 0x10 | (c % 4);  // higher bits do not count
    // The limits differ from class to class, so a limit written to the wrong class shows up in the
    // tests.
    chart->class_display.mag_limits[c] = 100 + c;
  }
  return chart;
}

TEST(ZoomFieldSize, InterpolatesTheWidthsLogarithmically) {
  auto chart = make_chart();
  struct Case {
    double level, degrees;
  };
  // Widths are stored with 3600000 units to the degree. Halfway between two levels the result is
  // the geometric mean: level 3.5 lies between 45 and 22.5 degrees and gives 31.82, not 33.75.
  // Level 23 gets the width of level 20.
  const Case cases[] = {
      {1.0, 180.0},
      {2.0, 90.0},
      {3.5, std::sqrt(45.0 * 22.5)},  // 31.82
      {10.0, 0.3515625},
      {19.5, std::sqrt(2471.0 * 1235.0) / 3600000.0},
      {20.0, 1235.0 / 3600000.0},  // 0.000343
      {23.0, 1235.0 / 3600000.0},
  };
  // The tolerance scales with the expected value, since the widths run from 180 degrees down to
  // about 0.0003.
  for (const Case& c : cases)
    EXPECT_NEAR(zoom_field_size(chart.get(), c.level), c.degrees, 1e-9 * c.degrees) << c.level;

  // Entry 8 bounds both the interval 7 to 8 and the interval 8 to 9. A zero width has no
  // logarithm, so both must give 0 instead of a NaN.
  chart->zoom_widths[8] = 0;
  EXPECT_EQ(zoom_field_size(chart.get(), 7.5), 0.0);
  EXPECT_EQ(zoom_field_size(chart.get(), 8.5), 0.0);
}

// The scale of a whole level puts a point half the level's width from the
// centre on the edge of the chart's smaller side, under the stereographic
// projection.
TEST(ScaleAtLevel, HalfTheWidthReachesTheEdgeOfTheSmallerSide) {
  // The smaller side is the height in one chart and the width in the other, so the expected
  // distance is 300 in both.
  for (const auto& [width, height] : {std::pair{800, 600}, std::pair{600, 800}}) {
    auto chart = make_chart(width, height);
    for (int level = 1; level <= 20; ++level) {
      SCOPED_TRACE(testing::Message() << width << " x " << height << " level " << level);
      ProjectionInfo p{};
      p.type = PROJECTION_STEREOGRAPHIC;
      p.centre_ra = 1.0;
      p.centre_dec = 0.0;
      p.centre_x = width / 2.0;
      p.centre_y = height / 2.0;
      p.right = width;
      p.top = height;
      p.orientation = 1.0;
      p.scale = scale_at_level(chart.get(), level);
      init_projection(&p);
      // Stored units to degrees, halved, then to radians: the 180 degrees of level 1 become 90
      // degrees, or 1.5708. The point shares the centre's right ascension, so only y moves.
      const double half_width = chart->zoom_widths[level] / 3600000.0 / 2.0 * angles::RADIANS_PER_DEGREE;
      const double point[2] = {p.centre_ra, half_width};
      double xy[2];
      project_point(&p, xy, point);
      EXPECT_NEAR(xy[1] - p.centre_y, 300.0, 1e-6);
    }
  }
}

TEST(ScaleAtLevel, SignSaturationAndDegenerateCharts) {
  auto chart = make_chart();
  const double s12 = scale_at_level(chart.get(), 12);
  EXPECT_GT(s12, 0.0);
  EXPECT_EQ(scale_at_level(chart.get(), 25), scale_at_level(chart.get(), 20));

  // Turned by 180 degrees (inversion bit value 1): negative; mirrored only
  // (bit value 2): positive.
  chart->inversion = 1;
  EXPECT_EQ(scale_at_level(chart.get(), 12), -s12);
  chart->inversion = 3;
  EXPECT_EQ(scale_at_level(chart.get(), 12), -s12);
  chart->inversion = 2;
  EXPECT_EQ(scale_at_level(chart.get(), 12), s12);

  // A chart without an area has no side to fit the field to; the scale is then 1 rather than 0.
  auto empty = make_chart(0, 0);
  EXPECT_EQ(scale_at_level(empty.get(), 12), 1.0);
}

TEST(ScaleAtZoom, InterpolatesBetweenWholeLevels) {
  auto chart = make_chart();
  const double s5 = scale_at_level(chart.get(), 5);
  const double s6 = scale_at_level(chart.get(), 6);
  EXPECT_DOUBLE_EQ(scale_at_zoom(chart.get(), 5.0), s5);
  EXPECT_DOUBLE_EQ(scale_at_zoom(chart.get(), 5.5), std::sqrt(s5 * s6));
  EXPECT_DOUBLE_EQ(scale_at_zoom(chart.get(), 20.0), scale_at_level(chart.get(), 20));
  EXPECT_DOUBLE_EQ(scale_at_zoom(chart.get(), 24.0), scale_at_level(chart.get(), 20));
}

TEST(ZoomFromScale, InvertsTheScaleOfALevel) {
  // With inversion 1 the scale is negative, so the level has to come from its magnitude.
  for (int inversion : {0, 1}) {
    auto chart = make_chart();
    chart->inversion = inversion;
    // Levels above 20 are left out, because they share the scale of level 20 and cannot be told
    // apart again.
    for (double level : {1.0, 1.5, 6.0, 6.3, 12.75, 19.9, 20.0}) {
      SCOPED_TRACE(testing::Message() << "inversion " << inversion << " level " << level);
      EXPECT_NEAR(zoom_from_scale(chart.get(), scale_at_zoom(chart.get(), level)), level, 1e-9);
    }
    const double s1 = std::fabs(scale_at_level(chart.get(), 1));
    const double s20 = std::fabs(scale_at_level(chart.get(), 20));
    // Half the scale of level 1 would mean a field wider than the widest level, so the answer
    // stays at 1.
    EXPECT_EQ(zoom_from_scale(chart.get(), s1 / 2.0), 1.0);
    EXPECT_EQ(zoom_from_scale(chart.get(), -s1 / 2.0), 1.0);
    EXPECT_EQ(zoom_from_scale(chart.get(), s20 * 3.0), 20.0);
  }
}

TEST(SetZoom, ClampsRoundsAndReportsAnUnchangedLevel) {
  struct Case {
    int whole_levels;
    double level;
    int relative;
    double stored;
    int result;
  };
  // The chart starts at level 5. A relative request is added first, then clamped, and rounded when
  // whole levels are on: 5 + 0.6 gives 6. The result is -1 when the stored level equals the old
  // one, as when 5.4 rounds back to 5.
  const Case cases[] = {
      {0, 25.0, 0, 20.0, 0}, {0, 0.3, 0, 1.0, 0},  {0, 5.4, 0, 5.4, 0},   {1, 5.4, 0, 5.0, -1},
      {1, 5.5, 0, 6.0, 0},   {0, 2.0, 1, 7.0, 0},  {0, -10.0, 1, 1.0, 0}, {1, 0.6, 1, 6.0, 0},
      {0, 5.0, 0, 5.0, -1},  {0, 0.0, 1, 5.0, -1}, {1, 30.0, 1, 20.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "whole " << c.whole_levels << " level " << c.level << " relative "
                                    << c.relative);
    auto chart = make_chart();
    chart->fixed_mag_limits = 1;
    chart->whole_zoom_levels = c.whole_levels;
    EXPECT_EQ(set_zoom(chart.get(), c.level, c.relative), c.result);
    EXPECT_EQ(chart->zoom_level, c.stored);
    // This holds for the -1 cases too: the scale is set even if the level stays.
    EXPECT_DOUBLE_EQ(chart->projection.scale, scale_at_zoom(chart.get(), c.stored));
  }
}

// After a change of size the unchanged level gets the scale of the new
// size (and of a new inversion).
TEST(SetZoom, RederivesTheScaleWhenTheLevelStays) {
  auto chart = make_chart();
  // The first call fills in the scale, which is still zero in a new chart.
  ASSERT_EQ(set_zoom(chart.get(), 0.0, 1), -1);
  const double before = chart->projection.scale;
  chart->width = 1600;
  chart->height = 1200;
  EXPECT_EQ(set_zoom(chart.get(), 0.0, 1), -1);
  // The smaller side grows from 600 to 1200, and the scale grows in proportion.
  EXPECT_DOUBLE_EQ(chart->projection.scale, 2.0 * before);
  chart->inversion = 1;
  EXPECT_EQ(set_zoom(chart.get(), 0.0, 1), -1);
  EXPECT_DOUBLE_EQ(chart->projection.scale, -2.0 * before);
  EXPECT_EQ(chart->star_mag_limit, 80);
}

// Each level in shows 1.3 magnitudes fainter; classes shown in mode 2 keep
// their limits, and so does every limit with the fixed-limits switch.
TEST(SetZoom, MovesTheMagnitudeLimitsWithTheLevel) {
  struct Case {
    int fixed;
    double from, to;
    int shift;
  };
  // Limits are in tenths of a magnitude, so a level counts 13: two levels give 26, half a level
  // gives 6.5, rounded to 7, and 5 to 20 gives 15 x 13 = 195.
  const Case cases[] = {
      {0, 5.0, 7.0, 26}, {0, 7.0, 5.0, -26},  {0, 5.0, 5.5, 7},
      {0, 5.0, 5.0, 0},  {0, 5.0, 30.0, 195},  // clamped to 20 first
      {1, 5.0, 7.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fixed " << c.fixed << " " << c.from << " -> " << c.to);
    auto chart = make_chart();
    chart->whole_zoom_levels = 0;
    chart->fixed_mag_limits = c.fixed;
    // Written directly, because reaching the start level through set_zoom would already move the
    // limits.
    chart->zoom_level = c.from;
    set_zoom(chart.get(), c.to, 0);
    EXPECT_EQ(chart->star_mag_limit, 80 + c.shift);
    for (int k = 0; k < CLASS_COUNT; ++k) {
      const int expected = 100 + k + (k % 4 == 2 ? 0 : c.shift);
      EXPECT_EQ(chart->class_display.mag_limits[k], expected) << "class " << k;
    }
  }
}

TEST(ShiftMagnitudeLimits, SkipsClassesInModeTwo) {
  auto chart = make_chart();
  EXPECT_EQ(shift_magnitude_limits(chart.get(), -5), 0);
  EXPECT_EQ(chart->star_mag_limit, 75);
  EXPECT_EQ(chart->class_display.mag_limits[0], 95);
  EXPECT_EQ(chart->class_display.mag_limits[1], 96);
  EXPECT_EQ(chart->class_display.mag_limits[2], 102);
  EXPECT_EQ(chart->class_display.mag_limits[3], 98);
}

}  // namespace
