// All bodies of a chart: which bodies get their precise pass and a disc,
// the view test with its margin, the body that fills the chart and the disc
// under a point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"
#include "tests/solar/body_table_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kJd = 2461000.5;  // 2025 September 12
constexpr int kJupiter = 5;
constexpr int kCallisto = 14;

class ChartBodiesTest : public solar_testing::BodyTableTest {
 protected:
  void SetUp() override {
    BodyTableTest::SetUp();
    chart_->width = 200;
    chart_->height = 100;
  }

  static void clear_records() { std::memset(body_table, 0, BODY_COUNT * sizeof(BodyRecord)); }

  // The body's place and distance seen from the chart's observer; the
  // records are cleared again afterwards.
  void place_of(int body, double place[2], double* distance) {
    get_planet_loc(chart_.get(), body, kJd, place);
    *distance = body_table[body].distance;
    clear_records();
  }

  // A view of the given bounds (reversed RA, dec) at the given scale.
  void set_view(double ra_min, double ra_max, double dec_min, double dec_max, double scale) {
    ProjectionInfo& p = chart_->projection;
    p.ra_min = ra_min;
    p.ra_max = ra_max;
    p.dec_min = dec_min;
    p.dec_max = dec_max;
    p.scale = scale;
  }
};

// The view's edge runs between Jupiter and its wider satellite systems: the
// bodies whose system reaches over the edge get their precise pass and a
// disc, the others keep their rough pass and no disc.  The same holds with
// the view's bounds a turn of RA higher or lower.
TEST_F(ChartBodiesTest, EdgeCutsJupitersSatelliteSystem) {
  double jupiter[2], d;
  place_of(kJupiter, jupiter, &d);
  // Margins: the system extent seen at Jupiter's distance plus 1/28.5.
  // Satellites 506 and 508 (bodies 32, 34) have no file here and sit at
  // Jupiter's centre, with systems of 15 and 30 million km.
  const double margin_32 = 15e6 / (d * KM_PER_AU) + 1.0 / 28.5;
  const double margin_34 = 30e6 / (d * KM_PER_AU) + 1.0 / 28.5;
  const double gap = (margin_32 + margin_34) / 2.0;  // from Jupiter to the view's RA edge
  for (int turn : {0, 1, -1}) {
    clear_records();
    const double low = jupiter[0] + gap + angles::TWO_PI * turn;
    set_view(low, low + 0.3, jupiter[1] - 0.3, jupiter[1] + 0.3, 2.0e5);
    EXPECT_EQ(compute_all_bodies(chart_.get(), kJd), 0);

    const BodyRecord& j = body_table[kJupiter];
    EXPECT_EQ(j.computed_pass, 2) << turn;
    EXPECT_NEAR(j.disc_radius, std::asin(BODY_RADIUS_M[kJupiter] / (j.distance * METRES_PER_AU)) * 2.0e5, 1e-9);
    EXPECT_GT(j.disc_radius, 1.0);
    EXPECT_GT(body_table[34].disc_radius, 0.0) << turn;
    EXPECT_EQ(body_table[32].disc_radius, 0.0) << turn;
    EXPECT_EQ(body_table[32].file_missing, 1);
    // Callisto's system (3 million km) stays outside: rough pass, no disc.
    EXPECT_EQ(body_table[kCallisto].computed_jd, kJd) << turn;
    EXPECT_EQ(body_table[kCallisto].computed_pass, 1) << turn;
    EXPECT_EQ(body_table[kCallisto].disc_radius, 0.0) << turn;
  }

  // With the edge beyond Jupiter's own margin the planet keeps its rough
  // pass, and its satellites are not computed at all.
  clear_records();
  const double margin_5 = 35e6 / (d * KM_PER_AU) + 1.0 / 28.5;
  set_view(jupiter[0] + margin_5 + 0.01, jupiter[0] + 1.0, jupiter[1] - 0.3, jupiter[1] + 0.3, 2.0e5);
  compute_all_bodies(chart_.get(), kJd);
  EXPECT_EQ(body_table[kJupiter].computed_pass, 1);
  EXPECT_EQ(body_table[kJupiter].disc_radius, 0.0);
  EXPECT_EQ(body_table[kCallisto].computed_jd, 0.0);
}

