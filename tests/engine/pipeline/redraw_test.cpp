#include "engine/pipeline/redraw.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/chart/layer_tables.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/legend.h"
#include "engine/drawing/device.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/palette.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "tests/engine/layer_fixture.h"
#include "tests/support/ghostscript.h"
#include "tests/support/temp_dir.h"

namespace {

using layer_testing::events;
using layer_testing::LayerChartTest;
using layer_testing::objects;

// What a drawing pass offers the layers, seen from the markings slot.
struct PassState {
  bool star_sizes = false;
  int line_width_unit = 0;
  int width = 0;
  int height = 0;
};
PassState pass_state;

int note_pass_state(ChartInfo* chart, const PackedRaDec*, const PackedRaDec*) {
  pass_state.star_sizes = chart->device->star_sizes != nullptr;
  pass_state.line_width_unit = chart->line_width_unit;
  pass_state.width = chart->width;
  pass_state.height = chart->height;
  return 0;
}

class RedrawTest : public LayerChartTest {
 protected:
  // An observer at latitude 48 degrees on the Earth, looking south at the
  // horizon, the ground filled in that colour.
  void look_south_over_the_ground(uint32_t ground) {
    chart_->jd = 2451545.3;
    chart_->home_body = 3;
    chart_->geocentric = 0;
    chart_->site_latitude = 48.0 * angles::RADIANS_PER_DEGREE;
    chart_->site_longitude = 11.0 * angles::RADIANS_PER_DEGREE;
    chart_->site_height = 0.0;
    const double south[2] = {angles::PI, 0.0};
    double centre[2];
    convert_frame(chart_, centre, south, -FRAME_HORIZON);
    set_up_field(centre[0], centre[1]);
    chart_->markings[HORIZON_MARKING] = {1000000.0,          1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_HORIZON,
                                         MARKING_STYLE_NONE, 0,         15};
    chart_->horizon_flags = HORIZON_GROUND;
    chart_->ground_colour = ground;
  }

  void SetUp() override {
    LayerChartTest::SetUp();
    pass_state = {};
    CHART_LAYERS.draw_markings = note_pass_state;
    set_up_field(1.0, 0.0);
    // The centre and four objects 0.04 rad from it: 600 x 2 tan(0.02) =
    // 24.003 pixels north, south, east and west of pixel (100, 50).
    objects = {{1, 1.0, 0.0, "centre"},
               {2, 1.0, 0.04, "north"},
               {3, 1.0, -0.04, "south"},
               {4, 1.04, 0.0, "east"},
               {5, 0.96, 0.0, "west"}};
  }
};

// ---------------------------------------------------------------- raster

TEST_F(RedrawTest, ARasterShowsTheLayersPointsOnTheBackground) {
  platform::RasterContext dc(200, 100, 0x123456);
  chart_->device->dc = &dc;
  chart_->zoom_level = 10.4;
  chart_->jd = 2451545.25;
  EXPECT_EQ(redraw_chart(chart_), 0);
  chart_->device->dc = nullptr;

  const uint32_t background = chart_->device->background_colour;
  const uint32_t star = DISPLAY_PALETTE[15];
  ASSERT_NE(background, star);
  // 24.003 pixels off the centre; screen rows count downward and pixels
  // truncate toward zero.
  const std::set<std::pair<int, int>> want = {{100, 50}, {100, 25}, {100, 74}, {124, 50}, {75, 50}};
  std::set<std::pair<int, int>> drawn;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t pixel = dc.get_pixel(x, y);
      if (pixel != background) {
        drawn.insert({x, y});
        EXPECT_EQ(pixel, star) << x << "," << y;
      }
    }
  EXPECT_EQ(drawn, want);

  // The pass had its star sizes, and recorded what it showed.
  EXPECT_TRUE(pass_state.star_sizes);
  EXPECT_EQ(chart_->device->star_sizes, nullptr);
  EXPECT_EQ(chart_->zoom_step, 10);
  EXPECT_EQ(chart_->drawn_centre[0], 1.0);
  EXPECT_EQ(chart_->drawn_dates[0], 2451545.25);
  EXPECT_EQ(chart_->drawn_dates[1], 2451545.25);
}

