// Grid markings, the horizon's ground and landscape, and the grid's ticks
// and labels along the chart border, drawn on small rasters.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QImage>
#include <QString>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/grids/grid_border_labels.h"
#include "engine/grids/grid_markings.h"
#include "engine/grids/landscape.h"
#include "engine/services/ui_services.h"
#include "engine/files/data_files.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/palette.h"
#include "engine/marks/mark_files.h"
#include "engine/drawing/packed_positions.h"
#include "engine/sky/frames.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/sky/zoom.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "tests/engine/chart_fixture.h"

namespace {

constexpr double kDeg = angles::RADIANS_PER_DEGREE;
constexpr uint32_t kGridColour = 0xFFFFFF;  // palette entry 15
constexpr uint32_t kSky = 0x000000;
constexpr int kSize = 240;

void save_picture(QImage* image, const std::string& name) {
  std::filesystem::create_directories(ZORVA_PICTURE_DIR);
  image->save(QString::fromStdString(std::string(ZORVA_PICTURE_DIR) + "/" + name + ".png"), "PNG");
}

// A frame of a grid and the way back from its coordinates (true longitude
// and latitude, radians) to the chart's position (reversed RA, dec).
struct GridFrame {
  const char* name;
  int frame;
  int epoch_kind;
  double epoch;
};

class MarkingsTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    forget_horizon_files();
    handle_ = new_chart();
    chart_ = CHART_TABLE[handle_];
    ASSERT_NE(chart_, nullptr);
    set_chart_pixel_size(handle_, kSize, kSize);
    chart_->abort_callback = nullptr;
    chart_->jd = 2451545.0 + 0.3;
    chart_->home_body = 3;
    chart_->geocentric = 0;
    chart_->site_latitude = 48.0 * kDeg;
    chart_->site_longitude = 11.0 * kDeg;
    chart_->site_height = 0.0;
    chart_->default_epoch_kind = 'J';
    chart_->default_epoch = 2000.0;
    for (MarkingInfo& m : chart_->markings) m = MarkingInfo{};
    chart_->device->cell_height = 16;
    build_palette(256, 0);
    reset_pen_state();
  }
  void TearDown() override {
    reset_pen_state();
    chart_->device->dc = nullptr;
    forget_horizon_files();
    ChartTest::TearDown();
  }

  // A chart of the given projection centred on the chart position (ra, dec),
  // 130 pixels per unit of its plane.
  void set_view(int type, double ra, double dec, double scale = 130.0) {
    ProjectionInfo& p = chart_->projection;
    p.type = type;
    p.centre_ra = ra;
    p.centre_dec = dec;
    p.scale = scale;
    p.orientation = 1.0;
    p.rotation = 0.0;
    p.linear_scale = 0.0;
    p.frame_matrix = nullptr;
    init_projection(&p);
  }

  // Draws the markings as the chart driver does: over the view's J2000
  // bounds, on a fresh raster of the sky colour.
  void draw(platform::RasterContext& dc) {
    chart_->device->dc = &dc;
    const ProjectionInfo& proj = chart_->projection;
    PackedRaDec lo, hi;
    const double low[2] = {proj.ra_max, proj.dec_min};
    const double high[2] = {proj.ra_min, proj.dec_max};
    pack_ra_dec(&lo, low);
    pack_ra_dec(&hi, high);
    draw_markings(chart_, &lo, &hi);
    chart_->device->dc = nullptr;
  }

  // The screen pixel of a chart position; false behind the limb.
  bool pixel_of(const double pos[2], int* x, int* y) const {
    double xy[2];
    const bool ok = project_point(&chart_->projection, xy, pos) == 0;
    *x = static_cast<int>(std::trunc(xy[0]));
    *y = static_cast<int>(std::trunc(chart_->height - xy[1]));
    return ok;
  }

  // The chart position of a point of a grid frame, found without the grid's
  // own frame matrices.
  void to_chart(const GridFrame& f, double lon, double lat, double out[2]) const {
    switch (f.frame) {
      case MARKING_FRAME_EQUATORIAL: {
        out[0] = angles::TWO_PI - lon;
        out[1] = lat;
        const double year = f.epoch_kind == 'B' ? besselian_to_julian_year(f.epoch) : f.epoch;
        ephix::precess_ra_dec(out, year, 2000.0);
        return;
      }
      case MARKING_FRAME_ECLIPTIC: {
        const double in[2] = {lon, lat};
        convert_frame(chart_, out, in, -FRAME_ECLIPTIC);
        return;
      }
      case MARKING_FRAME_GALACTIC: {
        const double in[2] = {lon, lat};
        convert_frame(chart_, out, in, -FRAME_GALACTIC);
        return;
      }
      default: {
        // The horizon frame's reversed longitude is the azimuth.
        const double in[2] = {angles::TWO_PI - lon, lat};
        convert_frame(chart_, out, in, -FRAME_HORIZON);
        return;
      }
    }
  }

  MarkingInfo& record(int k) { return chart_->markings[k]; }

  int handle_ = -1;
  ChartInfo* chart_ = nullptr;
};

bool near_colour(QImage* image, int x, int y, int r, uint32_t colour) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= image->width() || py >= image->height()) continue;
      if ((image->pixel(px, py) & 0xFFFFFF) == colour) return true;
    }
  return false;
}

uint32_t pixel_rgb(QImage* image, int x, int y) {
  const QRgb p = image->pixel(x, y);
  // 0x00BBGGRR, as the engine names colours.
  return uint32_t(qRed(p)) | uint32_t(qGreen(p)) << 8 | uint32_t(qBlue(p)) << 16;
}

// ---------------------------------------------------------------- grid lines

struct GridCase {
  const char* name;
  GridFrame frame;
  int projection;
  double ra, dec;             // chart centre
  double lon_step, lat_step;  // degrees
};

class GridLineTest : public MarkingsTest, public ::testing::WithParamInterface<GridCase> {};

// Every intersection of the grid in view is drawn where the frame's own
// conversion and project_point put it, and the middle of every cell stays
// sky.  A longitude step of 35 degrees does not divide the circle evenly, so
// a grid turned the wrong way round or mirrored is caught too.
TEST_P(GridLineTest, LinesPassThroughTheProjectedIntersections) {
  const GridCase& c = GetParam();
  set_view(c.projection, c.ra, c.dec);
  MarkingInfo& m = record(1);
  m.frame = c.frame.frame;
  m.epoch_kind = c.frame.epoch_kind;
  m.epoch = c.frame.epoch;
  m.style = MARKING_STYLE_LINES;
  m.colour = 15;
  m.long_step = c.lon_step * 1e5;
  m.lat_step = c.lat_step * 1e5;
  platform::RasterContext dc(kSize, kSize, kSky);
  draw(dc);
  save_picture(dc.image(), std::string("grid_") + c.name);
  EXPECT_EQ(chart_->projection.frame_matrix, nullptr) << "the frame matrix is removed afterwards";

  int crossings = 0, cells = 0;
  for (double lon = 0.0; lon < 360.0 - 1e-9; lon += c.lon_step) {
    for (double lat = -std::floor(90.0 / c.lat_step) * c.lat_step; lat < 90.0 - 1e-9; lat += c.lat_step) {
      if (lat <= -90.0 + 1e-9) continue;
      double pos[2];
      int x, y;
      to_chart(c.frame, lon * kDeg, lat * kDeg, pos);
      if (pixel_of(pos, &x, &y) && x > 3 && y > 3 && x < kSize - 3 && y < kSize - 3) {
        ++crossings;
        EXPECT_TRUE(near_colour(dc.image(), x, y, 2, kGridColour)) << "crossing " << lon << ", " << lat;
      }
      to_chart(c.frame, (lon + c.lon_step / 2) * kDeg, (lat + c.lat_step / 2) * kDeg, pos);
      // Cells near the limb of the orthographic projection are too thin.
      const double centre[2] = {chart_->projection.centre_ra, chart_->projection.centre_dec};
      double from_centre = 0.0;
      angles::get_separation(centre, pos, &from_centre, nullptr);
      if (lat + c.lat_step < 90.0 && from_centre < 60.0 * kDeg && pixel_of(pos, &x, &y) && x > 3 && y > 3 &&
          x < kSize - 3 && y < kSize - 3) {
        ++cells;
        EXPECT_FALSE(near_colour(dc.image(), x, y, 1, kGridColour)) << "cell " << lon << ", " << lat;
      }
    }
  }
  EXPECT_GE(crossings, 4);
  EXPECT_GE(cells, 4);
}

