// The telescope marker on a raster chart, with the telescope's position
// read from the outside program's answer file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "telescope/scope_marker.h"
#include "telescope/scope_protocols.h"
#include "tests/telescope/telescope_chart_test.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr platform::Colour kBackground = 0x000000;

class ScopeMarkerTest : public TelescopeChartTest {
 protected:
  void SetUp() override {
    TelescopeChartTest::SetUp();
    settings("");
    ASSERT_EQ(set_chart_pixel_size(chart_, kWidth, kHeight), 0);
    // The symbol's size unit, as a redraw on the screen sets it.
    chart_->line_width_unit = 16;
    rebuild_palette(0);
    const double centre[2] = {1.0, 0.3};
    ASSERT_EQ(set_chart_centre(0, centre, 1), 0);
    set_chart_param_int(0, PARAM_SCOPE_TYPE, SCOPE_OUTSIDE_PROGRAM);
    set_chart_param_int(0, PARAM_LAYER_FLAGS, chart_param_int(0, PARAM_LAYER_FLAGS) | SCOPE_READS_SLEW_OUT);
    update_scope_marker(0, nullptr, 0);
  }
  void settings(const std::string& extra) { write_settings("SCOPE_EPOCH=2000\n" + extra); }
  // Puts the telescope on the sky point under a fraction of the chart's
  // width and height; the position.
  std::vector<double> point_at(double fx, double fy) {
    const double screen[2] = {fx * kWidth, fy * kHeight};
    std::vector<double> radec(2);
    EXPECT_EQ(screen_to_sky(0, radec.data(), screen), 0);
    char line[80];
    std::snprintf(line, sizeof line, "J %.9f %.9f\n", -radec[0] * angles::DEGREES_PER_RADIAN,
                  radec[1] * angles::DEGREES_PER_RADIAN);
    work_.write("slew_out.dat", line);
    return radec;
  }
  std::vector<double> centre() const { return {chart_->projection.centre_ra, chart_->projection.centre_dec}; }
  // The pixels that are not background within the radius of a point.
  static int marked_near(const platform::RasterContext& dc, int x, int y, int radius) {
    int n = 0;
    for (int j = std::max(0, y - radius); j < std::min(kHeight, y + radius + 1); ++j)
      for (int i = std::max(0, x - radius); i < std::min(kWidth, x + radius + 1); ++i) n += dc.get_pixel(i, j) != kBackground;
    return n;
  }
  static int marked(const platform::RasterContext& dc) { return marked_near(dc, 0, 0, kWidth + kHeight); }
};

TEST_F(ScopeMarkerTest, NearTheEdgeTheChartIsRecentredElseTheMarkerMoves) {
  platform::RasterContext dc(kWidth, kHeight, kBackground);
  // 30 % of the width: inside the default quarter margin's inner field.
  const std::vector<double> centre_before = centre();
  point_at(0.30, 0.5);
  ASSERT_EQ(update_scope_marker(0, &dc, 1), 0);
  EXPECT_EQ(centre(), centre_before);
  EXPECT_NEAR(scope_marker_place.x, 0.30 * kWidth, 1);
  EXPECT_NEAR(scope_marker_place.y, 0.5 * kHeight, 1);
  const int first = marked(dc);
  EXPECT_GT(first, 0);
  EXPECT_EQ(marked_near(dc, scope_marker_place.x, scope_marker_place.y, 60), first) << "all of it at the telescope";

  // The telescope stays: the marker is erased and drawn again.
  ASSERT_EQ(update_scope_marker(0, &dc, 1), 0);
  EXPECT_EQ(marked(dc), first);

  // It moves: the old marker goes.
  point_at(0.60, 0.40);
  ASSERT_EQ(update_scope_marker(0, &dc, 1), 0);
  EXPECT_EQ(marked_near(dc, static_cast<int>(0.30 * kWidth), kHeight / 2, 10), 0);
  EXPECT_EQ(marked(dc), first);

  // 20 % of the width: the chart is recentred on the telescope.
  const std::vector<double> there = point_at(0.20, 0.5);
  ASSERT_EQ(update_scope_marker(0, &dc, 1), -1);
  EXPECT_NEAR(std::remainder(centre()[0] - there[0], angles::TWO_PI), 0, 1e-9);
  EXPECT_NEAR(centre()[1], there[1], 1e-9);
}

TEST_F(ScopeMarkerTest, AfterARedrawTheFirstTickErasesNothing) {
  platform::RasterContext dc(kWidth, kHeight, kBackground);
  point_at(0.4, 0.5);
  ASSERT_EQ(update_scope_marker(0, &dc, 1), 0);
  const int one = marked(dc);
  ASSERT_GT(one, 0);
  // A full redraw would have wiped it; here it is still there and the new
  // marker at another place comes beside it.
  EXPECT_EQ(update_scope_marker(0, nullptr, 0), 0);
  EXPECT_EQ(scope_marker_place.x, NO_MARKER_X);
  point_at(0.6, 0.5);
  ASSERT_EQ(update_scope_marker(0, &dc, 1), 0);
  EXPECT_EQ(marked(dc), 2 * one);
}

TEST_F(ScopeMarkerTest, TheMarginSettingIsAFractionOfHalfTheChart) {
  struct Case {
    const char* margin;
    double fx;
    int result;
  };
  // 0: never recentred on the chart; 1.5 would leave no inner field at all,
  // and is held below half the chart, so a telescope at the centre stays.
  for (const Case& c : {Case{"0", 0.03, 0}, Case{"0.5", 0.20, -1}, Case{"0.5", 0.30, 0}, Case{"1.5", 0.5, 0},
                        Case{"1.5", 0.1, -1}}) {
    settings(std::string("SCOPE_MARGIN=") + c.margin + "\n");
    const double home[2] = {1.0, 0.3};
    ASSERT_EQ(set_chart_centre(0, home, 1), 0);
    platform::RasterContext dc(kWidth, kHeight, kBackground);
    point_at(c.fx, 0.5);
    EXPECT_EQ(update_scope_marker(0, &dc, 1), c.result) << c.margin << " at " << c.fx;
  }
  settings("SCOPE_MARGIN=9\n");
  EXPECT_EQ(scope_margin(), MAX_SCOPE_MARGIN);
  settings("SCOPE_MARGIN=-1\n");
  EXPECT_EQ(scope_margin(), 0.0);
}

TEST_F(ScopeMarkerTest, AnUnreadTelescopeDrawsNothing) {
  platform::RasterContext dc(kWidth, kHeight, kBackground);
  EXPECT_EQ(update_scope_marker(0, &dc, 1), 0);  // no answer file
  EXPECT_EQ(marked(dc), 0);
}

}  // namespace