TEST_F(RedrawTest, ADrawingPassCentresAndOrientsTheProjection) {
  chart_->projection.centre_ra = -0.5;
  chart_->projection.centre_dec = 0.3;
  chart_->inversion_angle = 0.25;
  chart_->zoom_step = 7;
  chart_->view_value = 1;  // zoom_step stays
  chart_->inversion = 2;
  redraw_chart(chart_);
  EXPECT_DOUBLE_EQ(chart_->projection.centre_ra, angles::TWO_PI - 0.5);
  EXPECT_DOUBLE_EQ(chart_->projection.orientation, -std::cos(0.3));
  EXPECT_DOUBLE_EQ(chart_->projection.rotation, 0.25);
  EXPECT_EQ(chart_->zoom_step, 7);

  // Zenith up on a geocentric chart: the user's angle alone.
  chart_->zenith_mode = 1;
  chart_->geocentric = 1;
  chart_->inversion = 0;
  redraw_chart(chart_);
  EXPECT_DOUBLE_EQ(chart_->projection.rotation, 0.25);
  EXPECT_DOUBLE_EQ(chart_->projection.orientation, std::cos(0.3));
}

TEST_F(RedrawTest, TheWholeEarthIsALinearMapByTheChartsShape) {
  struct {
    int width, height;
    double level;
    double want;
  } const cases[] = {
      {800, 400, 1.0, 3.7699111843077517 / 400},  // height / width 0.5: 1.2 pi over the height
      {800, 600, 1.0, 6.283185307179586 / 800},   // 0.75: 2 pi over the width
      {800, 400, 2.0, 0.0},                       // other levels: not linear
  };
  chart_->earth_map_mode = 1;
  chart_->inversion_angle = 0.4;
  for (const auto& c : cases) {
    set_chart_pixel_size(handle_, c.width, c.height);
    chart_->zoom_level = c.level;
    redraw_chart(chart_);
    EXPECT_DOUBLE_EQ(chart_->projection.linear_scale, c.want);
    EXPECT_DOUBLE_EQ(chart_->projection.rotation, c.want != 0.0 ? 0.0 : 0.4);
  }
}

TEST_F(RedrawTest, LineWidthsFollowTheDevice) {
  chart_->galaxy_size_values_2[0] = 3;
  chart_->printer_values = {0, 300, 650, 0};
  redraw_chart(chart_);
  EXPECT_EQ(pass_state.line_width_unit, 3);
  chart_->device->output_kind = 1;  // a printer of 650 dots per inch
  redraw_chart(chart_);
  EXPECT_EQ(pass_state.line_width_unit, 18);
  chart_->device->output_kind = 0;
  ASSERT_EQ(write_postscript_page(chart_, "lines.ps", 0), 0);
  EXPECT_EQ(pass_state.line_width_unit, 18);  // 3 x 6 on PostScript
}

TEST_F(RedrawTest, AnIdentifyPassDrawsNothingAndFindsTheNearestObject) {
  chart_->identify_pass = 1;
  chart_->found.click_x = 120;  // near "east" or "west" at x 124 or 75
  chart_->found.click_y = 50;
  chart_->lower_bound = 0.0;
  chart_->drawn_centre = {2.0, 0.1};
  redraw_chart(chart_);
  EXPECT_FALSE(pass_state.star_sizes);
  EXPECT_EQ(chart_->drawn_centre[0], 2.0);  // only drawing passes record what they show
  ASSERT_EQ(events.size(), 5u);
  int want = 0, best = 1 << 30;
  for (const layer_testing::LayerEvent& e : events) {
    const int d = (e.x - 120) * (e.x - 120) + (e.y - 50) * (e.y - 50);
    if (d < best) best = d, want = e.id;
  }
  EXPECT_TRUE(want == 4 || want == 5);  // "east" or "west", whichever is drawn at x 124
  EXPECT_EQ(chart_->found.number, want);
}

// ---------------------------------------------------------------- list pass

