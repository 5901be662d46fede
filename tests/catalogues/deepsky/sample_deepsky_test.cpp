// The deep-sky objects of the sample data set that the build makes from
// the OpenNGC catalogue of kstars-data.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "catalogues/deepsky/variable_deepsky_layer.h"
#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/search/object_search.h"
#include "catalogues/sky/overlay_files.h"
#include "catalogues/sky/region_loaders.h"
#include "catalogues/stars/tycho_layer.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/pipeline/redraw.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/sky_background.h"
#include "engine/files/data_files.h"
#include "engine/marks/mark_files.h"
#include "engine/files/settings.h"
#include "engine/files/theory_buffer.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "tests/catalogues/gsc_fixture.h"
#include "tools/sample-data/sample_stars.h"

namespace {

const std::filesystem::path kPictureDir = ZORVA_PICTURE_DIR;
constexpr double kDeg = angles::RADIANS_PER_DEGREE;

// OpenNGC places (J2000, degrees).
constexpr double kM42Ra = 83.8187, kM42Dec = -5.3897;
constexpr double kIc434Ra = 85.2537, kIc434Dec = -2.4538;

class SampleDeepSkyTest : public gsc_testing::GscChartTest {
 protected:
  void SetUp() override {
    GscChartTest::SetUp();
    const std::string data = ZORVA_SAMPLE_DATA_DIR;
    ASSERT_TRUE(std::filesystem::exists(data + "/variable/variable.lmp"))
        << "the sample data set is missing: build the sample_data target";
    set_data_dir_list(data);
    ASSERT_EQ(data_edition, sample_data::SAMPLE_DATA_EDITION);
    for (int i = 0; i < PALETTE_SIZE; ++i) DISPLAY_PALETTE[i] = 0x010101u * uint32_t(i * 16 % 256);
    // Orion's sword and belt on 640 x 480 pixels, about 9 degrees across.
    set_up_field(angles::TWO_PI - 84.5 * kDeg, -4.0 * kDeg, 640, 480);
    chart_->projection.scale = 4000.0;
    chart_->star_mag_limit = 60;
    chart_->zoom_level = 9.0;
    chart_->zoom_step = 9;
    chart_->view_value = 1;
    chart_->jd = TYCHO_J2000_JD;
    chart_->device->star_size_count = 80;
    chart_->device->size_law = {20, 1500};
    chart_->line_width_unit = 1;
    for (int c = 0; c < CLASS_COUNT; ++c) {
      chart_->class_display.mode_words[c] = 2;
      chart_->class_display.mag_limits[c] = 140;
      chart_->class_display.first_colours[c] = 14;
    }
    chart_->class_display.mode_words[CLASS_MESSIER] = 1 | 4;
    chart_->class_display.mode_words[CLASS_NGC] = 2 | 4;
    init_projection(&chart_->projection);
  }
  void TearDown() override {
    load_var_type_table(1);
    get_setting(nullptr);
    get_text_ptr(-1);
    GscChartTest::TearDown();
  }
  // The chart redrawn on a raster of its size, saved as the picture of
  // that name for a person to look at.
  void draw_and_save(platform::RasterContext& dc, const char* picture) {
    OutputDevice* dev = chart_->device;
    if (!dev->font_bitmap) dev->font_bitmap = load_bitmap_font("bitfont");
    dev->dc = &dc;
    reset_pen_state();
    draw_text(dev, "", 0, 0, TEXT_MEASURE_FONT);
    ASSERT_EQ(redraw_chart(chart_), 0);
    dev->dc = nullptr;
    std::filesystem::create_directories(kPictureDir);
    const std::string path = (kPictureDir / picture).string();
    EXPECT_TRUE(dc.image()->save(QString::fromStdString(path), "PNG")) << path;
  }
  std::pair<int, int> pixel_of(double ra, double dec) const {
    const double radec[2] = {angles::TWO_PI - ra * kDeg, dec * kDeg};
    double xy[2];
    EXPECT_EQ(project_point(&chart_->projection, xy, radec), 0);
    return {int(std::trunc(xy[0])), int(std::trunc(chart_->height - xy[1]))};
  }
};

TEST_F(SampleDeepSkyTest, IdentifyFindsM42) {
  // Without the stars to magnitude 4.5: theta-1 Orionis C lies on M 42.
  chart_->star_mag_limit = 45;
  const auto [x, y] = pixel_of(kM42Ra, kM42Dec);
  const double point[2] = {double(x), double(y)};
  char text[400] = "";
  ASSERT_EQ(get_object_info_at_point(handle_, point, 0, text, 0, sizeof text), 0);
  EXPECT_EQ(chart_->found.type, FOUND_DEEPSKY_OBJECT) << text;
  EXPECT_STREQ(chart_->found.text, "M 42");
  EXPECT_EQ(chart_->found.ids[1], 1976);
  EXPECT_NEAR(chart_->found.dec, kM42Dec * kDeg, 2e-4);

  const auto [hx, hy] = pixel_of(kIc434Ra, kIc434Dec);
  const double horsehead[2] = {double(hx), double(hy)};
  ASSERT_EQ(get_object_info_at_point(handle_, horsehead, 0, text, 0, sizeof text), 0);
  EXPECT_EQ(chart_->found.type, FOUND_DEEPSKY_OBJECT) << text;
  EXPECT_STREQ(chart_->found.text, "IC 434");
}

// The information texts of M 42 and IC 434: their NGC 2000 records, the
// observer notes of Orion (written here) and the nebula-list lines that the
// sample's cross-catalogue index hands over to.
TEST_F(SampleDeepSkyTest, M42AndIc434HaveTheirRemarks) {
  work_.write("ngcic/fieldlog/flg.dat", "Tau taurus.txt\r\nOri orion.txt\r\n");
  work_.write("ngcic/fieldlog/orion.txt",
              "NGC 1976 The great nebula, bright even in a finder\r\nsecond line of M 42\r\n"
              "IC 434 Faint glow south of zeta, the dark bay seen with a filter\r\nB 33 the Horsehead\r\n"
              "NGC 2024 Flame\r\n");
  chart_->star_mag_limit = 45;
  chart_->default_epoch = 2000.0;
  chart_->default_epoch_kind = 'J';
  chart_->format_flags_1 = 2 << 6 | 2;
  struct Case {
    double ra, dec;
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {kM42Ra, kM42Dec, "M 42",
       // OpenNGC's 05h35m16.2s -05 23' 23" to the 6" of the section's position.
       {"  RA  5h35m16.2s   Dec S 5 23' 24\"", "^NGC 2000.0^", "RA (J2000)  05h35.3m", "Dec (J2000) -05 23'", "^Observer's notes^",
        "NGC 1976 The great nebula, bright even in a finder", "second line of M 42", "^Nebula list^", "M 42",
        "Type Nebula", "Size 90.0'"},
       {"IC 434 Faint"}},
      {kIc434Ra, kIc434Dec, "IC 434",
       {"^NGC 2000.0^", "RA (J2000)  05h41.0m", "^Observer's notes^",
        "IC 434 Faint glow south of zeta, the dark bay seen with a filter", "^Nebula list^", "IC 434"},
       {"B 33", "second line of M 42"}},
  };
  for (const Case& c : cases) {
    const auto [x, y] = pixel_of(c.ra, c.dec);
    const double point[2] = {double(x), double(y)};
    char text[400] = "";
    ASSERT_EQ(get_object_info_at_point(handle_, point, 0, text, 0, sizeof text), 0);
    ASSERT_STREQ(chart_->found.text, c.name);
    ASSERT_EQ(show_remarks(chart_), 1);
    const std::string remarks = testing_support::read_file("remarks.txt");
    std::vector<std::string> lines;
    std::istringstream in(remarks);
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find_last_not_of('\r') + 1));
    for (const std::string& l : c.lines)
      EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << c.name << ": " << l << "\n" << remarks;
    if (std::getenv("SHOW_REMARKS")) std::fprintf(stderr, "%s\n", remarks.c_str());
    for (const std::string& a : c.absent) EXPECT_EQ(remarks.find(a), std::string::npos) << c.name << ": " << a;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "^NGC 2000.0^"), 1);
  }
  // The constellation boundaries were read for the observer notes.
  for (int i = 0; i < OVERLAY_CACHE_SIZE; ++i) free_overlay(i);
}