const GridFrame kJ2000{"J2000", MARKING_FRAME_EQUATORIAL, 'J', 2000.0};
const GridFrame kB1950{"B1950", MARKING_FRAME_EQUATORIAL, 'B', 1950.0};
const GridFrame kEcliptic{"ecliptic", MARKING_FRAME_ECLIPTIC, 'J', 2000.0};
const GridFrame kGalactic{"galactic", MARKING_FRAME_GALACTIC, 'J', 2000.0};
const GridFrame kHorizon{"horizon", MARKING_FRAME_HORIZON, 'J', 2000.0};

INSTANTIATE_TEST_SUITE_P(
    FramesAndProjections, GridLineTest,
    ::testing::Values(GridCase{"j2000_stereographic", kJ2000, PROJECTION_STEREOGRAPHIC, 2.0, 0.3, 35, 20},
                      GridCase{"j2000_across_0h", kJ2000, PROJECTION_STEREOGRAPHIC, 0.05, 0.2, 30, 20},
                      GridCase{"j2000_north_pole", kJ2000, PROJECTION_STEREOGRAPHIC, 1.0, 1.5, 30, 20},
                      GridCase{"b1950_orthographic", kB1950, PROJECTION_ORTHOGRAPHIC, 2.5, -0.4, 35, 20},
                      GridCase{"b1950_gnomonic", kB1950, PROJECTION_GNOMONIC, 4.0, 0.1, 35, 20},
                      GridCase{"ecliptic_stereographic", kEcliptic, PROJECTION_STEREOGRAPHIC, 3.3, 0.1, 35, 20},
                      GridCase{"ecliptic_orthographic_pole", kEcliptic, PROJECTION_ORTHOGRAPHIC, 1.571, 1.16, 30, 20},
                      GridCase{"galactic_gnomonic", kGalactic, PROJECTION_GNOMONIC, 3.5, -0.2, 35, 20},
                      GridCase{"galactic_equidistant", kGalactic, PROJECTION_AZIMUTHAL_EQUIDISTANT, 4.5, -0.5, 35, 20},
                      GridCase{"horizon_stereographic", kHorizon, PROJECTION_STEREOGRAPHIC, 3.0, 0.5, 35, 20}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST_F(MarkingsTest, AFullGridHasNoParallelAtThePoles) {
  // The north pole in view: the parallels stop at 80 degrees, the meridians
  // meet at the pole.
  set_view(PROJECTION_STEREOGRAPHIC, 1.0, 1.4);
  MarkingInfo& m = record(0);
  m = {3000000.0, 1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_EQUATORIAL, MARKING_STYLE_LINES, 0, 15};
  platform::RasterContext dc(kSize, kSize, kSky);
  draw(dc);
  const double pole[2] = {0.0, angles::HALF_PI};
  int x, y;
  ASSERT_TRUE(pixel_of(pole, &x, &y));
  EXPECT_TRUE(near_colour(dc.image(), x, y, 1, kGridColour));
  // Half-way between the pole and the 80-degree parallel, between meridians.
  const double inside[2] = {angles::TWO_PI - 15.0 * kDeg, 86.0 * kDeg};
  ASSERT_TRUE(pixel_of(inside, &x, &y));
  EXPECT_FALSE(near_colour(dc.image(), x, y, 0, kGridColour));
}

// A field a few tenths of a degree across about the pole (the zenith of an
// alt-az grid at the deepest level): lines of longitude 0.1 degree apart do
// not all run in to the pole, as a starburst; a few do, spaced wide.
TEST_F(MarkingsTest, LinesOfLongitudeThinOutTowardsThePole) {
  set_view(PROJECTION_STEREOGRAPHIC, 1.0, angles::HALF_PI - 1e-7, 80.0 / (0.1 * kDeg));
  MarkingInfo& m = record(0);
  m = {10000.0, 10000.0, 2000.0, 130.0, 'J', MARKING_FRAME_EQUATORIAL, MARKING_STYLE_LINES, 0, 15};
  platform::RasterContext dc(kSize, kSize, kSky);
  draw(dc);
  save_picture(dc.image(), "grid_at_the_pole");
  const double pole[2] = {0.0, angles::HALF_PI};
  int x, y;
  ASSERT_TRUE(pixel_of(pole, &x, &y));
  EXPECT_TRUE(near_colour(dc.image(), x, y, 8, kGridColour)) << "some run in to the pole";
  // On a ring 40 pixels (0.05 degree) from the pole, between two parallels.
  int on_ring = 0, lit = 0;
  for (int k = 0; k < 720; ++k) {
    const double a = k * angles::PI / 360.0;
    const int px = x + int(std::lround(40.0 * std::cos(a))), py = y + int(std::lround(40.0 * std::sin(a)));
    ++on_ring;
    lit += near_colour(dc.image(), px, py, 0, kGridColour);
  }
  EXPECT_GT(lit, 8) << "lines of longitude cross the ring";
  EXPECT_LT(lit, on_ring / 4) << "not a starburst";
}

TEST_F(MarkingsTest, AMainCircleOutsideTheViewDrawsNothingAndACrossesGridDrawsTicks) {
  // An ecliptic main circle seen from far off the ecliptic.
  set_view(PROJECTION_GNOMONIC, 4.7, 1.1, 400.0);
  MarkingInfo& m = record(2);
  m = {1000000.0, 1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_ECLIPTIC, MARKING_STYLE_MAIN_CIRCLE, 0, 15};
  platform::RasterContext empty(kSize, kSize, kSky);
  draw(empty);
  long lit = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) lit += (empty.image()->pixel(x, y) & 0xFFFFFF) != kSky;
  EXPECT_EQ(lit, 0);

  // Crosses of a J2000 grid: lit at the intersections, dark between them.
  set_view(PROJECTION_STEREOGRAPHIC, 2.0, 0.2);
  m = {1000000.0, 1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_EQUATORIAL, MARKING_STYLE_CROSSES, 0, 15};
  chart_->tick_size = 200000;  // 2 degrees
  platform::RasterContext crosses(kSize, kSize, kSky);
  // auto_grid_spacing sets the tick size from the character height.
  chart_->device->cell_height = static_cast<int>(200000 / 8594366.92696235 * 130.0);
  draw(crosses);
  save_picture(crosses.image(), "grid_crosses");
  // The chart centre is at right ascension 245.4 degrees.
  const double at[2] = {angles::TWO_PI - 240.0 * kDeg, 10.0 * kDeg};
  const double between[2] = {angles::TWO_PI - 245.0 * kDeg, 10.0 * kDeg};
  int x, y;
  ASSERT_TRUE(pixel_of(at, &x, &y));
  EXPECT_TRUE(near_colour(crosses.image(), x, y, 1, kGridColour));
  ASSERT_TRUE(pixel_of(between, &x, &y));
  EXPECT_FALSE(near_colour(crosses.image(), x, y, 1, kGridColour));
}

TEST_F(MarkingsTest, AHorizonGridOfAGeocentricChartDrawsNothingNotEvenItsGround) {
  set_view(PROJECTION_STEREOGRAPHIC, 2.0, -0.5, 60.0);
  chart_->geocentric = 1;
  chart_->horizon_flags = HORIZON_GROUND;
  chart_->ground_colour = 0x00FF00;
  record(HORIZON_MARKING) = {1000000.0,           1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_HORIZON,
                             MARKING_STYLE_LINES, 0,         15};
  platform::RasterContext dc(kSize, kSize, kSky);
  draw(dc);
  long lit = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) lit += (dc.image()->pixel(x, y) & 0xFFFFFF) != kSky;
  EXPECT_EQ(lit, 0);
}

