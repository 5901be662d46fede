#include "engine/sky/projection_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/runtime/heap.h"
#include "engine/sky/projection.h"
#include "engine/sky/zoom.h"
#include "ephix/angles.h"

namespace {

// A zeroed 1920 x 1080 chart at a whole zoom level, centred on the true
// (alpha, delta) in degrees.
std::unique_ptr<ChartInfo> make_chart(int type, int level, double alpha0, double delta0, double rotation = 0.0,
                                      bool mirrored = false) {
  auto chart = std::make_unique<ChartInfo>();
  chart->width = 1920;
  chart->height = 1080;
  chart->zoom_widths = ZOOM_WIDTHS;
  ProjectionInfo& p = chart->projection;
  p.type = type;
  p.centre_ra = angles::TWO_PI - alpha0 * angles::RADIANS_PER_DEGREE;
  p.centre_dec = delta0 * angles::RADIANS_PER_DEGREE;
  p.centre_x = 960.0;
  p.centre_y = 540.0;
  p.right = 1920.0;
  p.top = 1080.0;
  p.scale = scale_at_level(chart.get(), level);
  p.rotation = rotation;
  p.orientation = mirrored ? -1.0 : 1.0;
  init_projection(&p);
  return chart;
}

class FastprojTest : public ::testing::Test {
 protected:
  void SetUp() override { start_blocks_ = heap_block_count; }
  void TearDown() override {
    build_fastproj_grid(nullptr, nullptr, nullptr);
    set_heap_fault_injector(nullptr);
    EXPECT_EQ(heap_block_count, start_blocks_) << "the grid was left behind";
  }
  uint32_t start_blocks_ = 0;
};

struct FieldCase {
  int type;
  double rotation;
  bool mirrored;
  double alpha0, delta0;  // chart centre, true RA and dec in degrees
};

// Orthographic without a turn takes the shortcut of the grid builder; the
// turned and mirrored cases go through project_point node by node.
const FieldCase kFieldCases[] = {
    {PROJECTION_ORTHOGRAPHIC, 0.0, false, 83.6, 22.0},
    {PROJECTION_ORTHOGRAPHIC, 0.0, true, 200.0, 60.0},
    {PROJECTION_ORTHOGRAPHIC, 0.3, false, 10.0, -40.0},
    {PROJECTION_GNOMONIC, 0.0, false, 83.6, 22.0},
    {PROJECTION_GNOMONIC, -0.7, true, 200.0, 70.0},
    {PROJECTION_STEREOGRAPHIC, 0.0, false, 83.6, 22.0},
    {PROJECTION_STEREOGRAPHIC, 0.5, true, 300.0, -65.0},
    {PROJECTION_AZIMUTHAL_EQUIDISTANT, 0.0, false, 83.6, 45.0},
    {PROJECTION_AZIMUTHAL_EQUIDISTANT, 1.0, false, 150.0, -10.0},
    {PROJECTION_PLATE_CARREE, 0.0, false, 83.6, 22.0},
    {PROJECTION_PLATE_CARREE, 0.2, true, 250.0, -30.0},
};

// Zoom levels with the tile size (degrees) of the catalogue regions drawn
// there: large regions on wide fields, small ones when zoomed in.
struct LevelCase {
  int level;
  double tile_ra, tile_dec;
};
const LevelCase kLevels[] = {{2, 10.0, 10.0}, {5, 10.0, 4.0}, {8, 4.0, 4.0}, {11, 2.0, 2.0}};

// A tile of the level's size whose low corner lies a little off the chart
// centre, so that the centre falls inside a cell.
void tile_off_centre(const ProjectionInfo& p, const LevelCase& l, double lo[2], double hi[2]) {
  lo[0] = p.centre_ra - 0.37 * l.tile_ra * angles::RADIANS_PER_DEGREE;
  lo[1] = p.centre_dec - 0.41 * l.tile_dec * angles::RADIANS_PER_DEGREE;
  hi[0] = lo[0] + l.tile_ra * angles::RADIANS_PER_DEGREE;
  hi[1] = lo[1] + l.tile_dec * angles::RADIANS_PER_DEGREE;
}

// Over a tile around the chart centre, every offset that lands on the chart
// is placed by the grid within one pixel of the exact projection's pixel.
TEST_F(FastprojTest, GridPlacesPointsWithinOnePixelOfTheProjection) {
  for (const FieldCase& f : kFieldCases) {
    for (const LevelCase& l : kLevels) {
      SCOPED_TRACE(testing::Message() << "type " << f.type << " rotation " << f.rotation << " mirrored " << f.mirrored
                                      << " centre " << f.alpha0 << "," << f.delta0 << " level " << l.level);
      auto chart = make_chart(f.type, l.level, f.alpha0, f.delta0, f.rotation, f.mirrored);
      const ProjectionInfo& p = chart->projection;
      double lo[2], hi[2];
      tile_off_centre(p, l, lo, hi);
      ASSERT_EQ(build_fastproj_grid(lo, hi, &p), 0);

      int compared = 0;
      double worst = 0.0;
      for (uint32_t su = 0; su <= 65536; su += 512) {
        for (uint32_t sv = 0; sv <= 65536; sv += 512) {
          const uint16_t u = static_cast<uint16_t>(std::min(su, 65535u));
          const uint16_t v = static_cast<uint16_t>(std::min(sv, 65535u));
          const double sky[2] = {lo[0] + (hi[0] - lo[0]) * u / 65536.0, lo[1] + (hi[1] - lo[1]) * v / 65536.0};
          double exact[2];
          if (project_point(&p, exact, sky) != 0) continue;
          if (exact[0] < 0 || exact[0] >= 1920 || exact[1] < 0 || exact[1] >= 1080) continue;
          int32_t fast[2];
          project_fastproj_point(fast, u, v);
          const double dx = std::fabs(fast[0] - std::floor(exact[0]));
          const double dy = std::fabs(fast[1] - std::floor(exact[1]));
          worst = std::max(worst, std::max(dx, dy));
          ++compared;
        }
      }
      EXPECT_GT(compared, 200) << "too few points on the chart";
      EXPECT_LE(worst, 1.0);
    }
  }
}

// Every node of the grid is the projection's pixel of its sky point rounded
// to the nearest, to the bit, whichever way the builder gets there (a
// table of row and column sines for the azimuthal laws, the projection
// node by node for the rest).  The unturned orthographic case has its own
// law and is held to the pixel by the test above.
TEST_F(FastprojTest, GridNodesAreTheProjectionsPixelsRounded) {
  auto rounded = [](double v) {
    const double r = std::floor(v + 0.5);
    return r >= 32767 ? 32767 : r > -32767 ? int32_t(r) : -32767;
  };
  for (const FieldCase& f : kFieldCases) {
    if (f.type == PROJECTION_ORTHOGRAPHIC && f.rotation == 0.0) continue;
    for (const LevelCase& l : kLevels) {
      SCOPED_TRACE(testing::Message() << "type " << f.type << " rotation " << f.rotation << " mirrored " << f.mirrored
                                      << " centre " << f.alpha0 << "," << f.delta0 << " level " << l.level);
      auto chart = make_chart(f.type, l.level, f.alpha0, f.delta0, f.rotation, f.mirrored);
      const ProjectionInfo& p = chart->projection;
      double lo[2], hi[2];
      tile_off_centre(p, l, lo, hi);
      build_fastproj_grid(lo, hi, &p);
      int columns = 0, rows = 0;
      get_fastproj_grid_size(&columns, &rows);
      ASSERT_GT(columns, 0);
      const int ex = int(std::log2(columns)), ey = int(std::log2(rows));
      for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
          const double sky[2] = {lo[0] + uint32_t(i) * (hi[0] - lo[0]) / uint32_t(columns),
                                 lo[1] + uint32_t(j) * (hi[1] - lo[1]) / uint32_t(rows)};
          double exact[2];
          project_point(&p, exact, sky);
          int32_t node[2];
          project_fastproj_point(node, uint16_t(i << (16 - ex)), uint16_t(j << (16 - ey)));
          ASSERT_EQ(node[0], rounded(exact[0])) << "node " << i << "," << j;
          ASSERT_EQ(node[1], rounded(exact[1])) << "node " << i << "," << j;
        }
      }
    }
  }
}