// A galaxy of the sample has no catalogue section of its own (there is no
// galaxy catalogue in it): its NGC 2000 record says what it is. M 31's
// text held its position alone.
TEST_F(SampleDeepSkyTest, TheNgc2000RecordOfM31SaysWhatItIs) {
  REMARKS_FILE = std::fopen("remarks.txt", "wb");
  ASSERT_NE(REMARKS_FILE, nullptr);
  show_ngc2000_notes(chart_, 224);
  std::fclose(REMARKS_FILE);
  REMARKS_FILE = nullptr;
  const std::string text = testing_support::read_file("remarks.txt");
  EXPECT_TRUE(std::regex_search(text, std::regex("\nAndromeda Galaxy; galaxy, 1[0-9]{2}' x [0-9]{2}', mag [34]\\.[0-9]\r?\n")))
      << text;
}

// Orion with M 42 and the Horsehead region, saved for a person to look at.
TEST_F(SampleDeepSkyTest, OrionShowsItsNebulae) {
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  draw_and_save(dc, "sample_orion_deepsky.png");
  if (HasFatalFailure()) return;

  // M 42 (85' by 60') is drawn as a square of about 50 pixels: its edge is
  // lit 50 pixels left of its centre, the centre itself is not.
  EXPECT_NE(chart_->drawn_overlay_bits & 4, 0u) << "a diffuse nebula was drawn";
  const auto [x, y] = pixel_of(kM42Ra, kM42Dec);
  int edge = 0;
  for (int dx = -60; dx <= -35; ++dx) edge += dc.get_pixel(x + dx, y) != dc.get_pixel(0, 0);
  EXPECT_GT(edge, 0);
}