TEST_F(RedrawTest, AListPassWritesTheObjectsWithTheirCount) {
  objects[1].name = "^Hidden//gr1,2^ north";
  ASSERT_EQ(list_chart_objects(chart_, 65, 1), 0);
  EXPECT_EQ(chart_->identify_pass, 0);
  EXPECT_EQ(chart_->list_file, nullptr);
  EXPECT_EQ(chart_->list_mag_limit, 65);
  EXPECT_EQ(testing_support::read_file(work_.file("remarks.txt")),
            "00005     \n"
            "   1 centre\n"
            "   2 Hidden//gr1,2 north\n"
            "   3 south\n"
            "   4 east\n"
            "   5 west\n");

  ASSERT_EQ(list_chart_objects(chart_, 65, 0), 0);
  EXPECT_EQ(testing_support::read_file(work_.file("remarks.txt")).substr(0, 12), "   1 centre\n");
}

TEST_F(RedrawTest, AListOfAHundredThousandObjectsKeepsItsCountOffTheFirstLine) {
  objects.assign(100001, layer_testing::TestObject{0, 1.0, 0.0, "star"});
  for (size_t i = 0; i < objects.size(); ++i) objects[i].id = static_cast<int>(i);
  ASSERT_EQ(list_chart_objects(chart_, 65, 1), 0);
  const std::string text = testing_support::read_file(work_.file("remarks.txt"));
  const std::string start = "100001    \n   0 star\n";
  EXPECT_EQ(text.substr(0, start.size()), start);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100002);
}

TEST_F(RedrawTest, AListThatCannotBeCreatedIsReported) {
  work_.make_folder("remarks.txt");
  EXPECT_EQ(list_chart_objects(chart_, 65, 1), -1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(chart_->list_file, nullptr);
}

// ---------------------------------------------------------------- PostScript

class PostScriptRedrawTest : public RedrawTest {
 protected:
  void SetUp() override {
    RedrawTest::SetUp();
    set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data/");  // text\header.ps
    chart_->print_margins = {50, 50, 50, 50};
    // The page derives its scale from the zoom level: level 10 is given the
    // width whose scale on the 4800-unit side of a page is 20000 units per
    // unit of the projection plane (4800 / (4 tan(a / 2)) with tan(a / 2)
    // = 0.06).
    chart_->zoom_widths[10] = chart_->zoom_widths[11] = 49444277;
    layer_testing::disc_r2 = 900;  // discs of radius 30 (1/20 inch)
  }
  void TearDown() override {
    get_setting(nullptr);  // the settings that the data folder gave
    RedrawTest::TearDown();
  }
  std::string page_text(const char* name) { return testing_support::read_file(work_.file(name)); }
  // The middle row of a disc of radius 30 at screen pixel (x, y) of a page
  // of the given height.
  static std::string disc_row(int x, int y, int page_height) {
    return std::to_string(x - 29) + " " + std::to_string(page_height - y) + " moveto\n" + std::to_string(x + 30) + " " +
           std::to_string(page_height - y) + " lineto\n";
  }
};

TEST_F(PostScriptRedrawTest, ALandscapePageWithMarginsOf50) {
  ASSERT_EQ(write_postscript_page(chart_, "landscape.ps", 1), 0);
  const std::string text = page_text("landscape.ps");
  const std::string start = "%!PS-Adobe-2.0\n/xclip 6300 def\n/yclip 4800 def\n/xoff 0 def\n/yoff 0 def\n%";
  EXPECT_EQ(text.substr(0, start.size()), start);  // the prologue follows
  EXPECT_NE(text.find("\nlandscape\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 16), "stroke\nshowpage\n");
  // The layer drew on the page: 6300 x 4800, centre (3150, 2400).
  EXPECT_EQ(pass_state.width, 6300);
  EXPECT_EQ(pass_state.height, 4800);
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].x, 3150);
  EXPECT_EQ(events[0].y, 2400);
  for (const layer_testing::LayerEvent& e : events)
    EXPECT_NE(text.find(disc_row(e.x, e.y, 4800)), std::string::npos) << e.id;
  // The chart and the device are given back.
  EXPECT_EQ(chart_->width, 200);
  EXPECT_EQ(chart_->height, 100);
  EXPECT_EQ(chart_->device->ps_file, nullptr);
  EXPECT_EQ(chart_->device->output_kind, 0);
  EXPECT_EQ(chart_->device->cell_width, 8);
  EXPECT_EQ(chart_->device->cell_height, 16);
}

TEST_F(PostScriptRedrawTest, APortraitPageShowsThePointsWhereTheLayerPutThem) {
  ASSERT_EQ(write_postscript_page(chart_, "portrait.ps", 0), 0);
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(pass_state.width, 4800);
  EXPECT_EQ(pass_state.height, 6300);
  // 800.1 units of 1/600 inch off the centre (2400, 3150).
  EXPECT_EQ(events[1].y, 3150 - 801);
  EXPECT_EQ(events[2].y, 3150 + 800);

  // Letter paper at 60 dots per inch: one chart unit is 1/10 pixel, and the
  // chart's top-left corner lies 150/600 inch in from the paper's edges.
  const std::string png = work_.file("portrait.png");
  ASSERT_TRUE(testing_support::render_with_ghostscript(work_.file("portrait.ps"), png, 60, "pnggray",
                                                       {"-sPAPERSIZE=letter", "-dFIXEDMEDIA"}));
  QImage image(QString::fromStdString(png));
  ASSERT_EQ(image.width(), 510);
  ASSERT_EQ(image.height(), 660);
  auto at = [&](int x, int y) { return qGray(image.pixel(15 + x / 10, 15 + y / 10)); };
  for (const layer_testing::LayerEvent& e : events) EXPECT_LT(at(e.x, e.y), 64) << e.id;
  EXPECT_GT(at(2800, 3150), 192);  // between the centre and "east"
  EXPECT_GT(at(2400, 2750), 192);  // between the centre and "north"
}

// The page is white paper: the legend's texts (and its compass letters)
// are written in black ink, not in the white that stands for a black sky.
TEST_F(PostScriptRedrawTest, TheLegendIsWrittenInBlackInk) {
  chart_->display_flags |= MARKING_LEGEND;
  chart_->legend_flags = LEGEND_DATE | LEGEND_NO_MAG_SCALE;
  chart_->jd = 2451545.0;
  ASSERT_EQ(write_postscript_page(chart_, "legend.ps", 1), 0);
  const std::string text = page_text("legend.ps");
  int shown = 0;
  std::string gray = "none";
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.rfind("stroke ", 0) == 0 && line.size() > 8) gray = line.substr(7, line.find(' ', 7) - 7);
    if (line.size() > 6 && line.front() == '(' && line.substr(line.size() - 5) == " show") {
      ++shown;
      EXPECT_EQ(gray, "0") << line;
    }
  }
  EXPECT_GE(shown, 3) << "the date and the compass letters";
  get_text_ptr(-1);                       // the compass letters loaded the language texts
  while (release_cache_memory() == 0) {}  // and the overlay layer its cache
}