// The grid's cells: a quarter of the base step at most, the base being
// 1 degree, or 3 degrees for a tile more than 5 degrees tall.
TEST_F(FastprojTest, GridCellsFollowTheTileSize) {
  struct Case {
    double ra_deg, dec_deg;
    int columns, rows;
  };
  const Case cases[] = {
      {10.0, 2.0, 64, 8},                         // base 1: 16 >= 10, 2 >= 2
      {4.0, 8.0, 8, 16},                          // base 3: 6 >= 4, 12 >= 8
      {1.0, 1.0, 4, 4},                           // exactly the base
      {1.01, 0.5, 8, 4},                          // just over it
      {-10.0, -2.0, 64, 8},                       // corners the other way round
      {0.0, 0.0, 4, 4},     {12.0, 5.0, 64, 32},  // 5 degrees tall is not tall yet
      {11.0, 5.01, 16, 8},  {360.0, 4.9, 2048, 32},
  };
  auto chart = make_chart(PROJECTION_STEREOGRAPHIC, 3, 83.6, 22.0);
  const ProjectionInfo& p = chart->projection;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ra_deg << " x " << c.dec_deg);
    // From (0, 0), so that the spans are the exact multiples of a degree.
    const double lo[2] = {0.0, 0.0};
    const double hi[2] = {c.ra_deg * angles::RADIANS_PER_DEGREE, c.dec_deg * angles::RADIANS_PER_DEGREE};
    build_fastproj_grid(lo, hi, &p);
    int columns = -1, rows = -1;
    get_fastproj_grid_size(&columns, &rows);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
  }
}