// On the plate carree the deep-sky objects stand where the map puts them,
// on the far side of the sky too (M 42, 120 degrees from the centre, is
// drawn and identified there), and none beyond the pole: the map's top
// row is the pole, 40 degrees above a centre at +50.
TEST_F(SampleDeepSkyTest, ThePlateCarreeShowsTheObjectsOnItsMap) {
  chart_->projection.type = PROJECTION_PLATE_CARREE;
  chart_->projection.scale = 100.0;
  chart_->projection.centre_ra = angles::TWO_PI - (kM42Ra + 120.0) * kDeg;
  chart_->projection.centre_dec = 50.0 * kDeg;
  chart_->star_mag_limit = -20;  // no stars
  init_projection(&chart_->projection);
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  draw_and_save(dc, "plate_carree_deepsky.png");
  if (HasFatalFailure()) return;
  const double pole[2] = {0.0, angles::HALF_PI};
  double xy[2];
  project_point(&chart_->projection, xy, pole);
  const double pole_y = chart_->height - xy[1];
  ASSERT_GT(pole_y, 100.0);
  const auto [lit, beyond] = gsc_testing::lit_pixels_above(dc, dc.get_pixel(0, 0), pole_y - 2.0);
  EXPECT_GT(lit, 500) << "the objects of the whole sky";
  EXPECT_EQ(beyond, 0) << "pixels above the pole, of " << lit;

  const auto [x, y] = pixel_of(kM42Ra, kM42Dec);
  ASSERT_GT(x, 0);
  ASSERT_LT(x, chart_->width);
  const double point[2] = {double(x), double(y)};
  char text[400] = "";
  ASSERT_EQ(get_object_info_at_point(handle_, point, 0, text, 0, sizeof text), 0);
  EXPECT_EQ(chart_->found.type, FOUND_DEEPSKY_OBJECT) << text;
  EXPECT_NEAR(chart_->found.dec, kM42Dec * kDeg, 0.01) << chart_->found.text;
}