TEST_F(PostScriptRedrawTest, APageThatCannotBeCreatedIsReported) {
  EXPECT_EQ(write_postscript_page(chart_, "no/such/folder/page.ps", 0), -1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(chart_->width, 200);
}

// ---------------------------------------------------------------- star sizes, viewpoint, animation

TEST(StarSizeTable, AreasGrowGeometricallyBetweenTheLawValues) {
  struct {
    int count, law1, law2;
    std::vector<int32_t> want;
  } const cases[] = {
      // 0.2412 x 10^2 = 24.1 up to 0.2412 x 40^2 = 385.9, doubling
      {4, 10, 40, {24, 48, 96, 192, 385}},
      // a first value below 1 counts as 1; every area is at least 1
      {2, 0, 0, {1, 1, 1}},
      {0, 20, 5, {96}},
      {-3, 20, 5, {96}},  // a negative count: the one entry
  };
  for (const auto& c : cases) {
    OutputDevice dev{};
    dev.star_size_count = c.count;
    dev.size_law = {c.law1, c.law2};
    build_star_size_table(&dev);
    ASSERT_NE(dev.star_sizes, nullptr);
    EXPECT_EQ(std::vector<int32_t>(dev.star_sizes, dev.star_sizes + c.want.size()), c.want);
    EXPECT_EQ(dev.size_law[0], c.law1);
    MEM_FREE(dev.star_sizes);
  }
}

TEST(ObserverOffset, TheViewpointMovesWithItsVelocityAndAcceleration) {
  ChartInfo chart{};
  chart.view_stamp = 2451545.0;
  chart.view_offset = {1.0, 0.0, -1.0};
  chart.view_velocity = {1.0, -2.0, 0.0};
  chart.view_acceleration = {2.0, 0.0, 0.5};
  EXPECT_EQ(advance_observer_offset(&chart, 2451548.0), 0);  // 3 days on
  EXPECT_EQ(chart.view_offset, (std::array<double, 3>{1.0 + 3.0 + 9.0, -6.0, -1.0 + 2.25}));
  EXPECT_EQ(chart.view_velocity, (std::array<double, 3>{7.0, -2.0, 1.5}));
  EXPECT_EQ(chart.view_stamp, 2451548.0);
  EXPECT_EQ(advance_observer_offset(&chart, 2451548.0), 0);
  EXPECT_EQ(chart.view_velocity, (std::array<double, 3>{7.0, -2.0, 1.5}));
}

// A planet that stands below the horizon while an animation runs: the
// steps erase it by drawing it again in XOR, so the full drawing must show
// it over the ground, or the first step leaves a stray copy there.
struct XorBody {
  double horizon[2][2];  // its places, azimuth and altitude in radians
  int drawn = -1;        // the place drawn last, -1 none
  int x[2] = {0, 0}, y[2] = {0, 0};
};
XorBody xor_body;

void xor_mark(ChartInfo* chart, int k) {
  platform::DrawContext* dc = chart->device->dc;
  const platform::Pen pen = dc->select_pen({platform::PenStyle::Solid, 1, 0xFFFFFF});
  const platform::RasterOp op = dc->set_raster_op(platform::RasterOp::Xor);
  for (int dy = -1; dy <= 1; ++dy) {
    dc->move_to(xor_body.x[k] - 2, xor_body.y[k] + dy);
    dc->line_to(xor_body.x[k] + 3, xor_body.y[k] + dy);
  }
  dc->set_raster_op(op);
  dc->select_pen(pen);
}

// The two places are fixed on the sky at the time of the full drawing.
int draw_xor_planet(ChartInfo* chart, double, int xor_mode) {
  EXPECT_EQ(xor_mode, 1);
  for (int k = 0; k < 2; ++k) {
    double place[2];
    convert_frame(chart, place, xor_body.horizon[k], -FRAME_HORIZON);
    EXPECT_EQ(project_to_pixel(chart, place, &xor_body.x[k], &xor_body.y[k]), 0);
  }
  xor_mark(chart, 0);
  xor_body.drawn = 0;
  return 0;
}

int animate_xor_planet(ChartInfo* chart, double) {
  xor_mark(chart, xor_body.drawn);
  xor_mark(chart, 1);
  xor_body.drawn = 1;
  return 0;
}

TEST_F(RedrawTest, AnAnimationLeavesNoStrayBodiesOnTheGround) {
  constexpr uint32_t kSky = 0x400000, kGround = 0x205030;
  look_south_over_the_ground(kGround);
  chart_->class_display.mode_words[CLASS_PLANETS] |= 1;
  chart_->anim_flags = ANIMATION_ON;
  chart_->time_step = 0.01;
  const MovingBodyTable saved = MOVING_BODIES;
  MOVING_BODIES.draw_planets = draw_xor_planet;
  MOVING_BODIES.animate_planets = animate_xor_planet;
  // 3 degrees below the horizon, then a degree to the west.
  constexpr double kDeg = angles::RADIANS_PER_DEGREE;
  xor_body = XorBody{{{angles::PI, -3.0 * kDeg}, {angles::PI + kDeg, -3.0 * kDeg}}};

  platform::RasterContext dc(200, 100, kSky);
  chart_->device->dc = &dc;
  redraw_chart(chart_);
  const int x0 = xor_body.x[0], y0 = xor_body.y[0];
  ASSERT_TRUE(x0 > 2 && x0 < 197 && y0 > 1 && y0 < 98);
  EXPECT_EQ(dc.get_pixel(x0 + 6, y0) & 0xFFFFFF, kGround) << "the ground next to the planet";
  EXPECT_NE(dc.get_pixel(x0, y0) & 0xFFFFFF, kGround) << "while the animation runs the planet shows";
  animation_step(chart_);
  animation_step(chart_);
  chart_->device->dc = nullptr;
  MOVING_BODIES = saved;
  EXPECT_EQ(dc.get_pixel(x0, y0) & 0xFFFFFF, kGround) << "the planet's first place is ground again";
  EXPECT_NE(dc.get_pixel(xor_body.x[1], xor_body.y[1]) & 0xFFFFFF, kGround) << "it stands at its new place";
}

// Two stars near the horizon get their labels: one just above it with its
// label hanging below the horizon, one below it with its label up in the
// sky.  The first label stands whole over the ground; the second, whose
// star the ground hides, is not drawn.
struct HorizonLabel {
  double horizon[2];  // azimuth, altitude (radians)
  int dy;             // the vertical gap of place_label: negative hangs the label below its point
  int x = 0, y = 0;   // the point's pixel
};
HorizonLabel horizon_labels[3];

int label_stars_at_the_horizon(ChartInfo* chart, const PackedRaDec*, const PackedRaDec*, int) {
  for (HorizonLabel& body : horizon_labels) {
    double place[2];
    convert_frame(chart, place, body.horizon, -FRAME_HORIZON);
    EXPECT_EQ(project_to_pixel(chart, place, &body.x, &body.y), 0);
    EXPECT_EQ(place_label(chart->device, "WWWW", body.x, body.y, 0xFFFFFF, 2, body.dy), 1);
  }
  return 0;
}

TEST_F(RedrawTest, LabelsStandWholeOverTheGroundAndNoneNamesWhatItHidesOrStandsOnIt) {
  constexpr uint32_t kGround = 0x205030;
  constexpr double kDeg = angles::RADIANS_PER_DEGREE;
  look_south_over_the_ground(kGround);
  CHART_LAYERS.draw_tycho_level = label_stars_at_the_horizon;
  // A degree is about ten pixels here; the horizon lies half a degree below
  // the true one.
  const double h = horizon_altitude(chart_);
  // Above it with the label standing above, above it with the label
  // hanging onto the ground, and below it.
  horizon_labels[0] = {{angles::PI - 2.0 * kDeg, h + 0.3 * kDeg}, 12};
  horizon_labels[1] = {{angles::PI + 6.0 * kDeg, h + 0.3 * kDeg}, -12};
  horizon_labels[2] = {{angles::PI + 2.0 * kDeg, h - 2.0 * kDeg}, 30};

  platform::RecordingContext dc;
  chart_->device->dc = &dc;
  redraw_chart(chart_);
  chart_->device->dc = nullptr;

  // The ground's cells, then the labels over them: the one of the body
  // above the horizon that stands on the sky only.
  long last_ground = -1;
  std::vector<std::pair<long, std::string>> labels;
  for (size_t i = 0; i < dc.calls().size(); ++i) {
    const std::string& call = dc.calls()[i];
    if (call.starts_with("polygon")) last_ground = long(i);
    if (call.starts_with("text") && call.ends_with(" WWWW")) labels.emplace_back(long(i), call);
  }
  ASSERT_GE(last_ground, 0) << "the ground is drawn";
  ASSERT_EQ(labels.size(), 1u) << "only the label of the body above the horizon that stands on the sky";
  EXPECT_GT(labels[0].first, last_ground) << "drawn over the ground, not cut by it";
  const HorizonLabel& above = horizon_labels[0];
  EXPECT_EQ(labels[0].second.rfind("text " + std::to_string(above.x + 2) + " ", 0), 0u) << labels[0].second;
}

// Stars at (azimuth, altitude) in degrees, drawn as white 3 x 3 squares.
std::vector<std::array<double, 2>> horizon_stars;
int draw_horizon_stars(ChartInfo* chart, const PackedRaDec*, const PackedRaDec*, int) {
  for (const auto& star : horizon_stars) {
    const double h[2] = {star[0] * angles::RADIANS_PER_DEGREE, star[1] * angles::RADIANS_PER_DEGREE};
    double place[2];
    convert_frame(chart, place, h, -FRAME_HORIZON);
    int x = 0, y = 0;
    if (project_to_pixel(chart, place, &x, &y) == 0) fill_rect(chart->device, x - 1, y - 1, x + 2, y + 2, 0xFFFFFF);
  }
  return 0;
}

// On the plate carree the ground covers everything below the horizon, all
// along it, and the stars there; the sky above it is left as it is.
TEST_F(RedrawTest, ThePlateCarreeHasItsGroundAndHidesTheStarsBelowTheHorizon) {
  constexpr uint32_t kGround = 0x205030;
  look_south_over_the_ground(kGround);
  set_chart_pixel_size(handle_, 400, 300);
  chart_->projection.scale = 200.0;  // some 115 degrees across
  chart_->projection.type = PROJECTION_PLATE_CARREE;
  CHART_LAYERS.draw_tycho_level = draw_horizon_stars;
  horizon_stars = {{150.0, 8.0}, {180.0, 15.0}, {210.0, 8.0}, {150.0, -8.0}, {180.0, -15.0}, {210.0, -8.0}};
  platform::RasterContext dc(400, 300, 0x000000);
  chart_->device->dc = &dc;
  reset_pen_state();
  redraw_chart(chart_);
  chart_->device->dc = nullptr;
  dc.image()->save(QString::fromStdString(std::string(ZORVA_PICTURE_DIR) + "/plate_carree_ground.png"), "PNG");
  for (const auto& star : horizon_stars) {
    const double h[2] = {star[0] * angles::RADIANS_PER_DEGREE, star[1] * angles::RADIANS_PER_DEGREE};
    double place[2];
    convert_frame(chart_, place, h, -FRAME_HORIZON);
    int x = 0, y = 0;
    ASSERT_EQ(project_to_pixel(chart_, place, &x, &y), 0);
    ASSERT_TRUE(x > 2 && y > 2 && x < 397 && y < 297) << star[0] << " " << star[1];
    EXPECT_EQ(dc.get_pixel(x, y), star[1] > 0 ? 0xFFFFFFu : kGround) << star[0] << " " << star[1];
  }
  horizon_stars.clear();
}

// A redraw that covers what lies below the horizon with the ground at its
// end draws the ground and the landscape there only: once, not also as the
// horizon marking.  Without the ground the marking draws the landscape.
TEST_F(RedrawTest, TheGroundAndTheLandscapeAreDrawnOnceARedraw) {
  constexpr uint32_t kGround = 0x205030;
  // A polygon of red 4, green 8, blue 12 and a disc across the south point.
  work_.write("horizon.dat", "f4  1 2 3\r\n170 -1\r\n190 -1\r\n190 4\r\n170 4\r\nc5\r\n185 6 2\r\ne\r\n");
  look_south_over_the_ground(kGround);
  CHART_LAYERS.draw_markings = draw_markings;  // the fixture's stands in for it
  struct Case {
    int32_t flags;
    int houses;
  };
  for (const Case c : {Case{HORIZON_GROUND | HORIZON_LANDSCAPE, 1}, Case{HORIZON_LANDSCAPE, 1}, Case{0, 0}}) {
    SCOPED_TRACE(c.flags);
    chart_->horizon_flags = c.flags;
    platform::RecordingContext dc;
    chart_->device->dc = &dc;
    redraw_chart(chart_);
    const auto& calls = dc.calls();
    auto count = [&](const std::string& what) {
      return std::count_if(calls.begin(), calls.end(),
                           [&](const std::string& call) { return call.find(what) != std::string::npos; });
    };
    EXPECT_EQ(count("fill 0x0c0804"), c.houses);
    // The ground: as many cells as covering it once draws.
    const long ground = count("fill 0x205030");
    dc.clear();
    if (c.flags & HORIZON_GROUND) {
      EXPECT_EQ(cover_below_horizon(chart_), 1);
      EXPECT_GT(ground, 0);
      EXPECT_EQ(ground, count("fill 0x205030"));
      EXPECT_EQ(count("fill 0x0c0804"), 1);
    } else {
      EXPECT_EQ(ground, 0);
    }
    chart_->device->dc = nullptr;
  }
}

// ---------------------------------------------------------------- memory

// A layer that takes scratch memory as the real layers do, in blocks below
// the allocator's own mapping size, touches every page of it and frees it.
// A small block taken behind the first scratch stays, so that the scratch
// lies inside the heap, not at its end, where a free gives it back at once.
struct ScratchLayer {
  static constexpr size_t BLOCK = 64 * 1024;
  size_t bytes = 0;
  long resident_with_scratch = 0;  // pages, while the scratch is held
  void* pin = nullptr;
};
ScratchLayer scratch;

long resident_pages() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident;
}

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A block of the heap above every scratch block: what lies below it is
// free room inside the heap once the scratch is freed.
void pin_behind(const std::vector<void*>& blocks) {
  const auto highest = std::uintptr_t(*std::max_element(blocks.begin(), blocks.end()));
  std::vector<void*> below;
  for (int attempt = 0; attempt < 64 && !scratch.pin; ++attempt) {
    void* block = std::malloc(ScratchLayer::BLOCK);
    if (std::uintptr_t(block) > highest) scratch.pin = block;
    else below.push_back(block);
  }
  for (void* block : below) std::free(block);
}