TEST_F(MarkingsTest, AnIdentifyPassFindsTheGridLineNearTheClick) {
  set_view(PROJECTION_STEREOGRAPHIC, 2.0, 0.2);
  record(5) = {3000000.0, 1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_EQUATORIAL, MARKING_STYLE_LINES, 0, 15};
  // The meridian of right ascension 240 degrees, near the centre (245.4).
  const double on_line[2] = {angles::TWO_PI - 240.0 * kDeg, 15.0 * kDeg};
  int x, y;
  ASSERT_TRUE(pixel_of(on_line, &x, &y));
  chart_->identify_pass = 1;
  chart_->best_distance = 10000.0;
  chart_->lower_bound = -1.0;
  chart_->found.click_x = static_cast<int16_t>(x + 3);
  chart_->found.click_y = static_cast<int16_t>(chart_->height - y);
  chart_->found.type = 0;
  platform::RasterContext dc(kSize, kSize, kSky);
  draw(dc);
  chart_->identify_pass = 0;
  EXPECT_EQ(chart_->found.type, FOUND_MARKING);
  EXPECT_EQ(chart_->found.number, 4) << "record 5 is the user interface's marking 4";
  EXPECT_NEAR(chart_->best_distance, std::sqrt(1.0 + 1.1 * 9.0) + LINE_HIT_RANK, 0.5) << "after every point object";
}

// ---------------------------------------------------------------- spacing

TEST_F(MarkingsTest, TheSpacingFollowsTheZoom) {
  struct ZoomCase {
    double scale;       // pixels per radian at the centre
    double centre_dec;  // degrees
    double lat_step;    // expected, degrees
    double long_step;   // expected, seconds of time
  };
  // 130 preferred pixels: the latitude step nearest to 130 / scale
  // radians, the longitude step to that over cos(latitude).
  const ZoomCase cases[] = {
      {130.0 / (20.0 * kDeg), 0.0, 15.0, 3600.0},         // 20 deg: 15 deg is nearer than 30; 80 min: 1 h
      {130.0 / (1.0 * kDeg), 0.0, 1.0, 300.0},            // 4 min of time: 5 min
      {130.0 / (1.0 * kDeg), 60.0, 1.0, 600.0},           // 8 min of time: 10 min
      {130.0 / (25.0 / 60.0 * kDeg), 0.0, 0.5, 120.0},    // 25': 30'
      {130.0 / (1.0 / 60.0 * kDeg), 0.0, 1.0 / 60, 5.0},  // 1' and 4 s: the smallest entries
      {130.0 / (1.0 * kDeg), 89.99999, 1.0, 7200.0},      // at the pole the longitude step is capped
  };
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.scale);
    chart_->projection.scale = c.scale;
    chart_->projection.centre_ra = 1.0;
    chart_->projection.centre_dec = c.centre_dec * kDeg;
    MarkingInfo& m = record(0);
    m.pixel_step = 130.0;
    m.frame = MARKING_FRAME_EQUATORIAL;
    int i = -1, j = -1;
    auto_grid_spacing(chart_, 0, &i, &j);
    set_marking_spacing(&m, m.frame, i, j);
    EXPECT_NEAR(m.lat_step, c.lat_step * 1e5, 1.0);
    EXPECT_NEAR(m.long_step, c.long_step * 15.0 / 3600.0 * 1e5, 1.0);
    EXPECT_EQ(chart_->tick_size, static_cast<int>(16 * 8594366.92696235 / c.scale));
  }
  // The table entries back from the steps.
  MarkingInfo m{};
  set_marking_spacing(&m, 0, 3, 7);
  int i, j;
  nearest_grid_spacing(&m, 0, &i, &j);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 7);
  // An index outside the table leaves its step.
  set_marking_spacing(&m, 0, -1, 11);
  nearest_grid_spacing(&m, 0, &i, &j);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 7);
}

TEST_F(MarkingsTest, TheHandleEntriesOfTheMarkingsDialogs) {
  ASSERT_EQ(set_marking_spacing(handle_, 5, 4, 9), 0);
  int32_t out[8] = {};
  record(5).style = MARKING_STYLE_LINES;
  record(5).colour = 12;
  get_marking(handle_, 4, out);  // the dialogs' marking 4 is record 5
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[6], 4);
  EXPECT_EQ(out[7], 9);
  EXPECT_EQ(set_marking_spacing(-1, 5, 4, 9), -1);
  EXPECT_EQ(set_marking_spacing(handle_, 8, 4, 9), -1);

  chart_->projection.scale = 130.0 / (1.0 * kDeg);
  chart_->projection.centre_dec = 0.0;
  record(5).pixel_step = 130.0;
  int32_t pair[2] = {-1, -1};
  EXPECT_EQ(auto_grid_spacing(handle_, 5, pair), 0);
  EXPECT_EQ(pair[1], 5) << "one degree";
  marking_pixel_spacing(handle_, 5);
  EXPECT_NEAR(record(5).pixel_step, 130.0 * 15.0, 1e-6) << "a 15-degree step at this scale";

  int32_t* colour = nullptr;
  EXPECT_EQ(get_marking_state(handle_, 4, &colour), 1);
  EXPECT_EQ(colour, &record(5).colour);
  EXPECT_EQ(get_marking_state(handle_, 0, &colour), 0);
  chart_->display_flags |= MARKING_BORDER;
  EXPECT_EQ(get_marking_state(handle_, 10, &colour), 1);
  EXPECT_EQ(colour, &chart_->element_colours[ELEMENT_BORDER]);
  EXPECT_EQ(get_marking_state(handle_, 12, &colour), -1);
  EXPECT_EQ(get_marking_state(-1, 0, &colour), -1);
}

TEST_F(MarkingsTest, AMarkFileStepBelowOneUnitIsRefused) {
  record(3) = {3000000.0, 1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_EQUATORIAL, MARKING_STYLE_LINES, 0, 15};
  ASSERT_EQ(write_mar_file(chart_, "grids", nullptr), 0);
  std::string text = work_.read("grids.mar");
  const std::string good = "25 marking  3  0 2 0 J2000.000000 3000000.000000 1000000.000000 15 130.00";
  const size_t at = text.find(good);
  ASSERT_NE(at, std::string::npos) << text;
  for (const char* bad : {"0.400000 1000000.000000", "3000000.000000 -5.000000", "nan 1000000.000000"}) {
    SCOPED_TRACE(bad);
    std::string damaged = text;
    damaged.replace(at, good.size(), std::string("25 marking  3  0 1 2 J2000.000000 ") + bad + " 4 130.00");
    work_.write("damaged.mar", damaged);
    ASSERT_EQ(read_mar_file(chart_, "damaged"), MARK_FILE_DAMAGED);
    EXPECT_EQ(mark_file_damage().kind, MarkFileDamage::BAD_LINE);
    EXPECT_EQ(mark_file_damage().number, 25);
    EXPECT_EQ(record(3).style, MARKING_STYLE_LINES) << "nothing of the file is taken";
    EXPECT_EQ(record(3).long_step, 3000000.0);
  }
}

