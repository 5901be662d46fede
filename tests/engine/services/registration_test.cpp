// The layers above the engine, registered as the program's start registers
// them: charts of the sample data set show a known star, deep-sky object
// and planet at their pixels, and no slot of a table they register is left
// at its empty default.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogues/chart_layers.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/command_families.h"
#include "engine/commands/menu_labels.h"
#include "engine/files/theory_buffer.h"
#include "engine/pipeline/redraw.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/telescope_services.h"
#include "engine/sky/projection.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "solar/planets/planet_services.h"
#include "solar/solar_system.h"
#include "telescope/scope_marker.h"
#include "tests/catalogues/sample_chart_fixture.h"

namespace {

constexpr double kDeg = angles::RADIANS_PER_DEGREE;

// Places at J2000, degrees.  Alnitak: the kstars star list (Hipparcos);
// M 42: OpenNGC; Jupiter on 2000 January 1, 12h: the astrometric geocentric
// place of python3-ephem 4.1.4 (VSOP87), ephem.Jupiter('2000/1/1 12:00').
constexpr double kAlnitakRa = 85.18967, kAlnitakDec = -1.94258;
constexpr double kM42Ra = 83.8187, kM42Dec = -5.3897;
constexpr double kJupiterRa = 23.86986, kJupiterDec = 8.59593;

class RegisteredEngineTest : public sample_testing::SampleOrionChartTest {
 protected:
  void SetUp() override {
    SampleOrionChartTest::SetUp();
    // The tables as the program's start fills them, whatever the fixtures
    // put in their place.
    register_catalogue_layers();
    register_solar_system();
    register_telescope();
    if (!body_table) {
      allocate_body_table();
      owns_body_table_ = true;
    }
  }
  void TearDown() override {
    load_vsop(0);
    if (owns_body_table_) {
      MEM_FREE(body_table);
      body_table = nullptr;
    }
    SampleOrionChartTest::TearDown();
  }

  void look_at(double ra, double dec, double scale) {
    chart_->projection.centre_ra = angles::TWO_PI - ra * kDeg;
    chart_->projection.centre_dec = dec * kDeg;
    chart_->projection.scale = scale;
    init_projection(&chart_->projection);
  }
  std::pair<int, int> pixel_of(double ra, double dec) const {
    const double radec[2] = {angles::TWO_PI - ra * kDeg, dec * kDeg};
    double xy[2];
    EXPECT_EQ(project_point(&chart_->projection, xy, radec), 0);
    return {int(std::trunc(xy[0])), int(std::trunc(chart_->height - xy[1]))};
  }
  // The lit pixels within `radius` of (x, y).
  int lit_near(const platform::RasterContext& dc, int x, int y, int radius) const {
    const uint32_t background = dc.get_pixel(0, 0);
    int lit = 0;
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) lit += dc.get_pixel(x + dx, y + dy) != background;
    return lit;
  }

  bool owns_body_table_ = false;
};

TEST_F(RegisteredEngineTest, OrionShowsAlnitakAndM42AtTheirPixels) {
  // Orion's belt and sword, about 9 degrees across.
  look_at(84.5, -4.0, 4000.0);
  chart_->zoom_level = 9.0;
  chart_->zoom_step = 9;
  chart_->view_value = 1;
  for (int c = 0; c < CLASS_COUNT; ++c) {
    chart_->class_display.mode_words[c] = 2;
    chart_->class_display.mag_limits[c] = 140;
    chart_->class_display.first_colours[c] = 14;
  }
  chart_->class_display.mode_words[CLASS_MESSIER] = 1 | 4;
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  chart_->device->dc = &dc;
  reset_pen_state();
  ASSERT_EQ(redraw_chart(chart_), 0);
  chart_->device->dc = nullptr;

  const auto [sx, sy] = pixel_of(kAlnitakRa, kAlnitakDec);
  EXPECT_NE(dc.get_pixel(sx, sy), dc.get_pixel(0, 0)) << "Alnitak's disc covers its pixel";
  EXPECT_EQ(lit_near(dc, sx + 40, sy, 3), 0) << "and nothing is lit beside it";
  // M 42 (85' by 60') is drawn as an outline about 50 pixels from its
  // centre on each side.
  EXPECT_NE(chart_->drawn_overlay_bits & 4, 0u) << "a diffuse nebula was drawn";
  const auto [nx, ny] = pixel_of(kM42Ra, kM42Dec);
  int edge = 0;
  for (int dx = -60; dx <= -35; ++dx) edge += dc.get_pixel(nx + dx, ny) != dc.get_pixel(0, 0);
  EXPECT_GT(edge, 0);
}