int take_scratch(ChartInfo*, const PackedRaDec*, const PackedRaDec*) {
  std::vector<void*> blocks(scratch.bytes / ScratchLayer::BLOCK);
  for (void*& block : blocks) {
    block = MEM_ALLOC(ScratchLayer::BLOCK);
    if (block) std::memset(block, 0x5a, ScratchLayer::BLOCK);
  }
  if (!scratch.pin) pin_behind(blocks);
  scratch.resident_with_scratch = resident_pages();
  for (void* block : blocks) MEM_FREE(block);
  return 0;
}

class RedrawMemoryTest : public RedrawTest {
 protected:
  void SetUp() override {
    RedrawTest::SetUp();
    scratch = {};
    CHART_LAYERS.draw_markings = take_scratch;
#if defined(__SANITIZE_ADDRESS__)
    // The address checker's allocator holds freed blocks in a quarantine of
    // its own, not in the C library's heap, whose pages these tests count.
    GTEST_SKIP() << "the C library's heap is not the allocator under the address checker";
#endif
  }
  void TearDown() override {
    std::free(scratch.pin);
    scratch = {};
    RedrawTest::TearDown();
  }
};

TEST_F(RedrawMemoryTest, AWarmRedrawTakesNoFreshPagesForWhatTheLastOneFreed) {
  platform::RasterContext dc(200, 100, 0);
  chart_->device->dc = &dc;
  scratch.bytes = 2 << 20;
  for (int warm = 0; warm < 3; ++warm) ASSERT_EQ(redraw_chart(chart_), 0);
  ASSERT_NE(scratch.pin, nullptr);
  const long before = minor_faults();
  constexpr int kRedraws = 5;
  for (int i = 0; i < kRedraws; ++i) ASSERT_EQ(redraw_chart(chart_), 0);
  const long faults = minor_faults() - before;
  chart_->device->dc = nullptr;
  // Pages given back would come again at one fault each: 512 a redraw.
  const long scratch_pages = long(scratch.bytes) / ::sysconf(_SC_PAGESIZE);
  EXPECT_LT(faults, scratch_pages / 8) << "over " << kRedraws << " redraws";
}