// Jupiter's disc below one pixel: none of its satellites is computed; above
// it, all are.
TEST_F(ChartBodiesTest, SatellitesOfASubPixelPlanetAreSkipped) {
  double jupiter[2], d;
  place_of(kJupiter, jupiter, &d);
  for (double scale : {1.0e3, 2.0e5}) {
    clear_records();
    set_view(jupiter[0] - 0.2, jupiter[0] + 0.2, jupiter[1] - 0.2, jupiter[1] + 0.2, scale);
    compute_all_bodies(chart_.get(), kJd);
    const bool big = body_table[kJupiter].disc_radius >= 1.0;
    EXPECT_EQ(big, scale > 1e4) << body_table[kJupiter].disc_radius;
    for (int b = 11; b < BODY_COUNT; ++b) {
      if (BODY_PARENT[b] != kJupiter) continue;
      EXPECT_EQ(body_table[b].computed_jd, big ? kJd : 0.0) << b << " at scale " << scale;
    }
  }
}

// The observer's own body and its parent always let their satellites be
// computed: at the Earth's centre the Earth is skipped (distance 0) but
// keeps its disc of 1; on its surface its disc is the arc sine's pi/2.
TEST_F(ChartBodiesTest, ObserversBodyKeepsItsSatellites) {
  double moon[2], d;
  place_of(BODY_MOON, moon, &d);
  // A view away from the Moon, zoomed out so that no disc reaches 1 pixel.
  set_view(moon[0] + 2.5, moon[0] + 3.0, -0.2, 0.2, 10.0);
  compute_all_bodies(chart_.get(), kJd);
  EXPECT_EQ(body_table[BODY_EARTH].distance, 0.0);
  EXPECT_EQ(body_table[BODY_EARTH].disc_radius, 1.0);
  EXPECT_EQ(body_table[BODY_MOON].computed_jd, kJd);

  clear_records();
  chart_->geocentric = 0;
  chart_->site_latitude = 0.8;
  chart_->site_longitude = 0.3;
  compute_all_bodies(chart_.get(), kJd);
  EXPECT_GT(body_table[BODY_EARTH].distance, 0.0);
  EXPECT_DOUBLE_EQ(body_table[BODY_EARTH].disc_radius, angles::HALF_PI * 10.0);
  EXPECT_EQ(body_table[BODY_MOON].computed_jd, kJd);
}

// The Moon's margin (its 500,000 km system at 0.0026 AU) is above 0.5 rad:
// it gets its precise pass and disc wherever the view lies.
TEST_F(ChartBodiesTest, WideMarginCountsAsInView) {
  double moon[2], d;
  place_of(BODY_MOON, moon, &d);
  ASSERT_GT(500000.0 / (d * KM_PER_AU), 0.5);
  set_view(moon[0] + 2.5, moon[0] + 3.0, -moon[1] - 0.1, -moon[1] + 0.1, 1.0e4);
  compute_all_bodies(chart_.get(), kJd);
  EXPECT_EQ(body_table[BODY_MOON].computed_pass, 2);
  EXPECT_GT(body_table[BODY_MOON].disc_radius, 0.0);
}

TEST(BodyInView, BoundsMarginAndTurnsOfRa) {
  ProjectionInfo view{};
  view.ra_min = 1.0;
  view.ra_max = 1.5;
  view.dec_min = 0.2;
  view.dec_max = 0.4;
  ProjectionInfo near_zero{};
  near_zero.ra_min = -0.2;
  near_zero.ra_max = 0.3;
  near_zero.dec_min = -0.5;
  near_zero.dec_max = 0.5;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const ProjectionInfo* view;
    double ra, dec, margin;
    int in_view;
  };
  const Case cases[] = {
      {&view, 1.2, 0.3, 0.0, 1},
      {&view, 1.2, 0.4, 0.0, 1},  // declination ends count
      {&view, 1.2, 0.2, 0.0, 1},
      {&view, 1.2, 0.41, 0.0, 0},
      {&view, 1.2, 0.41, 0.02, 1},
      {&view, 1.2, 0.17, 0.02, 0},
      {&view, 1.0, 0.3, 0.0, 0},  // RA ends do not
      {&view, 1.5, 0.3, 0.0, 0},
      {&view, 0.99, 0.3, 0.02, 1},
      {&view, 1.52, 0.3, 0.01, 0},
      {&view, 1.2 + angles::TWO_PI, 0.3, 0.0, 1},
      {&view, 1.2 - angles::TWO_PI, 0.3, 0.0, 1},
      {&view, 1.2 + 2.0 * angles::TWO_PI, 0.3, 0.0, 0},
      {&near_zero, 6.2, 0.0, 0.0, 1},  // just below 2 pi: in view a turn lower
      {&near_zero, 5.9, 0.0, 0.0, 0},
      {&near_zero, 5.9, 0.0, 0.25, 1},
      {&view, nan, 0.3, 0.0, 0},
      {&view, 1.2, nan, 0.0, 0},
  };
  for (const Case& c : cases) {
    const double place[2] = {c.ra, c.dec};
    EXPECT_EQ(body_in_view(place, c.view, c.margin), c.in_view) << c.ra << " " << c.dec << " " << c.margin;
  }
}

class DiscTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    allocate_body_table();
    chart_ = std::make_unique<ChartInfo>();
    chart_->width = 200;
    chart_->height = 100;
  }
  void TearDown() override {
    MEM_FREE(body_table);
    body_table = nullptr;
  }
  static void put(int body, double x, double y, double r, double distance = 5.0) {
    BodyRecord& record = body_table[body];
    record.in_view = 1;
    record.disc_x = x;
    record.disc_y = y;
    record.disc_radius = r;
    record.distance = distance;
  }
  std::unique_ptr<ChartInfo> chart_;
};

TEST_F(DiscTablesTest, PlanetOnChartIsTheOneWhoseDiscReachesIn) {
  EXPECT_EQ(find_planet_on_chart(chart_.get()), -1);
  put(kJupiter, 100, 50, 5);
  EXPECT_EQ(find_planet_on_chart(chart_.get()), kJupiter);
  // Squares that only touch the chart's edges do not reach in.
  put(6, -5, 50, 5);
  put(7, 205, 50, 5);
  put(8, 100, -5, 5);
  put(9, 100, 105, 5);
  EXPECT_EQ(find_planet_on_chart(chart_.get()), kJupiter);
  // A body not drawn does not count.
  put(4, 100, 50, 5);
  body_table[4].in_view = 0;
  EXPECT_EQ(find_planet_on_chart(chart_.get()), kJupiter);
  // Two that reach in: none, unless the last identified object was a body
  // or a surface feature.
  put(6, -4, 50, 5);
  EXPECT_EQ(find_planet_on_chart(chart_.get()), -1);
  chart_->found.type = FOUND_BODY;
  chart_->found.number = 6;
  EXPECT_EQ(find_planet_on_chart(chart_.get()), 6);
  chart_->found.type = FOUND_SURFACE_FEATURE;
  chart_->found.number = 4;
  EXPECT_EQ(find_planet_on_chart(chart_.get()), 4);
  chart_->found.type = FOUND_GSC_STAR;
  EXPECT_EQ(find_planet_on_chart(chart_.get()), -1);
}

// Where two discs overlap the point is on the front one; a disc hides an
// object only when it is nearer.
TEST_F(DiscTablesTest, DiscAtAPointIsTheFrontOne) {
  const double any = 1e20;
  // The discs gathered once for a pass (BodyDiscs) answer as the table does.
  const auto find_body_disc_at = [](double x, double y, double max_distance) {
    const int gathered = BodyDiscs().at(x, y, max_distance);
    EXPECT_EQ(gathered, ::find_body_disc_at(x, y, max_distance)) << x << " " << y << " " << max_distance;
    return gathered;
  };
  put(kJupiter, 100, 50, 20, 5.0);
  put(11, 105, 50, 3, 4.9990);  // Io in front of Jupiter
  EXPECT_EQ(find_body_disc_at(105, 50, any), 11);
  EXPECT_EQ(find_body_disc_at(95, 50, any), kJupiter);
  body_table[11].distance = 5.0010;  // behind it
  EXPECT_EQ(find_body_disc_at(105, 50, any), kJupiter);
  body_table[11].distance = 5.0;  // equally near: the lower number
  EXPECT_EQ(find_body_disc_at(105, 50, any), kJupiter);

  // Strictly inside: the rim itself is off the disc.
  EXPECT_EQ(find_body_disc_at(120, 50, any), -1);
  EXPECT_EQ(find_body_disc_at(119.9, 50, any), kJupiter);

  // An object at 6 AU behind the disc is hidden, one at 3 AU is not; the
  // distance test is strict.
  body_table[11].distance = 4.999;
  EXPECT_EQ(find_body_disc_at(90, 55, 6.0), kJupiter);
  EXPECT_EQ(find_body_disc_at(90, 55, 3.0), -1);
  EXPECT_EQ(find_body_disc_at(90, 55, 5.0), -1);
  EXPECT_EQ(find_body_disc_at(105, 50, 5.0), 11);
  body_table[11].in_view = 0;
  EXPECT_EQ(find_body_disc_at(105, 50, any), kJupiter);
}

}  // namespace