// Enabled once the object search reads the sample's Messier list.
TEST_F(SampleDeepSkyTest, SearchingM42CentresTheChart) {
  chart_->projection.centre_ra = 0.0;
  chart_->projection.centre_dec = 0.0;
  ASSERT_EQ(find_object(chart_, 0x1004, "M 42", nullptr), 0);
  EXPECT_NEAR(chart_->projection.centre_ra, angles::TWO_PI - kM42Ra * kDeg, 1e-3);
  EXPECT_NEAR(chart_->projection.centre_dec, kM42Dec * kDeg, 1e-3);
  double out[2] = {0.0, 0.0};
  EXPECT_EQ(find_object(chart_, 0x1005, "7000", out), 0);
  EXPECT_NEAR(out[1], 44.53 * kDeg, 1e-3);
  EXPECT_EQ(find_object(chart_, 0x1006, "434", out), 0);
  EXPECT_NEAR(out[1], kIc434Dec * kDeg, 1e-3);
}

}  // namespace

namespace {

// The chart of the shipped start-up file (`make run`) shows deep-sky objects.
TEST_F(SampleDeepSkyTest, TheStartUpChartShowsDeepSkyObjects) {
  ASSERT_EQ(read_mar_file(chart_, ZORVA_SOURCE_DIR "/data/startup.mar"), 0);
  set_data_dir_list(ZORVA_SAMPLE_DATA_DIR);
  set_chart_pixel_size(handle_, 1024, 768);
  // Midnight after the epoch: Orion high in the south of a night sky.
  chart_->jd = TYCHO_J2000_JD + 0.5;
  chart_->projection.centre_ra = angles::TWO_PI - 84.0 * kDeg;
  chart_->projection.centre_dec = 0.0;
  chart_->zenith_mode = 0;
  build_palette(16, 0);
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  chart_->device->dc = &dc;
  reset_pen_state();
  ASSERT_EQ(redraw_chart(chart_), 0);
  chart_->device->dc = nullptr;
  EXPECT_NE(chart_->drawn_overlay_bits & (1 | 2 | 4 | 8 | 16), 0u) << chart_->drawn_overlay_bits;
  EXPECT_NE(chart_->class_display.first_colours[CLASS_MESSIER], 0) << "not drawn in black";
  std::filesystem::create_directories(kPictureDir);
  EXPECT_TRUE(dc.image()->save(QString::fromStdString((kPictureDir / "startup_deepsky.png").string()), "PNG"));
  // The legend's constellation look-up keeps the boundary overlay cached.
  for (int i = 0; i < OVERLAY_CACHE_SIZE; ++i) free_overlay(i);
}

TEST_F(SampleDeepSkyTest, TheStartUpSkyIsBlueAtDuskAndBlackAtNight) {
  ASSERT_EQ(read_mar_file(chart_, ZORVA_SOURCE_DIR "/data/startup.mar"), 0);
  set_data_dir_list(ZORVA_SAMPLE_DATA_DIR);
  set_chart_pixel_size(handle_, 640, 480);
  build_palette(16, 0);
  // Greenwich, 2000 January 1: the Sun set at 16:00 UT; 16:45 UT is dusk
  // (about 7 degrees down), 22:00 UT night.
  struct Moment {
    double jd;
    const char* name;
  };
  for (const Moment& m :
       {Moment{2451545.0 + 4.75 / 24.0, "startup_dusk"}, Moment{2451545.0 + 10.0 / 24.0, "startup_night"}}) {
    chart_->jd = m.jd;
    const double s = MOVING_BODIES.get_sun_altitude_sine(chart_, m.jd);
    platform::RasterContext dc(chart_->width, chart_->height, 0x808080);
    chart_->device->dc = &dc;
    reset_pen_state();
    ASSERT_EQ(redraw_chart(chart_), 0);
    chart_->device->dc = nullptr;
    const uint32_t sky = sky_background_colour(s);
    EXPECT_EQ(chart_->device->background_colour, sky) << m.name;
    // Most of the chart above the ground is a sky that is blue at dusk
    // (blue above red and green, not black) and black at night.
    long blue = 0, black = 0;
    for (int y = 0; y < dc.height(); ++y) {
      for (int x = 0; x < dc.width(); ++x) {
        const uint32_t c = dc.get_pixel(x, y);
        const int r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
        blue += b > r + 8 && b > g + 8 && b > 0x18;
        black += c == 0;
      }
    }
    if (m.jd < 2451545.5 - 0.2) {
      EXPECT_LT(s, 0.0);
      EXPECT_GT(s, -0.3);
      EXPECT_GT(blue, long(dc.width()) * dc.height() / 4) << "blue at dusk";
    } else {
      EXPECT_EQ(sky, 0u) << "black at night";
      EXPECT_GT(black, long(dc.width()) * dc.height() / 4) << m.name;
    }
    std::filesystem::create_directories(kPictureDir);
    EXPECT_TRUE(
        dc.image()->save(QString::fromStdString((kPictureDir / (std::string(m.name) + ".png")).string()), "PNG"));
  }
  for (int i = 0; i < OVERLAY_CACHE_SIZE; ++i) free_overlay(i);
}

// The start-up chart (the zenith of Greenwich) at noon and at night on
// 2026 December 24: a blue day sky, lighter towards the Sun and towards the
// horizon, without the faint stars and the deep-sky labels of the night.
class DaySkyTest : public SampleDeepSkyTest {
 protected:
  void SetUp() override {
    SampleDeepSkyTest::SetUp();
    ASSERT_EQ(read_mar_file(chart_, ZORVA_SOURCE_DIR "/data/startup.mar"), 0);
    set_data_dir_list(ZORVA_SAMPLE_DATA_DIR);
    set_chart_pixel_size(handle_, 800, 600);
    build_palette(16, 0);
    ASSERT_NE(chart_->device->colour_mode & 4, 0) << "the start-up sky follows the Sun";
    // The body records the redraw computes the Sun and the Moon into.
    allocate_body_table();
  }
  void TearDown() override {
    MEM_FREE(body_table);
    body_table = nullptr;
    load_vsop(0);
    for (int i = 0; i < OVERLAY_CACHE_SIZE; ++i) free_overlay(i);
    SampleDeepSkyTest::TearDown();
  }
  // Draws the chart centred on the zenith at jd on a raster, and records
  // the texts of the same drawing.
  void draw_at(double jd, platform::RasterContext& dc, std::vector<std::string>* texts = nullptr) {
    chart_->jd = jd;
    const double up[2] = {0.0, angles::HALF_PI};
    double zenith[2];
    ASSERT_EQ(convert_frame(chart_, zenith, up, -FRAME_HORIZON), 0);
    chart_->projection.centre_ra = zenith[0];
    chart_->projection.centre_dec = zenith[1];
    chart_->device->dc = &dc;
    reset_pen_state();
    ASSERT_EQ(redraw_chart(chart_), 0);
    chart_->device->dc = nullptr;
    if (texts) {
      platform::RecordingContext rec;
      chart_->device->dc = &rec;
      reset_pen_state();
      ASSERT_EQ(redraw_chart(chart_), 0);
      chart_->device->dc = nullptr;
      for (const std::string& call : rec.calls())
        if (call.rfind("text ", 0) == 0) texts->push_back(call);
    }
  }
  // The pixel of a J2000 place (degrees) on the chart as drawn.
  std::pair<int, int> drawn_pixel_of(double ra, double dec) {
    init_projection(&chart_->projection);
    return pixel_of(ra, dec);
  }
  // The median colour of the 9 x 9 pixels round (x, y), each channel apart:
  // the sky there without the grid and figure lines that cross it.
  static uint32_t sky_near(const platform::RasterContext& dc, int x, int y) {
    std::vector<int> channel[3];
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const uint32_t c = dc.get_pixel(x + dx, y + dy);
        for (int k = 0; k < 3; ++k) channel[k].push_back(int(c >> (8 * k) & 0xFF));
      }
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
      std::nth_element(channel[k].begin(), channel[k].begin() + 40, channel[k].end());
      out |= uint32_t(channel[k][40]) << (8 * k);
    }
    return out;
  }
  static void save_as(platform::RasterContext& dc, const std::string& name) {
    std::filesystem::create_directories(kPictureDir);
    EXPECT_TRUE(dc.image()->save(QString::fromStdString((kPictureDir / (name + ".png")).string()), "PNG"));
  }
  static int brightness(uint32_t c) { return int(c & 0xFF) + int(c >> 8 & 0xFF) + int(c >> 16 & 0xFF); }
  static bool contains(const std::vector<std::string>& texts, const std::string& word) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(word) != std::string::npos; });
  }
};