// ---------------------------------------------------------------- horizon altitude

TEST_F(MarkingsTest, TheApparentHorizonHasRefractionAndDip) {
  const double earth = INFO_TEXT_SERVICES.body_radius_m(3);
  const double mars = INFO_TEXT_SERVICES.body_radius_m(4);
  ASSERT_GT(earth, 6e6);
  ASSERT_GT(mars, 3e6);
  struct Case {
    int body;
    double height;
    double expected;
  };
  // The dip is the angle whose cosine is R / (R + h).
  const double refraction = -0.009890780871051866;  // 34' of refraction
  const Case cases[] = {
      {3, 0.0, refraction},
      {3, -20.0, refraction},
      {3, 1000.0, refraction - std::acos(earth / (earth + 1000.0))},
      {3, 8848.0, refraction - std::acos(earth / (earth + 8848.0))},
      {3, 2.0 * earth, -std::acos(1.0 / 3.0)},  // far above: no refraction
      {4, 0.0, 0.0},
      {4, 1000.0, -std::acos(mars / (mars + 1000.0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    chart_->home_body = c.body;
    chart_->site_height = c.height;
    EXPECT_NEAR(horizon_altitude(chart_), c.expected, 1e-9);
  }
  chart_->home_body = 3;
  chart_->site_height = 0.0;
  EXPECT_EQ(horizon_altitude(chart_), -0.009890780871051866);
}

// ---------------------------------------------------------------- file helpers

TEST(CopyTextLine, CutsALineAndPassesOverWhatEndsIt) {
  struct Case {
    const char* src;
    int max;
    const char* line;
    int consumed;
  };
  const std::string long_line = std::string(150, 'x') + "\r\nnext";
  const Case cases[] = {
      {"abc\r\n\r\nmore", 100, "abc", 7},
      {"abc", 100, "abc", 3},
      {"", 100, "", 0},
      {"\tabc\ndef", 100, "", 5},  // a TAB ends the line; its rest is no command
      {"ab\tcd\nef", 100, "ab", 6},
      {long_line.c_str(), 100, nullptr, 152},  // cut to 99 characters; the rest passed over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    char dest[100];
    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(copy_text_line(dest, c.max, c.src), c.consumed);
    if (c.line) {
      EXPECT_STREQ(dest, c.line);
    } else {
      EXPECT_EQ(std::string(dest), std::string(99, 'x'));
    }
  }
}

// ---------------------------------------------------------------- ground and landscape

class HorizonTest : public MarkingsTest {
 protected:
  // Looking south at the horizon: a horizon grid record with the ground.
  void SetUp() override {
    MarkingsTest::SetUp();
    const double south[2] = {180.0 * kDeg, 0.0};
    double centre[2];
    convert_frame(chart_, centre, south, -FRAME_HORIZON);
    set_view(PROJECTION_STEREOGRAPHIC, centre[0], centre[1], 200.0);
    record(HORIZON_MARKING) = {1000000.0,          1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_HORIZON,
                               MARKING_STYLE_NONE, 0,         15};
    chart_->ground_colour = kGround;
  }
  // The pixel of a horizon position (azimuth, altitude in degrees).
  bool at(double az, double alt, int* x, int* y) const {
    const double h[2] = {az * kDeg, alt * kDeg};
    double pos[2];
    convert_frame(chart_, pos, h, -FRAME_HORIZON);
    return pixel_of(pos, x, y);
  }
  // Calls look(altitude in degrees, colour) for each pixel of the raster
  // that lies on the sky's sphere.
  template <typename Look>
  void for_each_altitude(platform::RasterContext& dc, Look look) const {
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const double xy[2] = {x + 0.5, kSize - (y + 0.5)};
        double radec[2], altaz[2];
        if (unproject_point(&chart_->projection, radec, xy) != 0) continue;
        convert_frame(chart_, altaz, radec, FRAME_HORIZON);
        look(altaz[1] / kDeg, pixel_rgb(dc.image(), x, y));
      }
    }
  }
  uint32_t colour_at(platform::RasterContext& dc, double az, double alt) const {
    int x, y;
    EXPECT_TRUE(at(az, alt, &x, &y));
    EXPECT_TRUE(x >= 0 && y >= 0 && x < kSize && y < kSize) << az << ", " << alt;
    return pixel_rgb(dc.image(), x, y);
  }
  static constexpr uint32_t kGround = 0x205030;
};

TEST_F(HorizonTest, TheGroundFillsTheSkyBelowTheApparentHorizon) {
  chart_->horizon_flags = HORIZON_GROUND;
  platform::RasterContext dc(kSize, kSize, kSky);
  draw(dc);
  save_picture(dc.image(), "horizon_ground");
  for (double az : {165.0, 180.0, 195.0}) {
    SCOPED_TRACE(az);
    EXPECT_EQ(colour_at(dc, az, 2.0), kSky);
    EXPECT_EQ(colour_at(dc, az, 0.2), kSky) << "refraction lifts the sky above the horizon";
    EXPECT_EQ(colour_at(dc, az, -1.2), kGround);
    EXPECT_EQ(colour_at(dc, az, -15.0), kGround);
  }
  // A view wholly above the horizon fills nothing.
  const double high[2] = {180.0 * kDeg, 60.0 * kDeg};
  double centre[2];
  convert_frame(chart_, centre, high, -FRAME_HORIZON);
  set_view(PROJECTION_STEREOGRAPHIC, centre[0], centre[1], 600.0);
  platform::RasterContext sky(kSize, kSize, kSky);
  draw(sky);
  long lit = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) lit += (sky.image()->pixel(x, y) & 0xFFFFFF) != kSky;
  EXPECT_EQ(lit, 0);
}

// The whole sky about a point high in the south, as the chart of the zenith
// becomes when its time moves on: the horizon is a circle off the centre,
// the ground everything outside it.  The cells that reach the nadir, which
// such a chart cannot show, fill outside the circle only: no ground stands
// in the sky, and no sky is left below the horizon.
TEST_F(HorizonTest, TheWholeSkyHasItsGroundOutsideTheHorizonCircleOnly) {
  chart_->horizon_flags = HORIZON_GROUND;
  for (const double altitude : {90.0, 70.0, 45.0, 30.0, 10.0}) {
    SCOPED_TRACE(altitude);
    const double high[2] = {180.0 * kDeg, altitude * kDeg};
    double centre[2];
    convert_frame(chart_, centre, high, -FRAME_HORIZON);
    // The whole-sky level: 90 degrees from the centre lie 100 pixels away.
    set_view(PROJECTION_STEREOGRAPHIC, centre[0], centre[1], 50.0);
    platform::RasterContext dc(kSize, kSize, kSky);
    draw(dc);
    save_picture(dc.image(), "horizon_whole_sky_" + std::to_string(int(altitude)));
    const double h = horizon_altitude(chart_) / kDeg;
    long ground_in_sky = 0, sky_in_ground = 0;
    for_each_altitude(dc, [&](double alt, uint32_t c) {
      if (alt > h + 1.0) ground_in_sky += c == kGround;
      if (alt < h - 1.0) sky_in_ground += c != kGround;
    });
    EXPECT_EQ(ground_in_sky, 0) << "ground above the horizon";
    EXPECT_EQ(sky_in_ground, 0) << "sky below the horizon";
  }
}