TEST_F(RegisteredEngineTest, JupiterIsDrawnAtItsPlace) {
  // No stars, so that only the planets light the chart; Jupiter off the
  // centre, about 2 pixels per arcminute.
  chart_->star_mag_limit = -300;
  chart_->geocentric = 1;
  chart_->class_display.mode_words[CLASS_PLANETS] = 1 | 4;
  chart_->class_display.first_colours[CLASS_PLANETS] = 14;
  set_observer_body(chart_, BODY_EARTH);
  look_at(kJupiterRa + 1.0, kJupiterDec - 0.5, 6000.0);
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  chart_->device->dc = &dc;
  reset_pen_state();
  ASSERT_EQ(redraw_chart(chart_), 0);
  chart_->device->dc = nullptr;

  const auto [x, y] = pixel_of(kJupiterRa, kJupiterDec);
  ASSERT_TRUE(x >= 20 && x < chart_->width - 20 && y >= 20 && y < chart_->height - 20);
  EXPECT_GT(lit_near(dc, x, y, 1), 0) << "Jupiter lies within a pixel of its place";
  // The lit pixels around it are centred on that place.
  const uint32_t background = dc.get_pixel(0, 0);
  double sum_x = 0.0, sum_y = 0.0;
  int n = 0;
  for (int dy = -15; dy <= 15; ++dy)
    for (int dx = -15; dx <= 15; ++dx) {
      if (dc.get_pixel(x + dx, y + dy) == background) continue;
      sum_x += dx;
      sum_y += dy;
      ++n;
    }
  ASSERT_GT(n, 0);
  EXPECT_LT(std::hypot(sum_x / n, sum_y / n), 2.0);
}

// ---------------------------------------------------------------- the tables

// The slots of a table of function pointers that still hold the empty
// table's function.
template <class Table>
std::vector<size_t> empty_slots(const Table& used, const Table& empty) {
  using Slot = void (*)();
  static_assert(sizeof(Table) % sizeof(Slot) == 0, "a table of function pointers only");
  std::vector<size_t> slots;
  const auto* a = reinterpret_cast<const unsigned char*>(&used);
  const auto* b = reinterpret_cast<const unsigned char*>(&empty);
  for (size_t at = 0; at < sizeof(Table); at += sizeof(Slot)) {
    if (std::memcmp(a + at, b + at, sizeof(Slot)) == 0) slots.push_back(at);
  }
  return slots;
}

TEST_F(RegisteredEngineTest, NoSlotOfARegisteredTableIsLeftEmpty) {
  EXPECT_EQ(empty_slots(MOVING_BODIES, EMPTY_MOVING_BODIES), std::vector<size_t>{});
  EXPECT_EQ(empty_slots(SCOPE_SERVICES, EMPTY_SCOPE_SERVICES), std::vector<size_t>{});
  EXPECT_EQ(empty_slots(CATALOGUE_SERVICES, EMPTY_CATALOGUE_SERVICES), std::vector<size_t>{});
  // The pipeline fills the commands' table of its passes when it makes the chart.
  EXPECT_EQ(empty_slots(CHART_PASSES, EMPTY_CHART_PASSES), std::vector<size_t>{});
  // The markings and the eclipse map are the engine's own layers: the empty
  // table already draws them.
  EXPECT_EQ(
      empty_slots(CHART_LAYERS, EMPTY_CHART_LAYERS),
      (std::vector<size_t>{offsetof(ChartLayerTable, draw_eclipse_map), offsetof(ChartLayerTable, draw_markings)}));

  // The tables that several layers fill: the one slot that the window
  // program fills may stay empty.
  const std::set<size_t> menu_allowed = {offsetof(MenuLabelServiceTable, draw_direct)};
  for (size_t slot : empty_slots(MENU_LABEL_SERVICES, EMPTY_MENU_LABEL_SERVICES)) {
    EXPECT_TRUE(menu_allowed.count(slot)) << "menu label slot at byte " << slot;
  }
  EXPECT_EQ(empty_slots(INFO_TEXT_SERVICES, EMPTY_INFO_TEXT_SERVICES), std::vector<size_t>{});
}

// Registering again changes nothing, and each layer fills only its own
// tables.
TEST_F(RegisteredEngineTest, RegisteringAgainChangesNothing) {
  const MovingBodyTable bodies = MOVING_BODIES;
  const ChartLayerTable layers = CHART_LAYERS;
  const CatalogueServiceTable services = CATALOGUE_SERVICES;
  const ScopeServiceTable scope = SCOPE_SERVICES;
  register_catalogue_layers();
  register_solar_system();
  register_telescope();
  EXPECT_EQ(std::memcmp(&bodies, &MOVING_BODIES, sizeof bodies), 0);
  EXPECT_EQ(std::memcmp(&layers, &CHART_LAYERS, sizeof layers), 0);
  EXPECT_EQ(std::memcmp(&services, &CATALOGUE_SERVICES, sizeof services), 0);
  EXPECT_EQ(std::memcmp(&scope, &SCOPE_SERVICES, sizeof scope), 0);

  MOVING_BODIES = EMPTY_MOVING_BODIES;
  SCOPE_SERVICES = EMPTY_SCOPE_SERVICES;
  register_catalogue_layers();
  EXPECT_EQ(std::memcmp(&MOVING_BODIES, &EMPTY_MOVING_BODIES, sizeof bodies), 0);
  EXPECT_EQ(std::memcmp(&SCOPE_SERVICES, &EMPTY_SCOPE_SERVICES, sizeof scope), 0);
  register_solar_system();
  register_telescope();
}

}  // namespace