constexpr double kNoon = 2461399.0;               // 2026 December 24, 12:00 UT
constexpr double kNight = 2461399.0 + 10.0 / 24;  // 22:00 UT
// Pherkad (gamma UMi, V 3.0) and M 82, both above Greenwich all day and night.
constexpr double kPherkadRa = 230.18, kPherkadDec = 71.834;

TEST_F(DaySkyTest, TheNoonSkyIsBlueAndLighterTowardsTheSunAndTheHorizon) {
  platform::RasterContext dc(chart_->width, chart_->height, 0x808080);
  draw_at(kNoon, dc);
  save_as(dc, "day_sky_noon");
  const int cx = chart_->width / 2, cy = chart_->height / 2;
  double sun[2];
  ASSERT_EQ(MOVING_BODIES.get_planet_loc(chart_, BODY_SUN, kNoon, sun), 0);
  double sun_xy[2];
  init_projection(&chart_->projection);
  ASSERT_EQ(project_point(&chart_->projection, sun_xy, sun), 0);
  const double sx = sun_xy[0], sy = chart_->height - sun_xy[1];
  // Unit step from the Sun towards the zenith, and the horizon's radius.
  const double d = std::hypot(cx - sx, cy - sy);
  ASSERT_GT(d, 50.0);
  const double ux = (cx - sx) / d, uy = (cy - sy) / d;
  const uint32_t zenith = sky_near(dc, cx + int(20 * ux), cy + int(20 * uy));
  const int r = zenith & 0xFF, g = zenith >> 8 & 0xFF, b = zenith >> 16 & 0xFF;
  EXPECT_GT(b, 150) << std::hex << zenith;
  EXPECT_GT(b, g + 40) << std::hex << zenith;
  EXPECT_GT(g, r) << std::hex << zenith;
  // 20 pixels from the Sun's disc, and near the horizon opposite the Sun
  // (the horizon lies a zenith-distance of 90 degrees from the centre).
  const uint32_t by_sun = sky_near(dc, int(sx + 20 * ux), int(sy + 20 * uy));
  const double horizon = d * 90.0 / (90.0 - std::asin(MOVING_BODIES.get_sun_altitude_sine(chart_, kNoon)) / kDeg);
  const uint32_t low = sky_near(dc, cx + int(0.93 * horizon * ux), cy + int(0.93 * horizon * uy));
  EXPECT_GT(brightness(by_sun), brightness(zenith) + 150) << std::hex << by_sun << " " << zenith;
  EXPECT_GT(brightness(low), brightness(zenith) + 60) << std::hex << low << " " << zenith;
  EXPECT_NE(chart_->device->foreground_colour, 0u) << "the texts are white on the blue sky";
}