// The default site's landscape on the whole-sky chart of the zenith: the
// horizon circle has the ground below it and sky above it all round, with
// no pieces of landscape standing on its rim (hills of some twenty degrees
// by two or three, with trees, drew as thin grey wedges and orange dots
// there: 94 pixels on this chart).
TEST_F(HorizonTest, TheDefaultSitesHorizonLeavesTheRimOfTheWholeSkyClear) {
  const std::string shipped = std::string(ZORVA_SOURCE_DIR) + "/data/text/";
  work_.write("horizon.dat", testing_support::read_file(shipped + "horizon.dat"));
  work_.write("objects.dat", testing_support::read_file(shipped + "objects.dat"));
  chart_->horizon_flags = HORIZON_GROUND | HORIZON_LANDSCAPE;
  const double zenith[2] = {0.0, 90.0 * kDeg};
  double centre[2];
  convert_frame(chart_, centre, zenith, -FRAME_HORIZON);
  // The whole-sky level: the horizon 100 pixels from the centre.
  set_view(PROJECTION_STEREOGRAPHIC, centre[0], centre[1], 50.0);
  platform::RasterContext dc(kSize, kSize, kSky);
  draw(dc);
  save_picture(dc.image(), "horizon_default_site");
  const double h = horizon_altitude(chart_) / kDeg;
  long rim = 0, on_rim = 0, ground = 0;
  for_each_altitude(dc, [&](double alt, uint32_t c) {
    if (alt > h + 1.0 && alt < 10.0) {
      ++rim;
      on_rim += c != kSky;
    }
    if (alt < h - 0.5) ground += c == kGround;
  });
  ASSERT_GT(rim, 3000) << "the ten degrees above the horizon";
  EXPECT_EQ(on_rim, 0) << "pixels of landscape above the horizon, of " << rim;
  EXPECT_GT(ground, 10000) << "the ground below it";
}

// On paper the ground is a light tint of its colour: a page is not half
// covered in ink.
TEST_F(HorizonTest, OnPaperTheGroundIsALightTint) {
  chart_->horizon_flags = HORIZON_GROUND;
  chart_->device->output_kind = OUTPUT_PRINTER;
  for (const int colours : {2, 16}) {
    SCOPED_TRACE(colours);
    chart_->device->colour_count = colours;
    platform::RasterContext dc(kSize, kSize, 0xFFFFFF);
    draw(dc);
    const uint32_t ground = colour_at(dc, 180.0, -15.0);
    EXPECT_NE(ground, 0xFFFFFFu) << "the ground is still told from the sky";
    for (int shift : {0, 8, 16}) EXPECT_GE(int(ground >> shift & 0xFF), 0xC0) << std::hex << ground;
    EXPECT_EQ(colour_at(dc, 180.0, 2.0), 0xFFFFFFu);
  }
  chart_->device->output_kind = OUTPUT_SCREEN;
  chart_->device->colour_count = 16;
}

// What later layers drew below the horizon (stars, labels, bodies) is
// hidden when the ground is filled again over them; what is above stays.
// Before the ground covers the chart, every label still to be drawn whose
// point, whose middle or two of whose corners lie below the horizon is
// withdrawn, the others stay: on views of each azimuthal law across the
// horizon, turned and mirrored ones too, with labels all over the chart.
TEST_F(HorizonTest, LabelsStandingBelowTheHorizonAreWithdrawn) {
  chart_->horizon_flags = HORIZON_GROUND;
  struct View {
    int type;
    double azimuth, altitude, scale, rotation;
    bool mirrored;
  };
  const View views[] = {
      {PROJECTION_STEREOGRAPHIC, 0.0, 90.0, 50.0, 0.0, false},     // the whole sky about the zenith
      {PROJECTION_STEREOGRAPHIC, 180.0, 30.0, 50.0, 0.0, false},   // about a point high in the south
      {PROJECTION_STEREOGRAPHIC, 200.0, 5.0, 200.0, 0.4, true},    // turned and mirrored, on the horizon
      {PROJECTION_GNOMONIC, 90.0, 10.0, 150.0, 0.0, false},
      {PROJECTION_ORTHOGRAPHIC, 270.0, 40.0, 90.0, -1.0, false},  // the rim of its disc on the chart
      {PROJECTION_AZIMUTHAL_EQUIDISTANT, 20.0, 60.0, 40.0, 0.0, true},
  };
  platform::RecordingContext rec;
  OutputDevice* dev = chart_->device;
  dev->dc = &rec;
  dev->char_avg_width = 4;
  dev->real_font = 1;
  dev->transparent_text = 1;
  const double h = horizon_altitude(chart_);
  auto hidden = [&](int x, int y) {
    const double xy[2] = {double(x), double(chart_->height - y)};
    double radec[2], altaz[2];
    if (unproject_point(&chart_->projection, radec, xy) != 0) return false;
    convert_frame(chart_, altaz, radec, FRAME_HORIZON);
    return altaz[1] < h;
  };
  for (const View& view : views) {
    SCOPED_TRACE(testing::Message() << "type " << view.type << " az " << view.azimuth << " alt " << view.altitude);
    const double look[2] = {view.azimuth * kDeg, view.altitude * kDeg};
    double centre[2];
    convert_frame(chart_, centre, look, -FRAME_HORIZON);
    set_view(view.type, centre[0], centre[1], view.scale);
    chart_->projection.rotation = view.rotation;
    chart_->projection.orientation = view.mirrored ? -1.0 : 1.0;
    init_projection(&chart_->projection);

    // A label of its own text every few pixels; the box each one took.
    place_label(dev, nullptr, 0, 0, 0, 0, 0);
    std::vector<std::pair<std::string, std::array<int, 6>>> placed;
    for (int y = 0; y < kSize; y += 7) {
      for (int x = 0; x < kSize; x += 9) {
        const std::string text = std::to_string(placed.size());
        if (place_label(dev, text.c_str(), x, y, 0xFFFFFF, 2, 2) != 1) continue;
        const auto& b = dev->label_box;
        placed.push_back({text, {x, y, b[0], b[1], b[2], b[3]}});
      }
    }
    ASSERT_GT(placed.size(), 100u);
    EXPECT_EQ(withdraw_labels_below_horizon(chart_), 1);
    rec.clear();
    place_label(dev, nullptr, 0, 0, -1, 0, 0);
    std::set<std::string> drawn;
    for (const std::string& call : rec.calls()) {
      if (call.rfind("text ", 0) != 0) continue;
      drawn.insert(call.substr(call.rfind(' ') + 1));
    }
    int withdrawn = 0;
    for (const auto& [text, p] : placed) {
      const int left = p[2], top = p[3], right = p[4], bottom = p[5];
      const int corners = int(hidden(left, top)) + int(hidden(right, top)) + int(hidden(left, bottom)) +
                          int(hidden(right, bottom));
      const bool below = hidden(p[0], p[1]) || hidden((left + right) / 2, (top + bottom) / 2) || corners >= 2;
      EXPECT_EQ(drawn.count(text), below ? 0u : 1u) << "label " << text << " of the point " << p[0] << ", " << p[1];
      withdrawn += below;
    }
    EXPECT_GT(withdrawn, 0);
    EXPECT_LT(withdrawn, int(placed.size()));
  }
  place_label(dev, nullptr, 0, 0, 0, 0, 0);
  draw_text(dev, nullptr, 0, 0, TEXT_RELEASE);
  dev->dc = nullptr;
}