// The corners: offset 0 is the low corner's rounded pixel; the last offset
// lies just short of the node of the high RA edge.
TEST_F(FastprojTest, OffsetsSpanTheTileFromItsLowCorner) {
  auto chart = make_chart(PROJECTION_STEREOGRAPHIC, 6, 83.6, 22.0, 0.2);
  const ProjectionInfo& p = chart->projection;
  const double lo[2] = {p.centre_ra - 0.5 * angles::RADIANS_PER_DEGREE,
                        p.centre_dec - 0.5 * angles::RADIANS_PER_DEGREE};
  const double hi[2] = {lo[0] + angles::RADIANS_PER_DEGREE, lo[1] + angles::RADIANS_PER_DEGREE};
  ASSERT_EQ(build_fastproj_grid(lo, hi, &p), 0);

  double exact[2];
  project_point(&p, exact, lo);
  int32_t fast[2];
  project_fastproj_point(fast, 0, 0);
  EXPECT_EQ(fast[0], std::floor(exact[0] + 0.5));
  EXPECT_EQ(fast[1], std::floor(exact[1] + 0.5));

  const double high_ra_edge[2] = {hi[0], lo[1]};
  project_point(&p, exact, high_ra_edge);
  const int32_t edge_x = static_cast<int32_t>(std::floor(exact[0] + 0.5));
  project_fastproj_point(fast, 0xFFFF, 0);
  // Scale ~ 2300 pixels per degree: the last offset is 1/65536 of the tile
  // (0.035 pixel) short of the edge.
  EXPECT_LE(fast[0], edge_x);
  EXPECT_GE(fast[0], edge_x - 1);
}