TEST_F(DaySkyTest, TheDayHidesTheFaintStarsAndTheDeepSkyLabels) {
  std::vector<std::string> night_texts, day_texts;
  platform::RasterContext night(chart_->width, chart_->height, 0x808080);
  draw_at(kNight, night, &night_texts);
  save_as(night, "day_sky_night");
  const auto [nx, ny] = drawn_pixel_of(kPherkadRa, kPherkadDec);
  platform::RasterContext day(chart_->width, chart_->height, 0x808080);
  draw_at(kNoon, day, &day_texts);
  const auto [dx, dy] = drawn_pixel_of(kPherkadRa, kPherkadDec);
  // By night the star stands out of the sky round it, by day it does not.
  auto contrast = [](const platform::RasterContext& dc, int x, int y) {
    const int sky = brightness(sky_near(dc, x, y));
    int most = 0;
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) most = std::max(most, brightness(dc.get_pixel(x + i, y + j)) - sky);
    return most;
  };
  EXPECT_GT(contrast(night, nx, ny), 200);
  EXPECT_LT(contrast(day, dx, dy), 60);
  EXPECT_TRUE(contains(night_texts, "M 82"));
  EXPECT_FALSE(contains(day_texts, "M 82"));
}

// In the afternoon the day sky hides Neptune and Pluto as it hides the
// stars (on the same chart with a black sky they stand out), and the Sun
// is drawn at least as large as Venus and Mercury.
TEST_F(DaySkyTest, TheDayHidesTheFaintPlanetsAndTheSunIsTheLargest) {
  const double afternoon = kNoon + 2.0 / 24;  // the Sun some 8 degrees high
  struct Sky {
    int colour_mode;
    bool faint_planets;
  } skies[] = {{chart_->device->colour_mode, false}, {chart_->device->colour_mode & ~4, true}};
  for (const Sky& sky : skies) {
    SCOPED_TRACE(sky.colour_mode);
    chart_->device->colour_mode = sky.colour_mode;
    platform::RasterContext dc(chart_->width, chart_->height, 0x808080);
    draw_at(afternoon, dc);
    save_as(dc, sky.faint_planets ? "afternoon_black_sky" : "afternoon_day_sky");
    init_projection(&chart_->projection);
    auto pixel_of_body = [&](int body) {
      double place[2], xy[2];
      EXPECT_EQ(MOVING_BODIES.get_planet_loc(chart_, body, afternoon, place), 0);
      EXPECT_EQ(project_point(&chart_->projection, xy, place), 0);
      return std::pair<int, int>(int(xy[0]), chart_->height - int(xy[1]));
    };
    // Neptune and Pluto, both well above the horizon: standing out of the
    // sky round them only when it is black.
    for (const int body : {8, 9}) {
      double place[2], horizon[2];
      ASSERT_EQ(MOVING_BODIES.get_planet_loc(chart_, body, afternoon, place), 0);
      ASSERT_EQ(convert_frame(chart_, horizon, place, FRAME_HORIZON), 0);
      ASSERT_GT(horizon[1], 0.2) << body;
      const auto [x, y] = pixel_of_body(body);
      const int around = brightness(sky_near(dc, x + 12, y + 12));
      int most = 0;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) most = std::max(most, brightness(dc.get_pixel(x + i, y + j)) - around);
      if (sky.faint_planets) EXPECT_GT(most, 200) << body;
      else EXPECT_LT(most, 60) << body;
    }
    // The pixels of each body's disc or mark: those round its place that
    // differ from the sky there.
    auto drawn = [&](int body) {
      const auto [x, y] = pixel_of_body(body);
      const int around = brightness(sky_near(dc, x + 30, y));
      int n = 0;
      for (int j = -20; j <= 20; ++j)
        for (int i = -20; i <= 20; ++i)
          n += i * i + j * j <= 400 && std::abs(brightness(dc.get_pixel(x + i, y + j)) - around) > 90;
      return n;
    };
    const int sun = drawn(BODY_SUN);
    EXPECT_GE(sun, drawn(1)) << "Mercury";
    EXPECT_GE(sun, drawn(2)) << "Venus";
  }
}

}  // namespace
