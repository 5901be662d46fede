#include "engine/drawing/chart_marks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/drawing/sky_background.h"
#include "engine/sky/projection_grid.h"
#include "platform/drawing/recording_context.h"
#include "tests/engine/mark_fixture.h"

namespace {

using namespace mark_testing;
using platform::RecordingContext;
using Offset = std::pair<int, int>;

// ---------------------------------------------------------------- clipping and outcodes

TEST(ClipSegment, EachEdge) {
  struct Case {
    double in[4];
    int result;
    double out[4];
  } cases[] = {
      {{10, 10, 50, 50}, 0, {10, 10, 50, 50}},
      {{-10, 10, 10, 30}, 0, {0, 20, 10, 30}},    // left
      {{90, 10, 110, 30}, 0, {90, 10, 100, 20}},  // right
      {{10, -10, 30, 10}, 0, {20, 0, 30, 10}},    // top
      {{10, 70, 30, 90}, 0, {10, 70, 20, 80}},    // bottom
      {{-10, 40, 110, 40}, 0, {0, 40, 100, 40}},  // both ends
      {{50, -20, 50, 120}, 0, {50, 0, 50, 80}},
      {{-10, 0, -5, 50}, -1, {}},  // wholly beyond each edge
      {{101, 0, 150, 50}, -1, {}},
      {{0, -1, 50, -30}, -1, {}},
      {{0, 81, 50, 90}, -1, {}},
      {{-10, 5, 5, -10}, -1, {}},  // past a corner
  };
  for (const Case& c : cases) {
    double seg[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    EXPECT_EQ(clip_segment(seg, 100, 80), c.result) << c.in[0] << "," << c.in[1] << " " << c.in[2] << "," << c.in[3];
    if (c.result == 0) {
      for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(seg[k], c.out[k]) << k;
    }
  }
}

TEST(PolygonOutcode, BitsOfTheSidesReached) {
  ChartInfo chart{};
  chart.width = 100;
  chart.height = 80;
  const double inside[] = {10, 10, 90, 10, 90, 70};
  const double left[] = {-10, 10, -1, 70};
  const double below[] = {10, 80, 90, 95};
  const double around[] = {-10, -10, 110, -10, 110, 90, -10, 90};
  EXPECT_EQ(polygon_outcode(&chart, 3, inside), 15);
  EXPECT_EQ(polygon_outcode(&chart, 2, left), 2 | 4 | 8);
  EXPECT_EQ(polygon_outcode(&chart, 2, below), 1 | 2 | 4);
  EXPECT_EQ(polygon_outcode(&chart, 4, around), 15);
  EXPECT_EQ(polygon_outcode(&chart, 0, inside), 0);
}

// ---------------------------------------------------------------- CCD frames

class CcdTest : public MarkTest {
 protected:
  void SetUp() override {
    MarkTest::SetUp();
    set_size(200, 200);
    use_projection(1.0, 0.3, 2000.0);
    chart_->frame_values = {0.0, 0.0, 2.0, 1.0};  // width 2, height 1 degree
    chart_->ccd_frame_flags = 2;                  // the frame follows the chart centre
    chart_->element_colours[14] = 3;
    DISPLAY_PALETTE[3] = 0xCCCCCC;
    dev_.background_colour = 0xFFFFFF;
    attach(&rec_);
  }
  // The drawn segments, as (x1, y1, x2, y2).
  std::vector<std::array<int, 4>> segments() const {
    std::vector<std::array<int, 4>> out;
    int x = 0, y = 0;
    for (const std::string& call : rec_.calls()) {
      std::istringstream in(call);
      std::string verb;
      int a = 0, b = 0;
      in >> verb >> a >> b;
      if (verb == "move_to") {
        x = a;
        y = b;
      } else if (verb == "line_to") {
        out.push_back({x, y, a, b});
        x = a;
        y = b;
      }
    }
    return out;
  }
  static double length(const std::array<int, 4>& s) { return std::hypot(s[2] - s[0], s[3] - s[1]); }
  RecordingContext rec_;
};

TEST_F(CcdTest, TheFrameIsARectangleTurnedByRotationLessPositionAngle) {
  const double hw = 2.0 * 2000.0 * angles::PI / 360.0, hh = 1.0 * 2000.0 * angles::PI / 360.0;
  struct Case {
    double rotation, pa;
    int inversion;
    double screen_angle;  // of the long sides, y downward
  } cases[] = {
      {0.0, 0.0, 0, 0.0},
      {0.0, 30 * angles::RADIANS_PER_DEGREE, 0, -30 * angles::RADIANS_PER_DEGREE},
      {0.0, 90 * angles::RADIANS_PER_DEGREE, 0, -90 * angles::RADIANS_PER_DEGREE},
      {0.2, 30 * angles::RADIANS_PER_DEGREE, 0, 0.2 - 30 * angles::RADIANS_PER_DEGREE},
      {0.2, 30 * angles::RADIANS_PER_DEGREE, 2,
       30 * angles::RADIANS_PER_DEGREE - 0.2},  // mirrored: the turn is negated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rotation << " " << c.pa << " " << c.inversion);
    rec_.clear();
    use_projection(1.0, 0.3, 2000.0, c.rotation);
    chart_->frame_value_5 = c.pa;
    chart_->inversion = c.inversion;
    draw_ccd_frames(chart_.get());
    const auto sides = segments();
    ASSERT_EQ(sides.size(), 4u);
    EXPECT_EQ(rec_.count("raster_op xor"), 1);
    double cx = 0, cy = 0;
    for (const auto& s : sides) {
      cx += s[0] / 4.0;
      cy += s[1] / 4.0;
    }
    EXPECT_NEAR(cx, 100.0, 1.0);
    EXPECT_NEAR(cy, 100.0, 1.0);
    // Sides alternate short and long; the long ones lie at the angle.
    for (int i = 0; i < 4; ++i) {
      const auto& s = sides[size_t(i)];
      EXPECT_NEAR(length(s), i % 2 == 0 ? 2 * hh : 2 * hw, 1.5) << i;
      if (i % 2 == 1) {
        const double angle = std::atan2(s[3] - s[1], s[2] - s[0]);
        EXPECT_NEAR(std::remainder(angle - c.screen_angle, angles::PI), 0.0, 0.05) << i;
      }
    }
  }
  EXPECT_EQ(chart_->frame_values[0], chart_->projection.centre_ra);
}

TEST_F(CcdTest, TheGuiderChipOfTheCameraOrOfTheSetting) {
  chart_->ccd2_ints = {765, 510, 701};
  draw_ccd_frames(chart_.get());
  auto sides = segments();
  ASSERT_EQ(sides.size(), 8u);
  // Camera 701: a = 0, b = 1.3038 frame heights above the centre, chip
  // 0.3823 x 0.5746 of the frame.
  const double hw = 2.0 * 2000.0 * angles::PI / 360.0, hh = 1.0 * 2000.0 * angles::PI / 360.0;
  int min_y = 1000, max_y = -1000, min_x = 1000, max_x = -1000;
  for (size_t i = 4; i < 8; ++i) {
    min_x = std::min({min_x, sides[i][0], sides[i][2]});
    max_x = std::max({max_x, sides[i][0], sides[i][2]});
    min_y = std::min({min_y, sides[i][1], sides[i][3]});
    max_y = std::max({max_y, sides[i][1], sides[i][3]});
  }
  EXPECT_NEAR((min_y + max_y) / 2.0, 100.0 - 2 * 1.3038 * hh, 1.0);
  EXPECT_NEAR((min_x + max_x) / 2.0, 100.0, 1.0);
  EXPECT_NEAR(max_x - min_x, 2 * 0.3823 * hw, 1.5);
  EXPECT_NEAR(max_y - min_y, 2 * 0.5746 * hh, 1.5);

  // The setting replaces the camera's chip: beside the frame, to the right.
  write_data("text/zorva.dat", "GUIDER_CHIP=1,0,.25,.25,100,100\n");
  get_setting(nullptr);
  rec_.clear();
  draw_ccd_frames(chart_.get());
  sides = segments();
  ASSERT_EQ(sides.size(), 8u);
  EXPECT_NEAR((sides[4][0] + sides[6][0]) / 2.0, 100.0 + 2 * hw, 1.0);
  // Other cameras have no chip.
  get_setting(nullptr);
  write_work("zorva.dat", "X=1\n");  // the working copy is the one read
  chart_->ccd2_ints[2] = 123;
  rec_.clear();
  draw_ccd_frames(chart_.get());
  EXPECT_EQ(segments().size(), 4u);
}

TEST_F(CcdTest, ThePixelGridInAHalfToneOfTheFrameColour) {
  chart_->ccd2_ints = {4, 3, 0};
  chart_->mark2_flags = 64;
  draw_ccd_frames(chart_.get());
  EXPECT_EQ(segments().size(), 3u + 2u + 4u);
  EXPECT_EQ(rec_.count("select_pen solid 1 0xe5e5e5"), 1);  // halfway from 0xCCCCCC to white
  // Lines of the grid join opposite sides: the first runs from P0 + (P3 - P0)/4.
  const auto s = segments();
  EXPECT_NEAR(length(s[0]), 2 * 1.0 * 2000.0 * angles::PI / 360.0, 1.5);
  EXPECT_NEAR(length(s[3]), 2 * 2.0 * 2000.0 * angles::PI / 360.0, 1.5);
}

// A grid denser than the screen's pixels is left out (it would only fill
// the frame, and a camera of billions of pixels would take hours); so is a
// guider chip that is no number or lies far beyond any frame.
TEST_F(CcdTest, AGridDenserThanThePixelsAndAChipOfNoSizeAreLeftOut) {
  chart_->mark2_flags = 64;
  struct Case {
    int columns, rows;
    size_t segments;
  } grids[] = {{4, 3, 3u + 2u + 4u}, {200000000, 3, 4u}, {4, 2000000000, 4u}, {60, 30, 59u + 29u + 4u}};
  for (const Case& c : grids) {
    SCOPED_TRACE(::testing::Message() << c.columns << " x " << c.rows);
    rec_.clear();
    chart_->ccd2_ints = {c.columns, c.rows, 0};
    draw_ccd_frames(chart_.get());
    EXPECT_EQ(segments().size(), c.segments);
  }
  chart_->mark2_flags = 0;
  chart_->ccd2_ints = {4, 3, 0};
  for (const char* chip : {"nan,0,.25,.25,4,4", "0,0,inf,.25,4,4", "1e300,0,.25,.25,4,4", "0,0,.25,1e5,4,4"}) {
    SCOPED_TRACE(chip);
    write_work("zorva.dat", std::string("GUIDER_CHIP=") + chip + "\n");
    get_setting(nullptr);
    rec_.clear();
    draw_ccd_frames(chart_.get());
    EXPECT_EQ(segments().size(), 4u) << "the frame alone";
  }
  get_setting(nullptr);
}

TEST_F(CcdTest, FramesOffTheChartOrBehindTheLimbAreNotDrawn) {
  chart_->ccd_frame_flags = 0;
  // Wholly beyond the left edge.
  chart_->frame_values[0] = chart_->projection.centre_ra + 0.08;
  chart_->frame_values[1] = 0.3;
  draw_ccd_frames(chart_.get());
  double xy[2];
  const double where[2] = {chart_->frame_values[0], chart_->frame_values[1]};
  project_point(&chart_->projection, xy, where);
  ASSERT_TRUE(xy[0] < -40 || xy[0] > 240) << xy[0];
  EXPECT_EQ(segments().size(), 0u);
  // Behind the limb.
  chart_->frame_values[0] = chart_->projection.centre_ra + angles::PI;
  chart_->frame_values[1] = -0.3;
  draw_ccd_frames(chart_.get());
  EXPECT_EQ(rec_.calls().size(), 0u);
  // Across the edge: drawn, clipped to the device.
  chart_->frame_values[0] = chart_->projection.centre_ra + 0.05;
  chart_->frame_values[1] = 0.3;
  draw_ccd_frames(chart_.get());
  const auto sides = segments();
  EXPECT_GE(sides.size(), 3u);
  for (const auto& s : sides)
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(s[size_t(k)] >= 0 && s[size_t(k)] <= 200) << s[size_t(k)];
}

TEST_F(CcdTest, TheIdentifyPassHitsTheNearestSide) {
  chart_->identify_pass = 1;
  const double hh = 1.0 * 2000.0 * angles::PI / 360.0;
  const int top = int(std::trunc(100.0 - hh));  // the upper long side, y downward
  // A click 3 pixels below the upper side (click y counts from the bottom).
  chart_->found.click_x = 100;
  chart_->found.click_y = int16_t(200 - (top + 3));
  draw_ccd_frames(chart_.get());
  EXPECT_EQ(rec_.calls().size(), 0u);
  EXPECT_EQ(chart_->found.number, 11);
  EXPECT_EQ(chart_->found.type, 10016);
  EXPECT_EQ(chart_->found.hit_kind, -1);
  // A line: after every point object.
  EXPECT_NEAR(chart_->best_distance, std::sqrt(1 + 1.1 * 9) + LINE_HIT_RANK, 1e-9);
  EXPECT_EQ(chart_->found.found_x, 100);
  EXPECT_EQ(chart_->found.found_y, 200 - top);
  // A click on the side itself is a hit too.
  chart_->best_distance = 10000.0;
  chart_->found = FoundObject{};
  chart_->found.click_x = 100;
  chart_->found.click_y = int16_t(200 - top);
  draw_ccd_frames(chart_.get());
  EXPECT_EQ(chart_->found.number, 11);
  EXPECT_DOUBLE_EQ(chart_->best_distance, 1.0 + LINE_HIT_RANK);
  // Nothing nearer than the lower bound, nothing beyond the best.
  chart_->found = FoundObject{};
  chart_->lower_bound = 1.0 + LINE_HIT_RANK;
  chart_->best_distance = 10000.0;
  chart_->found.click_x = 100;
  chart_->found.click_y = int16_t(200 - top);
  draw_ccd_frames(chart_.get());
  EXPECT_EQ(chart_->found.number, 0);
}

// ---------------------------------------------------------------- centre marks

class CentreMarksTest : public MarkTest {
 protected:
  void SetUp() override {
    MarkTest::SetUp();
    set_size(200, 200);
  }
};

TEST_F(CentreMarksTest, TheBorderIsDrawnOrHit) {
  RasterContext dc(200, 200, WHITE);
  attach(&dc);
  chart_->display_flags = 4;
  chart_->element_colours[11] = 3;
  draw_centre_marks(chart_.get());
  for (auto [x, y] : {Offset{0, 0}, {199, 0}, {0, 199}, {199, 199}, {100, 0}, {199, 120}})
    EXPECT_EQ(dc.get_pixel(x, y), TEST_PALETTE[3]) << x << "," << y;
  EXPECT_EQ(dc.get_pixel(1, 1), WHITE);
  EXPECT_EQ(marked(dc, WHITE).size(), 4u * 199u);

  chart_->identify_pass = 1;
  chart_->found.click_x = 150;
  chart_->found.click_y = 7;
  draw_centre_marks(chart_.get());
  EXPECT_EQ(chart_->found.number, 10);
  EXPECT_EQ(chart_->found.type, 10016);
  EXPECT_EQ(chart_->found.found_x, -1);
  EXPECT_EQ(chart_->found.found_y, -1);
  EXPECT_DOUBLE_EQ(chart_->best_distance, 7.0 + LINE_HIT_RANK) << "a line: after every point object";
  EXPECT_EQ(marked(dc, WHITE).size(), 4u * 199u);  // nothing drawn
}

TEST_F(CentreMarksTest, EyepieceCirclesShowTheFieldAroundTheCentre) {
  use_projection(1.0, 0.3, 2000.0);
  RasterContext dc(200, 200, WHITE);
  attach(&dc);
  chart_->element_colours[12] = 5;
  chart_->aperture_list = {0.0, 1.5, 3.0};
  chart_->aperture_count = 3;
  static int calls;
  calls = 0;
  // The empty slot asks nothing; the 3 degree field's call says stop.
  chart_->abort_callback = [](ChartInfo*) { return ++calls == 2 ? 1 : 0; };
  draw_centre_marks(chart_.get());
  EXPECT_EQ(calls, 2);
  save_picture(dc, "eyepiece_circle");
  // The 1.5 degree field's edge lies where the projection puts a point
  // 0.75 degree from the centre.
  double xy[2];
  const double edge[2] = {1.0, 0.3 + 0.75 * angles::RADIANS_PER_DEGREE};
  project_point(&chart_->projection, xy, edge);
  const double r = xy[1] - 100.0;
  EXPECT_NEAR(r, 26.2, 0.1);
  EXPECT_EQ(dc.get_pixel(100 + int(r), 100), TEST_PALETTE[5]);
  EXPECT_EQ(dc.get_pixel(100 + int(r) + 2, 100), WHITE);
  EXPECT_EQ(dc.get_pixel(100 + int(r) - 2, 100), WHITE);
  EXPECT_EQ(dc.get_pixel(100, 100 - int(r)), TEST_PALETTE[5]);
  // Nothing at the skipped 3 degree field's edge.
  EXPECT_EQ(dc.get_pixel(100 + 52, 100), WHITE);
}

TEST_F(CentreMarksTest, CentreMarksInTheirOrderAndTheirPasses) {
  use_projection(1.0, 0.3, 2000.0);
  RecordingContext rec;
  attach(&rec);
  chart_->display_flags = 1;  // cross-hair
  chart_->mark2_flags = 16 | 32;
  chart_->frame_values = {0, 0, 2.0, 1.0};
  chart_->ccd_frame_flags = 2;
  draw_centre_marks(chart_.get());
  // Four sides of the frame, the three finder rings (four arcs of 16
  // strokes each), then the four arms of the cross-hair.
  EXPECT_EQ(rec.count("line_to"), 8 + 3 * 64);
  EXPECT_EQ(rec.count("raster_op xor"), 2);
  // Earth-map mode has no CCD frame; an identify pass draws nothing.
  rec.clear();
  chart_->earth_map_mode = 1;
  draw_centre_marks(chart_.get());
  EXPECT_EQ(rec.count("line_to"), 4 + 3 * 64);
  rec.clear();
  chart_->earth_map_mode = 0;
  chart_->identify_pass = 1;
  draw_centre_marks(chart_.get());
  EXPECT_EQ(rec.calls().size(), 0u);
}

}  // namespace