TEST_F(HorizonTest, TheGroundCoversWhatWasDrawnBelowTheHorizon) {
  chart_->horizon_flags = HORIZON_GROUND;
  platform::RasterContext dc(kSize, kSize, kSky);
  draw(dc);
  constexpr uint32_t kStar = 0xFFFFFF;
  int below_x, below_y, above_x, above_y;
  ASSERT_TRUE(at(180.0, -5.0, &below_x, &below_y));
  ASSERT_TRUE(at(180.0, 5.0, &above_x, &above_y));
  for (const auto& [x, y] : {std::pair{below_x, below_y}, std::pair{above_x, above_y}})
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) dc.image()->setPixel(x + dx, y + dy, kStar);
  chart_->device->dc = &dc;
  EXPECT_EQ(cover_below_horizon(chart_), 1);
  chart_->device->dc = nullptr;
  EXPECT_EQ(pixel_rgb(dc.image(), below_x, below_y), kGround);
  EXPECT_EQ(pixel_rgb(dc.image(), above_x, above_y), kStar);
  // Without the ground nothing is covered.
  chart_->horizon_flags = 0;
  EXPECT_EQ(cover_below_horizon(chart_), 0);
  chart_->horizon_flags = HORIZON_GROUND;
  chart_->geocentric = 1;
  EXPECT_EQ(cover_below_horizon(chart_), 0);
}

// A landscape of a hill profile, a red-orange house (an f polygon), and a
// tree (a disc) inserted from the objects file twice.
constexpr const char* kLandscape =
    "; a test landscape\r\n"
    "h   10 40 10\r\n"
    "150 0\r\n160 3\r\n170 0\r\n"
    "hend\r\n"
    "f5  63 32 0\r\n"
    "185 0\r\n195 0\r\n195 6\r\n190 9\r\n185 6\r\n"
    "itree 200 0 1\r\n"
    "inone 0 0 1\r\n"
    "itree 175 0 2\r\n"
    "e\r\n"
    "f3  63 63 63\r\n"
    "170 10\r\n190 10\r\n180 20\r\n";
constexpr const char* kObjects =
    "oother\r\nc1\r\n0 50 1\r\ne\r\n"
    "otree\r\n"
    "c4\r\n"
    "0 3 1.5\r\n"
    "e\r\n";

TEST_F(HorizonTest, TheLandscapeIsDrawnAboveTheGround) {
  work_.write("horizon.dat", kLandscape);
  work_.write("objects.dat", kObjects);
  chart_->horizon_flags = HORIZON_GROUND | HORIZON_LANDSCAPE;
  platform::RasterContext dc(kSize, kSize, kSky);
  draw(dc);
  save_picture(dc.image(), "horizon_landscape");
  EXPECT_EQ(colour_at(dc, 190.0, 4.0), 0x0080FCu) << "the house: 63 32 0 is red 252, green 128, blue 0";
  EXPECT_EQ(colour_at(dc, 160.0, 1.5), 0x28A028u) << "the hill";
  EXPECT_EQ(colour_at(dc, 172.0, 1.5), kSky);
  EXPECT_EQ(colour_at(dc, 200.0, 3.0), DISPLAY_PALETTE[4]) << "the tree";
  EXPECT_EQ(colour_at(dc, 175.0, 6.0), DISPLAY_PALETTE[4]) << "the tree twice as large";
  EXPECT_EQ(colour_at(dc, 200.0, -3.0), kGround);
  EXPECT_EQ(colour_at(dc, 180.0, 15.0), kSky) << "nothing after the e";
}

TEST_F(HorizonTest, DirectionsBehindTheLandscape) {
  work_.write("horizon.dat", kLandscape);
  work_.write("objects.dat", kObjects);
  struct Case {
    double az, alt;
    int behind;
  };
  const Case cases[] = {
      {190.0, 4.0, 1},                     // the house
      {190.0, 8.0, 1},                     // under its roof
      {186.0, 8.5, 0},                     // beside the roof's ridge
      {200.0, 3.0, 1},                     // the tree
      {200.0, 5.0, 0},                     // above it
      {175.0, 6.0, 1},                     // the large tree
      {160.0, 1.5, 0},                     // a hill profile never covers
      {180.0, 15.0, 0}, {-170.0, 4.0, 1},  // the house a turn away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.az);
    const double altaz[2] = {c.az * kDeg, c.alt * kDeg};
    EXPECT_EQ(is_behind_landscape(chart_, altaz), c.behind);
  }
  // The files are kept while the chart's time stays, and read again when
  // they have changed once it moves on.
  work_.write("horizon.dat", "f4  1 1 1\r\n0 -5\r\n90 -5\r\n90 60\r\n0 60\r\ne\r\n");
  const double tree[2] = {200.0 * kDeg, 3.0 * kDeg};
  const double high[2] = {30.0 * kDeg, 30.0 * kDeg};
  EXPECT_EQ(is_behind_landscape(chart_, tree), 1);
  EXPECT_EQ(is_behind_landscape(chart_, high), 0);
  chart_->jd += 1.0 / 86400.0;
  EXPECT_EQ(is_behind_landscape(chart_, high), 1);
  // A shape across the opposite azimuth (0 to 90 degrees seen from 200)
  // stays whole.
  EXPECT_EQ(is_behind_landscape(chart_, tree), 0);
  // Written again within the same tick of the file system's clock, with
  // the same size: the file's time, size and inode are those it was read
  // at, and it is still read again.
  const std::string path = work_.file("horizon.dat");
  const auto set_time = [&](time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  const time_t now = std::time(nullptr);
  set_time(now);
  chart_->jd += 1.0 / 86400.0;
  EXPECT_EQ(is_behind_landscape(chart_, high), 1);
  work_.write("horizon.dat", "f4  1 1 1\r\n0 -5\r\n90 -5\r\n90 10\r\n0 10\r\ne\r\n");
  set_time(now);
  chart_->jd += 1.0 / 86400.0;
  EXPECT_EQ(is_behind_landscape(chart_, high), 0) << "the lower shape of the same moment";
  chart_->jd += 1.0 / 86400.0;
  std::filesystem::remove(work_.file("horizon.dat"));
  EXPECT_EQ(is_behind_landscape(chart_, high), 0) << "no landscape file";
}

std::vector<std::string> horizon_messages;
void record_horizon_message(const char*, const char* text) { horizon_messages.emplace_back(text); }

// A horizon file of random bytes is not drawn, and the user is told once
// which file it is and which line, however often the chart is drawn.
TEST_F(HorizonTest, AJunkHorizonFileIsNotDrawnAndSaidOnce) {
  std::string junk = "f4  63 0 0\r\n170 0\r\n";
  for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 7919 + 13) % 256);
  work_.write("horizon.dat", junk);
  forget_checked_working_copies();
  register_message_box(record_horizon_message);
  horizon_messages.clear();
  const double high[2] = {180.0 * kDeg, 3.0 * kDeg};
  EXPECT_EQ(is_behind_landscape(chart_, high), 0);
  chart_->jd += 1.0 / 86400.0;
  EXPECT_EQ(is_behind_landscape(chart_, high), 0);
  register_message_box(nullptr);
  ASSERT_EQ(horizon_messages.size(), 1u);
  EXPECT_EQ(horizon_messages[0].find("The file horizon.dat is not read: line 3 "), 0u) << horizon_messages[0];
}

TEST_F(HorizonTest, ARegionBoxWestOfTheViewSkipsTheRestOfTheText) {
  work_.write("horizon.dat",
              "r   60 0 80 10\r\n"
              "f4  63 0 0\r\n170 0\r\n190 0\r\n190 5\r\n170 5\r\n"
              "itree 180 0 1\r\n");
  work_.write("objects.dat", kObjects);
  chart_->horizon_flags = HORIZON_LANDSCAPE;
  platform::RasterContext dc(kSize, kSize, kSky);
  draw(dc);
  EXPECT_EQ(colour_at(dc, 180.0, 1.0), kSky);
  EXPECT_EQ(colour_at(dc, 180.0, 3.0), kSky);
}