// A cell far wider than 32767 pixels: node differences near 65534 times
// fractions near 65535 need 64-bit products; the interpolated points stay
// between the cell's nodes and move steadily across it.
TEST_F(FastprojTest, WideCellsInterpolateWithoutOverflow) {
  auto chart = make_chart(PROJECTION_STEREOGRAPHIC, 3, 83.6, 0.0);
  ProjectionInfo& p = chart->projection;
  p.scale = 2.0e7;  // 350000 pixels per degree: each 0.25 degree cell saturates
  init_projection(&p);
  const double lo[2] = {p.centre_ra - 0.125 * angles::RADIANS_PER_DEGREE, p.centre_dec};
  const double hi[2] = {lo[0] + 1.0 * angles::RADIANS_PER_DEGREE, lo[1] + 1.0 * angles::RADIANS_PER_DEGREE};
  ASSERT_EQ(build_fastproj_grid(lo, hi, &p), 0);
  int32_t first[2], last[2];
  project_fastproj_point(first, 0, 0);
  project_fastproj_point(last, 16383, 0);  // the end of the first cell
  EXPECT_EQ(first[0], -32767);
  EXPECT_EQ(last[0], 32763);  // -32767 + floor(65534 * 65532 / 65536)
  int32_t previous = first[0];
  for (uint16_t u = 0; u < 16384; u += 256) {
    int32_t xy[2];
    project_fastproj_point(xy, u, 0);
    EXPECT_GE(xy[0], previous);
    EXPECT_LE(xy[0], 32767);
    previous = xy[0];
  }
}

// The mask names every side of the chart that the whole tile lies beyond.
TEST_F(FastprojTest, TilesOffTheChartReportTheirSides) {
  auto chart = make_chart(PROJECTION_STEREOGRAPHIC, 5, 83.6, 22.0);  // 11.25 degrees across 1080 rows
  const ProjectionInfo& p = chart->projection;
  struct Case {
    double dra, ddec;  // offset of the tile's low corner from the centre, degrees
    int mask;
  };
  const Case cases[] = {
      {-0.5, -0.5, 0},   // over the centre
      {-30.0, -0.5, 1},  // left: lower reversed RA is to the left
      {-0.5, -20.0, 2}, {25.0, -0.5, 4}, {-0.5, 15.0, 8}, {-30.0, 15.0, 9}, {25.0, -20.0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dra << ", " << c.ddec);
    const double lo[2] = {p.centre_ra + c.dra * angles::RADIANS_PER_DEGREE,
                          p.centre_dec + c.ddec * angles::RADIANS_PER_DEGREE};
    const double hi[2] = {lo[0] + angles::RADIANS_PER_DEGREE, lo[1] + angles::RADIANS_PER_DEGREE};
    EXPECT_EQ(build_fastproj_grid(lo, hi, &p), c.mask);
  }
}