TEST_F(RedrawMemoryTest, ARedrawThatFreedMuchGivesItBackToTheSystem) {
  platform::RasterContext dc(200, 100, 0);
  chart_->device->dc = &dc;
  scratch.bytes = 4 * HEAP_KEPT_FREE_BYTES;
  ASSERT_EQ(redraw_chart(chart_), 0);
  const long after = resident_pages();
  chart_->device->dc = nullptr;
  const long scratch_pages = long(scratch.bytes) / ::sysconf(_SC_PAGESIZE);
  EXPECT_GT(scratch.resident_with_scratch - after, scratch_pages / 2);
}

TEST_F(RedrawTest, AnimationStepsMoveTheChartsTime) {
  chart_->jd = 2450000.0;
  chart_->time_step = 0.5;
  EXPECT_EQ(animation_step(chart_), 0);  // animation off
  EXPECT_EQ(chart_->jd, 2450000.0);

  chart_->anim_flags = 1;
  animation_step(chart_);
  EXPECT_EQ(chart_->jd, 2450000.5);

  // Real time: the clock's date, then nothing until the interval has passed.
  chart_->anim_flags = 3;
  chart_->anim_interval = 60.0;
  animation_step(chart_);
  const double now = chart_->jd;
  EXPECT_GT(now, 2459000.0);
  animation_step(chart_);
  EXPECT_EQ(chart_->jd, now);
  EXPECT_EQ(chart_->device->xor_mode, 0);
  EXPECT_EQ(chart_->device->drawing_phase, 0);
}

}  // namespace