TEST_F(HorizonTest, DamagedOrSelfInsertingHorizonFilesEnd) {
  std::string long_shape = "f9000  63 0 0\r\n";
  for (int i = 0; i < 9000; ++i) long_shape += std::to_string(170 + (i % 20)) + " " + std::to_string(i % 7) + "\r\n";
  struct Case {
    const char* name;
    std::string landscape;
    std::string objects;
  };
  const Case cases[] = {
      {"self insertion", "iloop 0 0 1\r\ne\r\n", "oloop\r\niloop 1 0 1\r\niloop 0 1 1\r\ne\r\n"},
      {"mutual insertion", "ia 0 0 1\r\n", "oa\r\nib 0 0 1\r\nib 0 0 1\r\ne\r\nob\r\nia 0 0 1\r\nia 0 0 1\r\ne\r\n"},
      {"a shape longer than the store", long_shape, ""},
      {"a count beyond the file", "f2000000000  63 0 0\r\n180 0\r\n", ""},
      {"negative counts and colours", "l-5 -3\r\n1 1\r\nc-7\r\n180 2 -1\r\nf3  -9 99 x\r\n1 1\r\n", ""},
      {"truncated", "f5  63 0 0\r\n180 0\r\n18", ""},
      {"control characters", std::string("f3\t63 0 0\r\n\x01\x02\r\nh   1 1 1\r\n0 0\r\n\x7f"), ""},
      {"an unended profile", "h   1 1 1\r\n0 0\r\n10 5\r\n", ""},
      {"huge numbers", "c3\r\n1e308 1e308 1e308\r\nf3  1 1 1\r\n-1e308 0\r\n1e308 nan\r\ninf 1\r\n", ""},
  };
  chart_->horizon_flags = HORIZON_GROUND | HORIZON_LANDSCAPE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    work_.write("horizon.dat", c.landscape);
    work_.write("objects.dat", c.objects);
    platform::RasterContext dc(kSize, kSize, kSky);
    draw(dc);
    const double altaz[2] = {180.0 * kDeg, 1.0 * kDeg};
    is_behind_landscape(chart_, altaz);
    EXPECT_EQ(colour_at(dc, 180.0, -10.0), kGround) << "the ground is still drawn";
  }
}

TEST_F(HorizonTest, ShapesAndInsertionsWithoutFiniteNumbersAreLeftOut) {
  // Each landscape would cover the direction (180, 2) if its numbers were
  // used: a disc or polygon with one damaged number, or an object inserted
  // at a scale beyond the bound (itself inserting itself ever larger).
  struct Case {
    const char* name;
    const char* landscape;
    const char* objects;
  };
  const Case cases[] = {
      {"a disc of radius nan", "c4\r\n180 2 nan\r\n", ""},
      {"a disc at an infinite azimuth", "c4\r\ninf 2 5\r\n", ""},
      {"a polygon with one nan point", "f4  63 0 0\r\n170 -5\r\n190 -5\r\n190 nan\r\n170 10\r\n", ""},
      {"a polygon beyond the doubles", "f4  63 0 0\r\n170 -5\r\n1e308 -5\r\n190 10\r\n170 10\r\n", ""},
      {"an object at a huge scale", "ibig 180 2 1e200\r\n", "obig\r\nc4\r\n0 0 1\r\ne\r\n"},
      {"an object growing itself", "ibig 180 2 1\r\n", "obig\r\nibig 0 0 1e200\r\nc4\r\n0 0 0.001\r\ne\r\n"},
      {"an object at a nan place", "ibig nan 2 1\r\n", "obig\r\nc4\r\n0 0 90\r\ne\r\n"},
  };
  chart_->horizon_flags = HORIZON_LANDSCAPE;
  const double direction[2] = {180.0 * kDeg, 2.0 * kDeg};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    work_.write("horizon.dat", c.landscape);
    work_.write("objects.dat", c.objects);
    chart_->jd += 1.0 / 86400.0;  // the files are read again
    platform::RasterContext dc(kSize, kSize, kSky);
    draw(dc);
    EXPECT_EQ(colour_at(dc, 180.0, 2.0), kSky);
    EXPECT_EQ(is_behind_landscape(chart_, direction), 0);
  }
  // The same objects at a scale inside the bound are drawn.
  work_.write("horizon.dat", "ibig 180 2 1000\r\n");
  work_.write("objects.dat", "obig\r\nc4\r\n0 0 0.002\r\ne\r\n");
  chart_->jd += 1.0 / 86400.0;
  platform::RasterContext dc(kSize, kSize, kSky);
  draw(dc);
  EXPECT_EQ(colour_at(dc, 180.0, 2.0), DISPLAY_PALETTE[4]);
  EXPECT_EQ(is_behind_landscape(chart_, direction), 1);
}

// ---------------------------------------------------------------- border ticks and labels

TEST(GridLabelText, TimeAndAngleForms) {
  struct Case {
    double a;
    bool time;
    const char* text;
  };
  const Case cases[] = {
      {-angles::PI / 12.0, true, " 01h "},
      {-1.5 * angles::PI / 12.0, true, " 01h30m "},
      {-59.6 / 13750.987083139758, true, " 00h01m "},
      {-(3600.0 + 61.0) / 13750.987083139758, true, " 01h01m01s "},
      {angles::PI / 12.0, true, " 23h "},  // a stored value of 1h is right ascension 23h
      {30.0 * kDeg, false, " + 30  "},
      {-0.5 * kDeg, false, " -  0 30' "},
      {0.0, false, "    0  "},
      {-(359.0 + 59.0 / 60 + 59.0 / 3600) * kDeg, false, " -359 59'59\" "},
      {1e300, false, nullptr},
      {std::nan(""), true, " 00h "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    char buf[GRID_LABEL_SIZE];
    std::memset(buf, '#', sizeof buf);
    if (c.time) format_grid_time(buf, c.a);
    else format_grid_angle(buf, c.a);
    ASSERT_NE(std::memchr(buf, '\0', sizeof buf), nullptr);
    if (c.text) {
      EXPECT_STREQ(buf, c.text);
    }
  }
  char buf[GRID_LABEL_SIZE];
  format_grid_angle(buf, -(359.0 + 59.0 / 60 + 59.0 / 3600) * kDeg);
  EXPECT_EQ(std::strlen(buf) + 1, 14u) << "the longest angle of a turn needs 14 bytes";
}

class BorderTest : public MarkingsTest {
 protected:
  // Lit pixels of each band along the edges (bottom, right, top, left; in
  // pixels from the border) and of the inside.
  struct Bands {
    long edge[4];
    long inside;
  };
  static Bands count(QImage* image, int band) {
    Bands b{};
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        if ((image->pixel(x, y) & 0xFFFFFF) == kSky) continue;
        if (y >= kSize - band) ++b.edge[0];
        else if (x >= kSize - band) ++b.edge[1];
        else if (y < band) ++b.edge[2];
        else if (x < band) ++b.edge[3];
        else ++b.inside;
      }
    return b;
  }
};