// The grid is one heap block, kept for the next tile while it is large
// enough and freed by a null corner; when a larger one cannot be had the
// tile counts as off the chart.
TEST_F(FastprojTest, GridIsOneBlockAndFailsAsOffTheChart) {
  auto chart = make_chart(PROJECTION_STEREOGRAPHIC, 5, 83.6, 22.0);
  const ProjectionInfo& p = chart->projection;
  const double lo[2] = {p.centre_ra, p.centre_dec};
  const double hi[2] = {lo[0] + angles::RADIANS_PER_DEGREE, lo[1] + angles::RADIANS_PER_DEGREE};
  const double wide[2] = {lo[0] + 4 * angles::RADIANS_PER_DEGREE, lo[1] + angles::RADIANS_PER_DEGREE};
  ASSERT_EQ(build_fastproj_grid(lo, hi, &p), 0);
  EXPECT_EQ(heap_block_count, start_blocks_ + 1);
  ASSERT_EQ(build_fastproj_grid(lo, wide, &p), 0);
  EXPECT_EQ(heap_block_count, start_blocks_ + 1);
  ASSERT_EQ(build_fastproj_grid(lo, hi, &p), 0);
  EXPECT_EQ(heap_block_count, start_blocks_ + 1);
  EXPECT_EQ(build_fastproj_grid(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(heap_block_count, start_blocks_);

  ASSERT_EQ(build_fastproj_grid(lo, hi, &p), 0);
  set_heap_fault_injector([](uint32_t) { return true; });
  EXPECT_EQ(build_fastproj_grid(lo, wide, &p), 15);
  EXPECT_EQ(heap_block_count, start_blocks_);
  int columns = -1, rows = -1;
  get_fastproj_grid_size(&columns, &rows);
  EXPECT_EQ(columns, 0);
  EXPECT_EQ(rows, 0);
}

// ---------------------------------------------------------------- pixels

TEST(ProjectToPixel, TruncatesTowardZeroClampsAndCountsRowsFromTheTop) {
  auto chart = std::make_unique<ChartInfo>();
  chart->height = 100;
  // The linear map: x = ra / 0.001, y = 1.2 dec / 0.001 from the origin.
  chart->projection.linear_scale = 0.001;
  struct Case {
    double ra, dec;
    int x, y;
  };
  const Case cases[] = {
      {0.0057, 0.0, 5, 100},   {-0.0057, 0.0, -5, 100},       {0.0, 0.005, 0, 94},  // projected y 6: row 94
      {0.0, 0.1, 0, -20},     // projected y 120 lies above the top
      {0.0, 0.09125, 0, -9},  // 100 - 109.5 = -9.5 truncates to -9
      {40.0, 0.0, 32767, 100}, {-40.0, 30.0, -32767, -32767}, {0.0, -30.0, 0, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ra << ", " << c.dec);
    const double point[2] = {c.ra, c.dec};
    int x = 0, y = 0;
    EXPECT_EQ(project_to_pixel(chart.get(), point, &x, &y), 0);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(ProjectToPixel, PassesOnTheLimbResult) {
  auto chart = make_chart(PROJECTION_ORTHOGRAPHIC, 3, 83.6, 22.0);
  const double behind[2] = {chart->projection.centre_ra + angles::PI, -chart->projection.centre_dec};
  int x = 0, y = 0;
  EXPECT_EQ(project_to_pixel(chart.get(), behind, &x, &y), -1);
  const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
  EXPECT_EQ(project_to_pixel(chart.get(), centre, &x, &y), 0);
  EXPECT_EQ(x, 960);
  EXPECT_EQ(y, 540);
}

// With the declination's cosine and sine given, a point's pixel and
// result are project_to_pixel's, on every law and the projections that
// take the long way (a frame, the plate carree, the linear map), for
// points all over the sky, behind the limb too.
TEST(ProjectToPixel, TheDeclinationsTermsGiveTheSamePixels) {
  const double frame[9] = {0.8, 0.6, 0.0, -0.6, 0.8, 0.0, 0.0, 0.0, 1.0};
  struct View {
    int type, level;
    double alpha0, delta0, rotation;
    bool mirrored, framed, linear;
  };
  const View views[] = {
      {PROJECTION_STEREOGRAPHIC, 1, 83.6, 51.0, 0.0, false, false, false},
      {PROJECTION_STEREOGRAPHIC, 5, 10.0, -30.0, 0.7, true, false, false},
      {PROJECTION_ORTHOGRAPHIC, 3, 200.0, 89.0, 0.0, false, false, false},
      {PROJECTION_GNOMONIC, 5, 300.0, 5.0, -1.1, false, false, false},
      {PROJECTION_AZIMUTHAL_EQUIDISTANT, 2, 120.0, -60.0, 0.0, true, false, false},
      {PROJECTION_STEREOGRAPHIC, 4, 83.6, 22.0, 0.0, false, true, false},
      {PROJECTION_PLATE_CARREE, 2, 83.6, 22.0, 0.0, false, false, false},
      {PROJECTION_STEREOGRAPHIC, 1, 0.0, 0.0, 0.0, false, false, true},
  };
  for (const View& v : views) {
    auto chart = make_chart(v.type, v.level, v.alpha0, v.delta0, v.rotation, v.mirrored);
    if (v.framed) chart->projection.frame_matrix = frame;
    if (v.linear) chart->projection.linear_scale = 0.002;
    int differ = 0, shown = 0;
    for (double dec = -89.5; dec < 90.0; dec += 1.7) {
      for (double ra = 0.0; ra < 360.0; ra += 2.3) {
        const double point[2] = {ra * angles::RADIANS_PER_DEGREE, dec * angles::RADIANS_PER_DEGREE};
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const int r0 = project_to_pixel(chart.get(), point, &x0, &y0);
        const int r1 =
            project_to_pixel_with_dec_terms(chart.get(), point, std::cos(point[1]), std::sin(point[1]), &x1, &y1);
        differ += r0 != r1 || x0 != x1 || y0 != y1;
        shown += r0 == 0 && x0 >= 0 && x0 < 1920 && y0 >= 0 && y0 < 1080;
      }
    }
    EXPECT_EQ(differ, 0) << "view of type " << v.type << " at level " << v.level;
    EXPECT_GT(shown, 10) << "view of type " << v.type << " at level " << v.level;
  }
}

TEST(IntHypot, FloorsTheRootAndSaturates) {
  struct Case {
    int dx, dy, d;
  };
  const Case cases[] = {
      {0, 0, 0},
      {3, 4, 5},
      {-3, -4, 5},
      {1, 1, 1},
      {100, 100, 141},
      {-5, 12, 13},
      {32700, 0, 32700},
      {0, -32700, 32700},
      {23170, 23170, 32767},  // 32767.3
      {30000, 30000, 32767},
      {40000, 0, 32700},
      {0, -32701, 32700},
      {5, -40000, 32700},
  };
  for (const Case& c : cases) EXPECT_EQ(int_hypot(c.dx, c.dy), c.d) << c.dx << ", " << c.dy;
}

TEST(SegmentDistances, NearestPointOfASegment) {
  struct Case {
    int px, py, ax, ay, bx, by;
    int d2, fx, fy;
  };
  const Case cases[] = {
      {5, 3, 0, 0, 10, 0, 9, 5, 0},         // foot inside
      {-4, 3, 0, 0, 10, 0, 25, 0, 0},       // before A
      {13, 4, 0, 0, 10, 0, 25, 10, 0},      // beyond B
      {0, 0, 0, 0, 10, 0, 0, 0, 0},         // on A
      {2, 7, 5, 5, 5, 5, 13, 5, 5},         // a point segment
      {10, 0, -10, 0, 10, 20, 200, 0, 10},  // foot on a diagonal
      {1, 4, 0, 0, 3, 9, 1, 2, 4},          // B - (3, 9) * 51 / 90 with the step truncated to (1, 5)
      {-32767, -32767, 32767, 32767, 32767, 32767, 1073676289, 32767, 32767},  // clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "P " << c.px << "," << c.py << " A " << c.ax << "," << c.ay << " B " << c.bx
                                    << "," << c.by);
    int fx = -99, fy = -99;
    EXPECT_EQ(point_segment_dist2(c.px, c.py, c.ax, c.ay, c.bx, c.by, &fx, &fy), c.d2);
    EXPECT_EQ(fx, c.fx);
    EXPECT_EQ(fy, c.fy);
    EXPECT_EQ(point_segment_dist2(c.px, c.py, c.ax, c.ay, c.bx, c.by, nullptr, nullptr), c.d2);
  }
}

TEST(SegmentDistances, DistanceOfTheOriginFromASegment) {
  struct Case {
    int x1, y1, x2, y2, d2;
  };
  const Case cases[] = {
      {-5, 3, 5, 3, 9},     // crosses above the origin
      {2, 1, 6, 4, 5},      // pointing away: the first end
      {6, 4, 2, 1, 5},      // pointing at the origin: the second end
      {-5, 0, 5, 0, 0},     // through the origin
      {3, 4, 3, 4, 25},     // a point
      {-10, 7, 10, 8, 56},  // 22500 / 401 = 56.1
      {-65534, 40000, 65534, 40000, 1073676289},
      {65534, 65534, 65534, 65534, 1073676289},
  };
  for (const Case& c : cases)
    EXPECT_EQ(segment_dist2_from_origin(c.x1, c.y1, c.x2, c.y2), c.d2)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

// ---------------------------------------------------------------- hit tests

// An identify pass as the layer driver starts it: best 10000, a fresh
// click (lower bound -1), epsilon 0.
class HitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chart_ = std::make_unique<ChartInfo>();
    chart_->height = 400;
    chart_->found.click_x = 100;
    chart_->found.click_y = 300;  // from the bottom: screen row 100
    start_pass(-1.0);
  }
  void start_pass(double lower_bound) {
    chart_->best_distance = 10000.0;
    chart_->lower_bound = lower_bound;
    hit_test_epsilon = 0.0;
  }
  std::unique_ptr<ChartInfo> chart_;
};

TEST_F(HitTest, PointOnTheClickIsFoundWithTheEpsilonAsDistance) {
  EXPECT_EQ(hit_test_point(chart_.get(), 100, 100), 1);
  EXPECT_DOUBLE_EQ(chart_->best_distance, 1e-5);
  EXPECT_EQ(chart_->found.found_x, 100);
  EXPECT_EQ(chart_->found.found_y, 300);
  EXPECT_EQ(chart_->found.hit_kind, -1);
}

// Two stars 5 pixels away and one 8 away: the first tested of the two
// wins, and each request for the next object (lower bound = the previous
// best) steps to the next in distance and then in testing order.
TEST_F(HitTest, TiesGoToTheFirstTestedAndNextObjectStepsOutward) {
  const int stars[3][2] = {{103, 104}, {96, 97}, {100, 108}};  // distances 5, 5, 8
  auto pass = [&] {
    int found = -1;
    for (int i = 0; i < 3; ++i) {
      if (hit_test_point(chart_.get(), stars[i][0], stars[i][1])) found = i;
    }
    return found;
  };
  const int expected[] = {0, 1, 2, -1};
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    const double previous = chart_->best_distance;
    if (step > 0) start_pass(previous);
    EXPECT_EQ(pass(), expected[step]);
    if (expected[step] < 0) {
      EXPECT_EQ(chart_->best_distance, 10000.0);
      continue;
    }
    EXPECT_NEAR(chart_->best_distance, step < 2 ? 5.0 : 8.0, 1e-4);
    EXPECT_EQ(chart_->found.found_x, stars[expected[step]][0]);
    EXPECT_EQ(chart_->found.found_y, 400 - stars[expected[step]][1]);
  }
}

TEST_F(HitTest, SegmentThroughTheClickScoresOne) {
  EXPECT_EQ(hit_test_segment(chart_.get(), 90, 90, 110, 110), 1);
  EXPECT_DOUBLE_EQ(chart_->best_distance, 1.0 + 1e-5);
  // Both ends relative to the click.
  EXPECT_EQ(chart_->found.found_x, -10);
  EXPECT_EQ(chart_->found.found_y, -10);
  EXPECT_EQ(chart_->found.aux[0], 10);
  EXPECT_EQ(chart_->found.aux[1], 10);
  EXPECT_EQ(chart_->found.hit_kind, -1);

  // A segment 4 pixels off: sqrt(1 + 1.1 * 16) = 4.31, farther than the
  // first and rejected; in the next-object pass it is found.
  EXPECT_EQ(hit_test_segment(chart_.get(), 80, 104, 120, 104), 0);
  start_pass(chart_->best_distance);
  EXPECT_EQ(hit_test_segment(chart_.get(), 90, 90, 110, 110), 0);
  EXPECT_EQ(hit_test_segment(chart_.get(), 80, 104, 120, 104), 1);
  EXPECT_NEAR(chart_->best_distance, std::sqrt(1.0 + 1.1 * 16), 1e-4);
  EXPECT_EQ(chart_->found.found_y, 4);
}

// Points and segments are scored on one scale and share the epsilon.
TEST_F(HitTest, PointsAndSegmentsCompeteOnOneScale) {
  EXPECT_EQ(hit_test_point(chart_.get(), 102, 100), 1);           // 2 + 1e-5
  EXPECT_EQ(hit_test_segment(chart_.get(), 99, 90, 99, 110), 1);  // sqrt(2.1) + 2e-5 = 1.449
  EXPECT_EQ(hit_test_point(chart_.get(), 101, 100), 1);           // 1 + 3e-5
  EXPECT_DOUBLE_EQ(hit_test_epsilon, 3e-5);
  EXPECT_EQ(chart_->found.found_x, 101);
}

}  // namespace
