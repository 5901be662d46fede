// The Earth map of the sample data set under the path of the total solar
// eclipse of 2024 April 8: the flat map of zoom level 1 and the globe of
// zoom level 4, saved as pictures in the build tree for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <filesystem>
#include <string>

#include "catalogues/earth/earth_map.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/packed_positions.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "solar/events/close_approaches.h"
#include "solar/events/solar_eclipse.h"
#include "tests/solar/events/eclipse_fixture.h"

namespace {

constexpr double kDegree = angles::RADIANS_PER_DEGREE;
constexpr int kWidth = 600, kHeight = 360;

class EarthMapPictureTest : public solar_testing::EclipseTest {
 protected:
  void SetUp() override {
    EclipseTest::SetUp();
    const std::filesystem::path sample = std::string(ZORVA_SAMPLE_DATA_DIR);
    if (!std::filesystem::exists(sample / "geo" / "geo.dat")) GTEST_SKIP() << "the sample data set has no Earth map";
    for (const char* name : {"geo.dat", "world.bin", "geonames.dat"})
      root_.write(std::string("data/geo/") + name, testing_support::read_file((sample / "geo" / name).string()));
    build_palette(16, 0);
    select_sun_and_moon();
    ASSERT_EQ(compute_approach_elements(chart_.get(), ut(2024, 4, 8, 12)), 0);
    chart_->width = kWidth;
    chart_->height = kHeight;
    chart_->earth_map_mode = 1;
    chart_->eclipse_cell_divisor = 50;
    device_.colour_count = 16;
    device_.true_colour = 1;
    device_.dc = &dc_;
    device_.width = kWidth;
    device_.height = kHeight;
    chart_->device = &device_;
  }
  void TearDown() override {
    chart_->device = nullptr;
    EclipseTest::TearDown();
  }
  void save(const char* name) {
    const std::filesystem::path folder = ZORVA_PICTURE_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(dc_.image()->save(QString::fromStdString((folder / name).string()), "PNG"));
  }
  int pixels_of(int index) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += dc_.get_pixel(x, y) == DISPLAY_PALETTE[index];
    return n;
  }

  platform::RasterContext dc_{kWidth, kHeight, 0x000000};
  OutputDevice device_{};
};

TEST_F(EarthMapPictureTest, TheFlatMapUnderTheEclipsePath) {
  ProjectionInfo& p = chart_->projection;
  p = ProjectionInfo{};
  p.linear_scale = angles::TWO_PI / kWidth;
  p.centre_x = kWidth / 2.0;
  p.centre_y = kHeight / 2.0;
  p.right = kWidth;
  p.top = kHeight;
  init_projection(&p);
  chart_->zoom_step = 1;
  ASSERT_EQ(draw_eclipse_map(chart_.get()), 0);
  const PackedRaDec lo{0, -9000000}, hi{PACKED_FULL_CIRCLE, 9000000};
  ASSERT_EQ(draw_geo_map(chart_.get(), &lo, &hi, 5), 0);
  save("earth_map_zoom1_eclipse_2024.png");
  // The coasts (palette colour 4) outline the continents; the Gulf coast
  // of Texas lies where the flat map puts 97 W 28 N.
  EXPECT_GT(pixels_of(4), 3000);
  bool coast = false;
  const int x = kWidth / 2 - int(97.0 / 360.0 * kWidth), y = kHeight / 2 - int(28.0 / 180.0 * kHeight);
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) coast |= dc_.get_pixel(x + dx, y + dy) == DISPLAY_PALETTE[4];
  EXPECT_TRUE(coast);
}

TEST_F(EarthMapPictureTest, TheGlobeAtZoomFourUnderTheEclipsePath) {
  // An orthographic view centred on the greatest eclipse (25.3 N 104.1 W).
  ProjectionInfo& p = chart_->projection;
  p = ProjectionInfo{};
  p.type = PROJECTION_ORTHOGRAPHIC;
  p.centre_ra = (360.0 - 104.1) * kDegree;  // the map's east longitude, in 0..2 pi
  p.centre_dec = 25.3 * kDegree;
  p.scale = 500.0;
  p.orientation = 1.0;
  p.centre_x = kWidth / 2.0;
  p.centre_y = kHeight / 2.0;
  p.right = kWidth;
  p.top = kHeight;
  init_projection(&p);
  chart_->zoom_step = 4;
  chart_->zoom_level = 4.0;
  set_view_vectors(chart_.get());
  PackedRaDec lo, hi;
  pack_field_bounds(&p, &lo, &hi);
  ASSERT_EQ(shade_eclipse_map(chart_.get(), 6), 0);
  ASSERT_EQ(draw_geo_map(chart_.get(), &lo, &hi, 10), 0);
  save("earth_map_zoom4_eclipse_2024.png");
  EXPECT_GT(pixels_of(3), 1500);  // coasts
  EXPECT_GT(pixels_of(5), 300);   // borders, the states' among them
  // The coast at Mazatlan (23.2 N 106.4 W) is drawn where the projection
  // puts it.
  double xy[2];
  const double place[2] = {-106.4 * kDegree, 23.2 * kDegree};
  ASSERT_EQ(project_point(&p, xy, place), 0);
  bool coast = false;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx)
      coast |= dc_.get_pixel(int(xy[0]) + dx, kHeight - int(xy[1]) + dy) == DISPLAY_PALETTE[3];
  EXPECT_TRUE(coast);
}

}  // namespace