TEST_F(BorderTest, TicksStandAcrossEveryEdgeAndNowhereInside) {
  set_view(PROJECTION_STEREOGRAPHIC, 2.0, 0.3);
  record(0) = {1000000.0, 1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_EQUATORIAL, MARKING_STYLE_TICKS, 0, 15};
  chart_->device->cell_height = 8;  // ticks of 8 x 1.5 pixels
  platform::RasterContext dc(kSize, kSize, kSky);
  draw(dc);
  save_picture(dc.image(), "border_ticks");
  const Bands b = count(dc.image(), 16);
  for (int edge = 0; edge < 4; ++edge) EXPECT_GT(b.edge[edge], 10) << "edge " << edge;
  EXPECT_EQ(b.inside, 0);

  // Where a meridian meets the bottom edge there is a tick.
  const double corner_l[2] = {0.0, 0.0}, corner_r[2] = {double(kSize), 0.0};
  double l[2], r[2];
  unproject_point(&chart_->projection, l, corner_l);
  unproject_point(&chart_->projection, r, corner_r);
  const double ra_left = 360.0 - l[0] / kDeg, ra_right = 360.0 - r[0] / kDeg;
  const double meridian = std::ceil(std::min(ra_left, ra_right) / 10.0) * 10.0;
  ASSERT_LT(meridian, std::max(ra_left, ra_right));
  // Along the bottom edge, the pixel whose RA is the meridian.
  int best_x = 0;
  double best = 1e9;
  for (int x = 0; x < kSize; ++x) {
    const double px[2] = {x + 0.5, 0.5};
    double pos[2];
    unproject_point(&chart_->projection, pos, px);
    const double ra = std::remainder(360.0 - pos[0] / kDeg - meridian, 360.0);
    if (std::fabs(ra) < best) {
      best = std::fabs(ra);
      best_x = x;
    }
  }
  EXPECT_TRUE(near_colour(dc.image(), best_x, kSize - 3, 2, kGridColour)) << best_x;
}

TEST_F(BorderTest, LabelsOnTheScreenStandInsideAlongTheirLines) {
  set_view(PROJECTION_STEREOGRAPHIC, 2.0, 0.3);
  record(0) = {1500000.0, 1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_EQUATORIAL, MARKING_STYLE_LABELS, 0, 15};
  platform::RecordingContext rec;
  chart_->device->dc = &rec;
  const ProjectionInfo& proj = chart_->projection;
  PackedRaDec lo, hi;
  const double low[2] = {proj.ra_max, proj.dec_min}, high[2] = {proj.ra_min, proj.dec_max};
  pack_ra_dec(&lo, low);
  pack_ra_dec(&hi, high);
  draw_markings(chart_, &lo, &hi);
  chart_->device->dc = nullptr;
  std::vector<std::string> texts;
  for (const std::string& call : rec.calls())
    if (call.rfind("text ", 0) == 0) texts.push_back(call);
  // Hours along the bottom and top, declinations with hemisphere letters
  // along the sides; all inside the chart.
  int hours = 0, degrees = 0;
  for (const std::string& t : texts) {
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(t.c_str(), "text %d %d", &x, &y), 2) << t;
    EXPECT_TRUE(x >= -1 && y >= -1 && x <= kSize + 1 && y <= kSize + 1) << t;
    if (t.find("h ") != std::string::npos) ++hours;
    if (t.find(std::string(1, HEMISPHERE_LETTERS[0])) != std::string::npos ||
        t.find(std::string(1, HEMISPHERE_LETTERS[3])) != std::string::npos)
      ++degrees;
  }
  EXPECT_GE(hours, 2);
  EXPECT_GE(degrees, 2);
  EXPECT_FALSE(texts.empty());
}

// The text itself, not only its starting point, stands inside: each edge
// of a labelled grid shows lit pixels that the same grid with ticks alone
// does not, also the edges where the grid lines leave the chart.
TEST_F(BorderTest, LabelsShowOnEveryEdgeWhereverTheirLinesRun) {
  struct View {
    const char* name;
    double ra, dec;
  };
  const View views[] = {{"north of the equator", 2.0, 0.3}, {"south of the equator", 4.0, -0.5}};
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    set_view(PROJECTION_STEREOGRAPHIC, v.ra, v.dec);
    Bands bands[2];
    const int32_t styles[2] = {MARKING_STYLE_TICKS, MARKING_STYLE_LABELS};
    for (int i = 0; i < 2; ++i) {
      record(0) = {1500000.0, 1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_EQUATORIAL, styles[i], 0, 15};
      platform::RasterContext dc(kSize, kSize, kSky);
      draw(dc);
      if (i == 1 && v.dec > 0) save_picture(dc.image(), "border_labels");
      bands[i] = count(dc.image(), 24);
    }
    for (int edge = 0; edge < 4; ++edge)
      EXPECT_GT(bands[1].edge[edge] - bands[0].edge[edge], 100) << "edge " << edge;
  }
}

TEST_F(BorderTest, APrintedPageWithTheMarginFlagPutsLabelsOutsideOnTheCheckedSides) {
  set_view(PROJECTION_STEREOGRAPHIC, 2.0, 0.3);
  record(0) = {1500000.0, 1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_EQUATORIAL, MARKING_STYLE_LABELS, 0, 15};
  chart_->device->output_kind = OUTPUT_PRINTER;
  // The side labels of the margins dialog: in the margin, bottom edge only.
  // The legend's own items (every bit set here) play no part.
  chart_->legend_value_3 = 16 | 1;
  chart_->legend_flags = 0xFFFF;
  platform::RecordingContext rec;
  chart_->device->dc = &rec;
  const ProjectionInfo& proj = chart_->projection;
  PackedRaDec lo, hi;
  const double low[2] = {proj.ra_max, proj.dec_min}, high[2] = {proj.ra_min, proj.dec_max};
  pack_ra_dec(&lo, low);
  pack_ra_dec(&hi, high);
  draw_markings(chart_, &lo, &hi);
  chart_->device->dc = nullptr;
  chart_->device->output_kind = OUTPUT_SCREEN;
  int labels = 0;
  bool widened = false, restored = false;
  for (const std::string& call : rec.calls()) {
    if (call == "clip -9999 -9999 9999 9999") widened = true;
    else if (widened && call.rfind("clip ", 0) == 0) restored = true;
    if (call.rfind("text ", 0) != 0) continue;
    ++labels;
    int x = 0, y = 0;
    std::sscanf(call.c_str(), "text %d %d", &x, &y);
    EXPECT_GE(y, kSize - 1) << "below the bottom edge: " << call;
    EXPECT_EQ(call.find(HEMISPHERE_LETTERS[0]), std::string::npos) << "no latitude labels: " << call;
  }
  EXPECT_GE(labels, 2);
  EXPECT_TRUE(widened);
  EXPECT_TRUE(restored);
}

TEST_F(BorderTest, APieceAcrossTheLongitudeSeamGetsNothing) {
  // Round the pole the positions under the pixels are wrapped near the
  // centre's right ascension: a piece that passes the opposite meridian has
  // its ends almost a turn apart.
  set_view(PROJECTION_STEREOGRAPHIC, 0.0, angles::HALF_PI - 0.01, 130.0);
  MarkingInfo m = {1000000.0, 1000000.0, 2000.0, 130.0, 'J', MARKING_FRAME_EQUATORIAL, MARKING_STYLE_TICKS, 0, 15};
  chart_->tick_size = 100000;
  platform::RecordingContext rec;
  chart_->device->dc = &rec;
  auto piece = [&](double ra1, double ra2) {
    const double a[2] = {ra1, 70.0 * kDeg}, b[2] = {ra2, 70.0 * kDeg};
    double from[2], to[2];
    project_point(&chart_->projection, from, a);
    project_point(&chart_->projection, to, b);
    label_edge_segment(chart_, from, to, 0, &m);
  };
  piece(angles::PI - 0.05, angles::PI + 0.05);
  EXPECT_TRUE(rec.calls().empty());
  // On one side of it the piece gets its ticks.
  piece(angles::PI - 0.3, angles::PI - 0.1);
  chart_->device->dc = nullptr;
  EXPECT_FALSE(rec.calls().empty());
}

}  // namespace
