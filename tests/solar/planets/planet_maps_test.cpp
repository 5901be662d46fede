// Discs drawn from surface maps: the map and ring-profile files, the lit
// globe with its shadows, Saturn's rings, the surface features and grid,
// and the planetographic place under a click.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "datagen/planet_map_writer.h"
#include "engine/chart/chart.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection_grid.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/text/language_texts.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/drawing/palette.h"
#include "engine/text/object_names.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "solar/positions/body_positions.h"
#include "solar/planets/body_drawing.h"
#include "solar/planets/planet_services.h"
#include "solar/positions/body_services.h"
#include "tests/solar/planet_drawing_fixture.h"
#include "tools/planet-maps/body_maps.h"

namespace {

using platform::Colour;
using platform::RasterContext;

constexpr int kMars = 4, kJupiter = 5, kSaturn = 6, kGanymede = 13;
constexpr double kDeg = angles::RADIANS_PER_DEGREE;

// A map of one level whose pixel (row, column) is pick(row, column).
std::string one_level_map(int width, int height, const std::vector<uint8_t>& palette,
                          const std::function<uint8_t(int, int)>& pick) {
  PlanetMapLevel level;
  level.width = width;
  level.height = height;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) level.pixels.push_back(pick(r, c));
  return planet_map_bytes({level}, palette);
}

// Palette entries 0 grey, 1 red, 2 blue (6-bit levels).
std::vector<uint8_t> test_palette() {
  std::vector<uint8_t> p(768, 0);
  p[0] = p[1] = p[2] = 40;
  p[3] = 63;
  p[8] = 63;
  return p;
}

// The map row and column of a planetographic place (east longitude).
int map_row(int height, double lat) { return static_cast<int>(std::floor(-(height / 2) * std::sin(lat))) + height / 2; }
int map_column(int width, double east) { return static_cast<int>((east + angles::PI) * (width - 1) / angles::TWO_PI); }

int red(Colour c) { return static_cast<int>(c & 0xFF); }
int green(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

class PlanetMapTest : public PlanetDrawingTest {
 protected:
  void SetUp() override {
    PlanetDrawingTest::SetUp();
    chart_->planet_map_rgb = {0x00FFFF, 0xFFFFFF, 0x808080};
  }
  void write_data(const std::string& name, const std::string& bytes) { work_.write("data/" + name, bytes); }
  // Centres the chart on the body and draws it from its map.
  void draw_from_map(RasterContext& dc, int body, double jd, double scale, int size = 240) {
    centre_on(body, jd, scale, size, size);
    set_view_vectors(chart_);
    PLANET_MAP_OPTIONS[body] = 0;
    draw(&dc, jd);
    ASSERT_TRUE(body_table[body].in_view);
  }
  // The Moon of the shipped map, full (2024 January 25, 17:54 UT), drawn
  // at the scale in the middle of a square raster.
  void draw_shipped_full_moon(RasterContext& dc, double scale) {
    work_.write("data/vsop/planet10.qwe",
                testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/planet10.qwe"));
    draw_from_map(dc, BODY_MOON, 2460335.246, scale, dc.width());
  }
  // The pixel at which a planetographic place (east longitude) is drawn.
  bool place_pixel(int body, double lat, double east, int* x, int* y, double* view = nullptr) {
    const BodyRecord& rec = body_table[body];
    double O[3][3];
    if (ephix::body_orientation(body, 2, rec.computed_jd - rec.distance * LIGHT_DAYS_PER_AU, O) != 0) return false;
    double radec[2], sun;
    const double v = feature_to_sky(radec, &sun, O, lat, -east, body);
    if (view) *view = v;
    return project_to_pixel(chart_, radec, x, y) == 0;
  }
  // Mean brightness (sum of channels / 3) in a square around (x, y).
  static double mean_level(RasterContext& dc, int x, int y, int half) {
    double sum = 0.0;
    int n = 0;
    for (int j = y - half; j <= y + half; ++j)
      for (int i = x - half; i <= x + half; ++i) {
        const Colour c = dc.get_pixel(i, j);
        sum += (red(c) + green(c) + blue(c)) / 3.0;
        ++n;
      }
    return sum / n;
  }
};

// J. Meeus, Astronomical Algorithms (2nd ed.), example 45.a: Saturn on
// 1992 December 16, 0h TD.
TEST_F(PlanetMapTest, SaturnRingGeometryOfMeeusExample45a) {
  const double td = 2448972.5;
  const double jd = td - ephix::delta_t(td) / 86400.0;
  const double scale = 2.0e7;
  centre_on(kSaturn, jd, scale, 400, 400);
  compute_all_bodies(chart_, jd);
  BodyRecord& saturn = body_table[kSaturn];
  // The tilt sine is that of the line of sight (from the Earth), the
  // opposite of B, the Earth's elevation over the ring plane.
  EXPECT_NEAR(-std::asin(ring_tilt_sine(&saturn)) / kDeg, 16.442, 0.01) << "B";

  saturn.disc_radius = std::asin(BODY_RADIUS_M[kSaturn] / (saturn.distance * METRES_PER_AU)) * scale;
  PhaseGeometry g;
  compute_phase_geometry(chart_, body_table, kSaturn, g);
  // The position angle of the rings' northern minor axis, counted from the
  // north through the east (the screen's y runs down, its x west); the
  // J2000 frame of the chart differs from the date's by some 0.05 degree.
  EXPECT_NEAR(-std::atan2(g[4], g[3]) / kDeg, 6.741, 0.1) << "P";
  // The outer edge at 2.2442 Saturn radii lies 0.6% inside Meeus' 375.35"/delta.
  const double major = 2.0 * std::hypot(g[3], g[4]) / scale * angles::ARCSECONDS_PER_RADIAN;
  EXPECT_NEAR(major, 35.87, 0.25) << "ring major axis, arcseconds";
  EXPECT_NEAR(major * std::fabs(ring_tilt_sine(&saturn)), 10.15, 0.08) << "ring minor axis, arcseconds";
  EXPECT_EQ(std::abs(g[5]), int(256.0 * std::fabs(ring_tilt_sine(&saturn))));
}

TEST_F(PlanetMapTest, MarkerPixelIsDrawnWhereItsFeatureLiesAndAClickReturnsIt) {
  struct Case {
    const char* what;
    int body;
    double jd;  // near opposition: the disc nearly full
  } cases[] = {
      {"Mars", kMars, 2460691.5},
      {"Jupiter, oblate", kJupiter, 2460651.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chart_->grs_longitude = 91.0;  // Jupiter's map not turned
    centre_on(c.body, c.jd, 1.0, 240, 240);
    compute_all_bodies(chart_, c.jd);
    const double angle = std::asin(BODY_RADIUS_M[c.body] / (body_table[c.body].distance * METRES_PER_AU));
    centre_on(c.body, c.jd, 100.0 / angle, 240, 240);
    set_view_vectors(chart_);
    PLANET_MAP_OPTIONS[c.body] = 0;
    // Find the place under the disc's centre first, from a map-less drawing.
    RasterContext blank(chart_->width, chart_->height, 0x000000);
    draw(&blank, c.jd);
    const BodyRecord& rec = body_table[c.body];
    double centre[2];
    ASSERT_EQ(get_planet_surface_loc(chart_, rec.disc_x, chart_->height - rec.disc_y, centre), c.body);
    const double lat = centre[1] + 15.0 * kDeg, east = centre[0] + 25.0 * kDeg;
    const int width = 360, height = 180;
    const int mr = map_row(height, lat), mc = map_column(width, angles::wrap_pi(east));
    char name[24];
    planet_map_name(c.body, 0, name);
    write_data(std::string("vsop/") + (name + 5), one_level_map(width, height, test_palette(), [&](int r, int col) {
                 return static_cast<uint8_t>(std::abs(r - mr) <= 2 && std::abs(col - mc) <= 2 ? 1 : 0);
               }));
    RasterContext dc(chart_->width, chart_->height, 0x000000);
    draw(&dc, c.jd);
    save(dc, c.body == kMars ? "map_marker_mars.png" : "map_marker_jupiter.png");

    int x = 0, y = 0;
    double view = 0.0;
    ASSERT_TRUE(place_pixel(c.body, lat, east, &x, &y, &view));
    EXPECT_GT(view, 0.5) << "the marker faces the observer";
    const Colour at = dc.get_pixel(x, y);
    EXPECT_GT(red(at), 2 * green(at) + 20) << "the marker pixel is red: " << std::hex << at;
    // Away from it the map is grey.
    const Colour off = dc.get_pixel(int(rec.disc_x), int(rec.disc_y));
    EXPECT_NEAR(red(off), green(off), 8);

    double place[2];
    ASSERT_EQ(get_planet_surface_loc(chart_, x + 0.5, chart_->height - (y + 0.5), place), c.body);
    EXPECT_NEAR(angles::wrap_pi(place[0] - east) / kDeg, 0.0, 1.5) << "east longitude";
    EXPECT_NEAR((place[1] - lat) / kDeg, 0.0, 1.5) << "latitude";
  }
}

TEST_F(PlanetMapTest, ClickOutsideEveryDiscOrOnTheLimb) {
  const double jd = 2460691.5;
  centre_on(kMars, jd, 1.0e6);
  set_view_vectors(chart_);
  RasterContext dc(chart_->width, chart_->height, 0x000000);
  draw(&dc, jd);
  const BodyRecord& mars = body_table[kMars];
  ASSERT_GT(mars.disc_radius, 20.0);
  double out[2] = {9.0, 9.0};
  EXPECT_EQ(get_planet_surface_loc(chart_, mars.disc_x + mars.disc_radius + 2.0, chart_->height - mars.disc_y, out),
            -1);
  // Just inside the limb: a place on the limb, 90 degrees from the centre.
  double centre[2], limb[2];
  ASSERT_EQ(get_planet_surface_loc(chart_, mars.disc_x, chart_->height - mars.disc_y, centre), kMars);
  ASSERT_EQ(get_planet_surface_loc(chart_, mars.disc_x + mars.disc_radius * 0.999999, chart_->height - mars.disc_y, limb),
            kMars);
  double d = 0.0;
  const double a[2] = {centre[0], centre[1]}, b[2] = {limb[0], limb[1]};
  const double cosd = std::sin(a[1]) * std::sin(b[1]) + std::cos(a[1]) * std::cos(b[1]) * std::cos(a[0] - b[0]);
  d = std::acos(std::clamp(cosd, -1.0, 1.0));
  EXPECT_NEAR(d / kDeg, 90.0, 0.2);
}

TEST_F(PlanetMapTest, MoonFromItsMapIsNorthUpWithMareCrisiumOnTheRight) {
  RasterContext dc(320, 320, 0x000000);
  draw_shipped_full_moon(dc, 35000.0);
  save(dc, "moon_map_full.png");
  const BodyRecord& moon = body_table[BODY_MOON];
  ASSERT_GT(moon.disc_radius, 100.0);
  int x = 0, y = 0;
  ASSERT_TRUE(place_pixel(BODY_MOON, 17.0 * kDeg, 59.1 * kDeg, &x, &y));
  EXPECT_GT(x, moon.disc_x + 0.6 * moon.disc_radius) << "Mare Crisium lies right of the centre";
  EXPECT_LT(y, moon.disc_y - 0.15 * moon.disc_radius) << "and above it";
  // The dark mare, against the bright highlands where a chart turned half
  // a circle would put it.
  const double crisium = mean_level(dc, x, y, 3);
  const double turned = mean_level(dc, int(2 * moon.disc_x - x), int(2 * moon.disc_y - y), 3);
  EXPECT_LT(crisium + 30.0, turned);
  int north_x = 0, north_y = 0;
  ASSERT_TRUE(place_pixel(BODY_MOON, 80.0 * kDeg, 0.0, &north_x, &north_y));
  EXPECT_LT(north_y, moon.disc_y - 0.8 * moon.disc_radius) << "north up";
}

// The shipped Moon drawn as at zoom level 9 (a disc some 400 pixels in
// radius, from the map's largest level): the full disc holds no black
// spots where the mosaic it was made from has no image.  Its darkest
// ground is mare grey, some 40 levels up; before the holes were filled,
// 328 pixels within 0.8 of the radius were below 16.
TEST_F(PlanetMapTest, TheShippedMoonHasNoBlackHolesOnItsDisc) {
  RasterContext dc(900, 900, 0x000000);
  draw_shipped_full_moon(dc, 140000.0);
  const BodyRecord& moon = body_table[BODY_MOON];
  ASSERT_GT(moon.disc_radius, 380.0);
  int dark = 0, inside = 0;
  const double r = 0.8 * moon.disc_radius;
  for (int y = int(moon.disc_y - r); y <= int(moon.disc_y + r); ++y) {
    for (int x = int(moon.disc_x - r); x <= int(moon.disc_x + r); ++x) {
      if (std::hypot(x - moon.disc_x, y - moon.disc_y) > r) continue;
      ++inside;
      const Colour c = dc.get_pixel(x, y);
      if (red(c) + green(c) + blue(c) < 3 * 16) ++dark;
    }
  }
  ASSERT_GT(inside, 300000);
  save(dc, "moon_map_level_9.png");
  EXPECT_EQ(dark, 0) << "black pixels on the lit disc";
}

TEST_F(PlanetMapTest, GanymedeVariantZeroHasItsHalvesSwapped) {
  const double jd = 2460676.5;
  const int width = 64, height = 32;
  // West half red, east half blue.
  const std::string map =
      one_level_map(width, height, test_palette(), [&](int, int c) { return static_cast<uint8_t>(c < width / 2 ? 1 : 2); });
  char name0[24], name1[24];
  planet_map_name(kGanymede, 0, name0);
  planet_map_name(kGanymede, 1, name1);
  EXPECT_STREQ(name1, "vsop\\planeu13.qwe");
  write_data(std::string("vsop/") + (name0 + 5), map);
  write_data(std::string("vsop/") + (name1 + 5), map);
  std::vector<Colour> centres;
  for (int variant : {0, 1}) {
    RasterContext dc(200, 200, 0x000000);
    centre_on(kGanymede, jd, 1.0e7, 200, 200);
    set_view_vectors(chart_);
    PLANET_MAP_OPTIONS[kGanymede] = static_cast<uint8_t>(variant);
    draw(&dc, jd);
    save(dc, variant == 0 ? "ganymede_variant0.png" : "ganymede_variant1.png");
    const BodyRecord& g = body_table[kGanymede];
    ASSERT_GT(g.disc_radius, 20.0);
    centres.push_back(dc.get_pixel(int(g.disc_x), int(g.disc_y)));
  }
  double centre[2];
  ASSERT_EQ(get_planet_surface_loc(chart_, body_table[kGanymede].disc_x,
                                   chart_->height - body_table[kGanymede].disc_y, centre),
            kGanymede);
  // Variant 1 shows the map as it is: the half of the centre's longitude.
  const bool west = map_column(width, centre[0]) < width / 2;
  EXPECT_EQ(red(centres[1]) > blue(centres[1]), west);
  EXPECT_EQ(red(centres[0]) > blue(centres[0]), !west) << "variant 0 is turned half a circle";
}

TEST_F(PlanetMapTest, MoonInTheUmbraIsDrawnRed) {
  const double jd = 2459891.958;  // 2022 November 8, 10:59 UT: total lunar eclipse
  write_data("vsop/planet10.qwe", one_level_map(64, 32, std::vector<uint8_t>(768, 63), [](int, int) { return uint8_t{0}; }));
  RasterContext dc(240, 240, 0x000000);
  draw_from_map(dc, BODY_MOON, jd, 20000.0);
  save(dc, "moon_umbra.png");
  const BodyRecord& moon = body_table[BODY_MOON];
  const Colour c = dc.get_pixel(int(moon.disc_x), int(moon.disc_y));
  // White at an eighth of its light, green quartered, no blue.
  const uint8_t rgb[3] = {252, 252, 252};
  EXPECT_NEAR(red(c), rgb[0] * 31 / 256, 2) << std::hex << c;
  EXPECT_LE(green(c), red(c) / 3);
  EXPECT_EQ(blue(c), 0);

  // A day later it is out of the shadow: the full default colour.
  RasterContext after(240, 240, 0x000000);
  draw_from_map(after, BODY_MOON, jd + 1.0, 20000.0);
  const Colour lit = after.get_pixel(int(body_table[BODY_MOON].disc_x), int(body_table[BODY_MOON].disc_y));
  EXPECT_EQ(red(lit), rgb[0]);
  EXPECT_EQ(blue(lit), rgb[2]);
}

TEST_F(PlanetMapTest, GreyDeviceShowsTheUmbraAsAnEighthGrey) {
  const double jd = 2459891.958;
  write_data("vsop/planet10.qwe", one_level_map(64, 32, std::vector<uint8_t>(768, 63), [](int, int) { return uint8_t{0}; }));
  RasterContext dc(240, 240, 0x000000);
  centre_on(BODY_MOON, jd, 20000.0);
  set_view_vectors(chart_);
  PLANET_MAP_OPTIONS[BODY_MOON] = 0;
  chart_->device->colour_count = 2;
  draw(&dc, jd);
  const BodyRecord& moon = body_table[BODY_MOON];
  int inside = 0, white = 0;
  for (int y = 0; y < dc.height(); ++y)
    for (int x = 0; x < dc.width(); ++x) {
      if (std::hypot(x - moon.disc_x, y - moon.disc_y) > moon.disc_radius - 3.0) continue;
      ++inside;
      white += dc.get_pixel(x, y) == 0xFFFFFF;
    }
  ASSERT_GT(inside, 1000);
  // Dithered from the grey level 4095 / 8 / 16 = 31 of 255.
  EXPECT_NEAR(double(white) / inside, 31.0 / 255.0, 0.03);
}

int abort_always(ChartInfo*) { return 1; }

TEST_F(PlanetMapTest, AbortBetweenRowsLeavesThePartDrawn) {
  write_data("vsop/planet10.qwe", one_level_map(64, 32, std::vector<uint8_t>(768, 63), [](int, int) { return uint8_t{0}; }));
  RasterContext dc(240, 240, 0x000000);
  centre_on(BODY_MOON, 2460335.246, 9000.0);
  set_view_vectors(chart_);
  PLANET_MAP_OPTIONS[BODY_MOON] = 0;
  chart_->abort_callback = abort_always;
  draw(&dc, 2460335.246);
  chart_->abort_callback = nullptr;
  int rows = 0;
  for (int y = 0; y < dc.height(); ++y) {
    bool any = false;
    for (int x = 0; x < dc.width(); ++x) any = any || dc.get_pixel(x, y) != 0;
    rows += any;
  }
  // The rows down to the first one whose number is a multiple of four.
  EXPECT_GE(rows, 1);
  EXPECT_LE(rows, 4);
}

TEST_F(PlanetMapTest, SaturnRingShadowOnTheGlobeAndTheCassiniDivision) {
  // A plain globe, and the ring profile of the build's Saturn map after it.
  const std::string shipped = testing_support::read_file(std::string(ZORVA_SAMPLE_DATA_DIR) + "/vsop/planet06.qwe");
  ASSERT_GT(shipped.size(), 512u + RING_PROFILE_TRAILER_BYTES);
  std::vector<uint8_t> palette(768, 0);
  palette[0] = 58;
  palette[1] = 52;
  palette[2] = 38;
  write_data("vsop/planet06.qwe", one_level_map(64, 32, palette, [](int, int) { return uint8_t{0}; }) +
                                      shipped.substr(shipped.size() - 512 - RING_PROFILE_TRAILER_BYTES));
  // Saturn moved to 0.6 AU from the Earth, some 60 degrees from the Sun,
  // where the Sun and the Earth lie on opposite sides of its ring plane:
  // the shadow of the rings falls on the half lit face turned to us, the
  // planet's shadow on the rings aside.
  const double jd = 2458690.5;
  RasterContext dc(480, 320, 0x000000);
  centre_on(kSaturn, jd, 1.0, 480, 320);
  put_body(kSaturn, BODY_SUN, 0.6, 1.0, 0.1);
  {
    BodyRecord& s = body_table[kSaturn];
    s.r = std::sqrt(s.position[0] * s.position[0] + s.position[1] * s.position[1] + s.position[2] * s.position[2]);
  }
  compute_all_bodies(chart_, jd);
  const double angle = std::asin(BODY_RADIUS_M[kSaturn] / (body_table[kSaturn].distance * METRES_PER_AU));
  chart_->projection.centre_ra = body_table[kSaturn].ra;
  chart_->projection.centre_dec = body_table[kSaturn].dec;
  chart_->projection.scale = 90.0 / angle;
  init_projection(&chart_->projection);
  set_view_vectors(chart_);
  PLANET_MAP_OPTIONS[kSaturn] = 0;
  draw(&dc, jd);
  save(dc, "saturn_rings.png");
  const BodyRecord& saturn = body_table[kSaturn];
  PhaseGeometry g;
  compute_phase_geometry(chart_, body_table, kSaturn, g);
  ASSERT_GT(std::abs(g[5]), 60);

  // Along the rings' major axis outside the globe: B ring, Cassini
  // division, A ring (the grey level is 190 less the profile byte).
  const double ux = g[3] / std::hypot(g[3], g[4]), uy = g[4] / std::hypot(g[3], g[4]);
  const auto level_at = [&](double radii) {
    const Colour c = dc.get_pixel(int(std::lround(saturn.disc_x + ux * radii * saturn.disc_radius)),
                                  int(std::lround(saturn.disc_y + uy * radii * saturn.disc_radius)));
    return green(c);
  };
  EXPECT_GT(level_at(1.85), 120) << "B ring";
  EXPECT_LT(level_at(1.99), 30) << "Cassini division";
  EXPECT_GT(level_at(2.12), 90) << "A ring";
  EXPECT_EQ(level_at(1.15), 0) << "inside the C ring";

  // On the globe: pixels at the full default colour and at half of it (the
  // rings' shadow), and between two stretches of shadow on one column a
  // lit gap (the Cassini division's).
  const uint8_t rgb[3] = {232, 208, 152};
  const int half = rgb[1] * 127 / 256;
  int full_count = 0, half_count = 0, columns_with_gap = 0;
  for (int x = int(saturn.disc_x - 0.5 * saturn.disc_radius); x <= int(saturn.disc_x + 0.5 * saturn.disc_radius); ++x) {
    std::string states;
    for (int y = int(saturn.disc_y - saturn.disc_radius); y <= int(saturn.disc_y + saturn.disc_radius); ++y) {
      const Colour c = dc.get_pixel(x, y);
      const bool is_full = green(c) == rgb[1] && red(c) == rgb[0];
      const bool is_half = std::abs(green(c) - half) <= 1 && blue(c) < rgb[2];
      full_count += is_full;
      half_count += is_half;
      states += is_full ? 'F' : is_half ? 'H' : '.';
    }
    const size_t h1 = states.find('H');
    const size_t h2 = states.rfind('H');
    if (h1 != std::string::npos && states.substr(h1, h2 - h1).find("HF") != std::string::npos) ++columns_with_gap;
  }
  EXPECT_GT(full_count, 1000);
  EXPECT_GT(half_count, 50) << "the rings' shadow on the globe";
  EXPECT_GT(columns_with_gap, 5) << "the Cassini division casts no shadow";
}

TEST_F(PlanetMapTest, NightSideLightAndContrastStretch) {
  // A uniform white map: the night side shows the night level.
  const double jd = 2460327.662;  // first quarter
  std::vector<uint8_t> palette(768, 63);
  write_data("vsop/planet10.qwe", one_level_map(64, 32, palette, [](int, int) { return uint8_t{0}; }));
  struct Case {
    int map_value;
    int level;  // expected red on the night side: 252 x (night / 16) / 256
  } cases[] = {{0, 252 * (1024 / 16) / 256}, {50, 252 * (2000 / 16) / 256}, {250, 252 * (4000 / 16) / 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map_value);
    chart_->planet_map_value = c.map_value;
    RasterContext dc(240, 240, 0x000000);
    draw_from_map(dc, BODY_MOON, jd, 9000.0);
    const BodyRecord& moon = body_table[BODY_MOON];
    // Both sides of the terminator, a third of the radius from the centre.
    const Colour a = dc.get_pixel(int(moon.disc_x + moon.disc_radius / 2), int(moon.disc_y));
    const Colour b = dc.get_pixel(int(moon.disc_x - moon.disc_radius / 2), int(moon.disc_y));
    const Colour night = red(a) < red(b) ? a : b;
    EXPECT_EQ(red(night), c.level);
    EXPECT_EQ(red(red(a) < red(b) ? b : a), 252);
  }
}

TEST_F(PlanetMapTest, ContrastStretchOfThePalette) {
  // Palette levels 10, 30, 50 are 40, 120 and 200 on the x4 scale.
  std::vector<uint8_t> palette(768, 0);
  palette[0] = 10;
  palette[1] = 30;
  palette[2] = 50;
  write_data("vsop/planet04.qwe", one_level_map(64, 32, palette, [](int, int) { return uint8_t{0}; }));
  struct Case {
    int low, high;
    Colour centre;
  } cases[] = {{0, 0, 0xC87828}, {40, 200, 0xFF7F00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.low);
    chart_->planet_contrast = {c.low, c.high};
    RasterContext dc(240, 240, 0x000000);
    draw_from_map(dc, kMars, 2460691.5, 1.0e6);
    const BodyRecord& mars = body_table[kMars];
    ASSERT_GT(mars.disc_radius, 20.0);
    EXPECT_EQ(dc.get_pixel(int(mars.disc_x), int(mars.disc_y)), c.centre);
  }
}

TEST(PlanetMapNames, VariantsTakeLettersAfterTAndThenPortableOnes) {
  struct Case {
    int body, variant;
    const char* name;
  } cases[] = {{5, 0, "vsop\\planet05.qwe"}, {5, 1, "vsop\\planeu05.qwe"}, {13, 6, "vsop\\planez13.qwe"},
               {3, 7, "vsop\\plane003.qwe"}, {3, 13, "vsop\\plane603.qwe"}, {3, 14, "vsop\\planea03.qwe"}};
  for (const Case& c : cases) {
    char name[24];
    planet_map_name(c.body, c.variant, name);
    EXPECT_STREQ(name, c.name);
  }
  for (int v = 0; v <= 14; ++v) {
    char name[24];
    planet_map_name(95, v, name);
    for (const char* p = name + 5; *p; ++p)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(*p)) || *p == '.') << v << " " << name;
  }
}

// Damaged map files are refused whole, and what was allocated is freed.
class DamagedMapTest : public ChartTest {};

TEST_F(DamagedMapTest, MapFilesThatDoNotFitAreRefused) {
  const std::vector<uint8_t> palette = test_palette();
  const std::string good = one_level_map(16, 8, palette, [](int r, int c) { return static_cast<uint8_t>((r + c) & 1); });
  // The good file with the u16 at `at` changed to v.
  const auto patched = [&](size_t at, int v) {
    std::string s = good;
    s[at] = static_cast<char>(v & 0xff);
    s[at + 1] = static_cast<char>(v >> 8);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", std::string()},
      {"no levels", std::string(2, '\0')},
      {"eleven levels", patched(0, 11)},
      {"width 0", patched(2, 0)},
      {"width 30001", patched(2, 30001)},
      {"level larger than the file", patched(4, 9)},
      {"pixels cut short", good.substr(0, good.size() - 1)},
      {"palette cut short", good.substr(0, 2 + 4 + 100)},
  };
  allocate_body_table();
  const uint32_t blocks = heap_block_count;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    work_.write("planet04.qwe", c.bytes);
    PlanetMap map;
    EXPECT_EQ(load_planet_map(&map, kMars, 8, 1), -1);
    EXPECT_EQ(map.file, nullptr);
    EXPECT_EQ(heap_block_count, blocks);
  }
  work_.write("planet04.qwe", good);
  PlanetMap map;
  ASSERT_EQ(load_planet_map(&map, kMars, 8, 1), 0);
  EXPECT_EQ(map.width, 16);
  EXPECT_EQ(map.height, 8);
  EXPECT_EQ(map.palette[3], 252) << "palette levels times 4";
  for (int r = 0; r <= map.height; ++r) EXPECT_EQ(load_map_rows(&map, r), 0);
  EXPECT_EQ(map.rows[8], map.rows[7]) << "the south pole repeats the last row";
  EXPECT_EQ(map.rows[3][0], 1);
  free_planet_map(&map);
  std::fclose(map.file);
  MEM_FREE(body_table);
  body_table = nullptr;
}

TEST_F(DamagedMapTest, LevelsAreChosenByHeightAndReadInBlocks) {
  std::vector<PlanetMapLevel> levels;
  for (int w : {16, 32, 20000}) {
    PlanetMapLevel level;
    level.width = w;
    level.height = w == 20000 ? 4 : w / 2;
    level.pixels.assign(static_cast<size_t>(level.width) * level.height, static_cast<uint8_t>(w & 0xff));
    for (int r = 0; r < level.height; ++r) level.pixels[static_cast<size_t>(r) * level.width] = static_cast<uint8_t>(r);
    levels.push_back(level);
  }
  // The tallest level last, as the file asks: heights 8, 16 and 4 are not in
  // order, so only the first two matter here.
  levels.pop_back();
  work_.write("planet04.qwe", planet_map_bytes(levels, test_palette()));
  struct Case {
    int wanted, width, height;
  } cases[] = {{1, 16, 8}, {8, 16, 8}, {9, 32, 16}, {500, 32, 16}};
  for (const Case& c : cases) {
    PlanetMap map;
    ASSERT_EQ(load_planet_map(&map, kMars, c.wanted, 1), 0);
    EXPECT_EQ(map.width, c.width);
    EXPECT_EQ(map.height, c.height);
    EXPECT_EQ(map.rows_per_block, PLANET_MAP_BLOCK_BYTES / c.width);
    ASSERT_EQ(load_map_rows(&map, c.height - 1), 0);
    EXPECT_EQ(map.rows[c.height - 1][0], c.height - 1) << "the row's own first pixel";
    free_planet_map(&map);
    std::fclose(map.file);
  }
}

TEST_F(DamagedMapTest, RingProfileLengthIsChecked) {
  const std::vector<uint8_t> profile = {10, 20, 30, 40};
  const std::string tail = ring_profile_bytes(profile);
  const auto with_n = [&](int32_t n) {
    std::string s = std::string(2, '\0') + tail;
    for (int i = 0; i < 4; ++i) s[s.size() - 4 + i] = static_cast<char>((static_cast<uint32_t>(n) >> (8 * i)) & 0xff);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"four bytes", with_n(4), true},
      {"the whole file before the trailer", with_n(6), true},
      {"longer than the file", with_n(7), false},
      {"zero", with_n(0), false},
      {"negative", with_n(-5), false},
      {"shorter than a trailer", std::string(11, '\0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("cache/planet06.qwe");
    work_.write("vsop/planet06.qwe", c.bytes);
    RingProfile* p = load_ring_profile();
    EXPECT_EQ(p != nullptr, c.loads);
    if (p) {
      EXPECT_EQ(p->levels[p->trailer[2] - 1], 40);
      MEM_FREE(p);
    }
  }
}

// Features of a disc drawn on a recording context, or listed.
class FeatureTest : public PlanetMapTest {
 protected:
  // Mars large on the chart (radius about `radius` pixels).
  void mars_chart(double radius) {
    const double jd = 2460691.5;
    jd_ = jd;
    centre_on(kMars, jd, 1.0);
    compute_all_bodies(chart_, jd);
    const double angle = std::asin(BODY_RADIUS_M[kMars] / (body_table[kMars].distance * METRES_PER_AU));
    centre_on(kMars, jd, radius / angle);
    set_view_vectors(chart_);
    chart_->planet_contrast_value = 1000.0;  // feature density
  }
  // The features listed (kind -1) from a feature file.
  std::string listed(const std::string& features) {
    work_.write("data/planets/planet04.gaz", features);
    std::remove("planet04.gaz");
    const std::string path = work_.file("list.txt");
    chart_->list_file = std::fopen(path.c_str(), "w");
    chart_->list_mag_limit = -1;
    chart_->identify_pass = 1;
    platform::RecordingContext dc;
    draw(&dc, jd_);
    std::fclose(chart_->list_file);
    chart_->list_file = nullptr;
    chart_->identify_pass = 0;
    return testing_support::read_file(path);
  }
  // The front of Mars (west longitude, latitude in degrees).
  std::pair<double, double> front() {
    double centre[2];
    EXPECT_EQ(get_planet_surface_loc(chart_, body_table[kMars].disc_x, chart_->height - body_table[kMars].disc_y, centre),
              kMars);
    return {-centre[0] / kDeg, centre[1] / kDeg};
  }
  // Mars drawn at a radius of 100 pixels, with no feature file yet; the
  // place at the disc's centre.
  std::pair<double, double> mars_front() {
    mars_chart(100.0);
    PLANET_MAP_OPTIONS[kMars] = 15 | PLANET_MAP_FEATURE_SYMBOLS;
    platform::RecordingContext probe;
    draw(&probe, jd_);
    return front();
  }
  // Mars' feature file, with the symbols switched on again (a drawing
  // without the file switched them off).
  void use_features(const std::string& text) {
    work_.write("data/planets/planet04.gaz", text);
    std::remove("planet04.gaz");
    PLANET_MAP_OPTIONS[kMars] = 15 | PLANET_MAP_FEATURE_SYMBOLS;
  }
  double jd_ = 0.0;
};

TEST_F(FeatureTest, FeatureLinesAreReadAsTheirKindsSay) {
  mars_chart(100.0);
  PLANET_MAP_OPTIONS[kMars] = 15;
  RasterContext first(chart_->width, chart_->height, 0);
  draw(&first, jd_);
  const auto [lon, lat] = front();
  char text[2048];
  std::snprintf(text, sizeof text,
                "# a comment\n"
                "\n"
                "%.2f %.2f Near The Centre   \n"
                "C 120 %.2f %.2f Big Crater X\n"
                "c 200\n"
                "%.2f %.2f %0150d\n"
                "%.2f %.2f After The Long Line\n"
                "%.2f %.2f Behind The Planet\n",
                lon, lat, lon + 10, lat, lon, lat - 5, 7, lon, lat + 5, lon + 180, -lat);
  const std::string list = listed(text);
  EXPECT_NE(list.find("Near The Centre\n"), std::string::npos) << list;
  EXPECT_NE(list.find("  120.00 X\n"), std::string::npos) << "a crater keeps its size and its one-letter label:\n" << list;
  EXPECT_EQ(list.find("0000000"), std::string::npos) << "a line over 150 characters is skipped whole";
  EXPECT_NE(list.find("After The Long Line"), std::string::npos);
  EXPECT_EQ(list.find("Behind"), std::string::npos) << "a feature beyond the limb is not listed";
  EXPECT_EQ(chart_->list_pass_count, 3);
}

// A feature line whose place lies outside the body's longitudes and
// latitudes, or whose size is not a number, is no feature: each of these
// lies where the sphere's front is, and would otherwise be listed (and, when
// picked, overflow the found object's fixed-point place).
TEST_F(FeatureTest, FeaturesOutsideTheBodysLongitudesAndLatitudesAreSkipped) {
  mars_chart(100.0);
  PLANET_MAP_OPTIONS[kMars] = 15;
  platform::RecordingContext probe;
  draw(&probe, jd_);
  const auto [lon, lat] = front();
  const struct {
    const char* line;
    double lon, lat;
    bool listed;
  } cases[] = {
      {"%.4f %.4f In Range\n", lon, lat, true},
      {"%.4f %.4f Whole Turns Around\n", lon + 360.0 * 1000.0, lat, false},
      {"%.4f %.4f Over The Pole\n", lon + 180.0, 180.0 - lat, false},
      {"C nan %.4f %.4f No Size\n", lon, lat, false},
      {"C 10 %.4f %.4f Sized\n", lon, lat, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    char text[256];
    std::snprintf(text, sizeof text, c.line, c.lon, c.lat);
    chart_->list_pass_count = 0;
    const std::string list = listed(text);
    EXPECT_EQ(chart_->list_pass_count, c.listed ? 1 : 0) << list;
  }
}

// A crater whose size a damaged file gives as 1e35 km is not drawn (its
// pixel radius does not fit an int); one of 120 km is.
TEST_F(FeatureTest, ACraterTooLargeForAnyChartIsNotDrawn) {
  const auto [lon, lat] = mars_front();
  auto drawn_calls = [&](const char* size) {
    char text[256];
    std::snprintf(text, sizeof text, "C %s %.2f %.2f Crater\n", size, lon + 10, lat);
    use_features(text);
    platform::RecordingContext dc;
    draw(&dc, jd_);
    return dc.calls().size();
  };
  // Its pen is chosen either way (two calls); the circle is drawn or not.
  const size_t none = drawn_calls("0");
  EXPECT_LE(drawn_calls("1e35"), none + 2);
  EXPECT_GT(drawn_calls("120"), none + 2);
}

TEST_F(FeatureTest, SmallDiscsAndZeroDensityShowNoFeatures) {
  struct Case {
    const char* what;
    double radius, density;
    bool shown;
  } cases[] = {{"radius 14.9", 14.9, 1.0e6, false}, {"radius 15.5", 15.5, 1.0e6, true}, {"density 0", 100.0, 0.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mars_chart(c.radius);
    chart_->planet_contrast_value = c.density;
    PLANET_MAP_OPTIONS[kMars] = 15 | PLANET_MAP_FEATURE_SYMBOLS;
    platform::RecordingContext probe;
    draw(&probe, jd_);
    const auto [lon, lat] = front();
    char text[256];
    std::snprintf(text, sizeof text, "s m0,0;l30,30;\n%.2f %.2f Middle\n", lon, lat);
    use_features(text);
    platform::RecordingContext dc;
    draw(&dc, jd_);
    // The symbol is a line from the feature's place: a move there, then a line.
    const int fx = int(body_table[kMars].disc_x), fy = int(body_table[kMars].disc_y);
    int from_feature = 0;
    const auto& calls = dc.calls();
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
      int mx = 0, my = 0;
      if (std::sscanf(calls[i].c_str(), "move_to %d %d", &mx, &my) == 2 && std::abs(mx - fx) <= 3 &&
          std::abs(my - fy) <= 3 && calls[i + 1].rfind("line_to", 0) == 0)
        ++from_feature;
    }
    EXPECT_EQ(from_feature > 0, c.shown);
  }
}

TEST_F(FeatureTest, IdentifyingAFeatureFillsTheFoundObject) {
  const auto [lon, lat] = mars_front();
  char text[256];
  std::snprintf(text, sizeof text, "C 75.5 %.4f %.4f Test Crater\n", lon + 10.0, lat);
  EXPECT_EQ(PLANET_MAP_OPTIONS[kMars] & PLANET_MAP_FEATURE_SYMBOLS, 0) << "switched off while the file was missing";
  use_features(text);
  // A first pass sets the projection up as the redraw does; then the
  // crater's pixel.
  char info[OBJECT_INFO_SIZE];
  const double anywhere[2] = {1.0, 1.0};
  ASSERT_EQ(get_object_info_at_point(handle_, anywhere, 0, info, 0), 0);
  const BodyRecord& rec = body_table[kMars];
  double O[3][3];
  ASSERT_EQ(ephix::body_orientation(kMars, 2, rec.computed_jd - rec.distance * LIGHT_DAYS_PER_AU, O), 0);
  double radec[2], sun = 0.0;
  feature_to_sky(radec, &sun, O, lat * kDeg, (lon + 10.0) * kDeg, kMars);
  int x = 0, y = 0;
  ASSERT_EQ(project_to_pixel(chart_, radec, &x, &y), 0);
  const double click[2] = {double(x), double(y)};
  // The click finds the disc it lies on first, the crater as the next object.
  ASSERT_EQ(get_object_info_at_point(handle_, click, 0, info, 0), 0);
  EXPECT_EQ(chart_->found.type, FOUND_BODY);
  ASSERT_EQ(get_object_info_at_point(handle_, click, 0, info, 1), 0);
  const FoundObject& f = chart_->found;
  EXPECT_EQ(f.type, FOUND_SURFACE_FEATURE);
  EXPECT_EQ(f.number, kMars);
  EXPECT_STREQ(f.text, "Test Crater");
  EXPECT_NEAR(f.ids[0], (lon + 10.0) * 10000.0, 2.0);
  EXPECT_NEAR(f.ids[2], lat * 10000.0, 2.0);
  EXPECT_EQ(f.ids[1], 7550);
  EXPECT_NEAR(f.aux[0], std::asin(sun) / kDeg * 100.0, 1.0);
  EXPECT_GT(f.aux[0], 0) << "the Sun is up there";
}

TEST_F(FeatureTest, AreasAndColoursOfAFeatureFile) {
  const auto [lon, lat] = mars_front();
  DISPLAY_PALETTE[5] = 0x0000AA;
  std::string text = "c 5\nc 93\nc -1\n";
  // A small square, then an area of twenty corners (the last five dropped).
  char line[96];
  for (const auto& [dx, dy] : std::vector<std::pair<double, double>>{{0, 0}, {4, 0}, {4, 4}}) {
    std::snprintf(line, sizeof line, "a %.2f %.2f\n", lon + dx, lat + dy);
    text += line;
  }
  std::snprintf(line, sizeof line, "f %.2f %.2f\n", lon, lat + 4);
  text += line;
  for (int i = 0; i < 20; ++i) {
    const double a = i * angles::TWO_PI / 20;
    std::snprintf(line, sizeof line, "%c %.2f %.2f\n", i == 19 ? 'f' : 'a', lon + 8 * std::cos(a), lat + 8 * std::sin(a));
    text += line;
  }
  use_features(text);
  platform::RecordingContext dc;
  draw(&dc, jd_);
  std::vector<std::string> polygons;
  for (const std::string& call : dc.calls())
    if (call.rfind("polygon", 0) == 0) polygons.push_back(call);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0].rfind("polygon 4", 0), 0u) << polygons[0];
  EXPECT_EQ(polygons[1].rfind("polygon 15", 0), 0u) << polygons[1];
  // The colour of palette entry 5 stays: entries outside 0..92 are refused.
  for (const std::string& p : polygons) EXPECT_NE(p.find("aa"), std::string::npos) << p;
}

TEST_F(FeatureTest, GridEveryThirtyDegreesNoneWithoutSpacingAndNoHangOnTinyOnes) {
  struct Case {
    const char* what;
    double lon_step, lat_step;
    int min_lines, max_lines;
  } cases[] = {
      {"30 degrees", 30.0, 30.0, 300, 700},
      {"latitude spacing 0", 30.0, 0.0, 0, 0},
      {"tiny spacing", 1e-9, 1e-9, 1000, 80000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mars_chart(100.0);
    PLANET_MAP_OPTIONS[kMars] = 15 | PLANET_MAP_GRID;
    chart_->planet_values = {c.lon_step, c.lat_step};
    platform::RecordingContext outline_only;
    PLANET_MAP_OPTIONS[kMars] = 15;
    draw(&outline_only, jd_);
    PLANET_MAP_OPTIONS[kMars] = 15 | PLANET_MAP_GRID;
    platform::RecordingContext dc;
    draw(&dc, jd_);
    const auto lines = [](const platform::RecordingContext& r) {
      int n = 0;
      for (const std::string& call : r.calls()) n += call.rfind("line_to", 0) == 0;
      return n;
    };
    const int grid = lines(dc) - lines(outline_only);
    EXPECT_GE(grid, c.min_lines);
    EXPECT_LE(grid, c.max_lines);
  }
}

}  // namespace

// ---------------------------------------------------------------- the built maps

// The maps that the build makes from stellarium-data's pictures, drawn as
// the chart draws them.
class BuiltMapTest : public PlanetMapTest {
 protected:
  void use_built_map(int body) {
    char name[32];
    std::snprintf(name, sizeof name, "vsop/planet%02d.qwe", body);
    const std::string bytes = testing_support::read_file(std::string(ZORVA_SAMPLE_DATA_DIR) + "/" + name);
    ASSERT_FALSE(bytes.empty()) << name << " is missing: is stellarium-data installed?";
    write_data(name, bytes);
  }
  QImage picture(const char* name) {
    QImage image(QString::fromStdString(std::string(ZORVA_PLANET_PICTURES_DIR) + "/" + name));
    EXPECT_FALSE(image.isNull()) << name;
    return image;
  }
  // The picture's mean colour within a degree of a place (east longitude
  // from -180 at its left edge, latitude from +90 at its top).
  static std::array<double, 3> picture_colour(const QImage& image, double east, double lat) {
    const double x0 = (angles::wrap_pi(east) / kDeg + 180.0) / 360.0 * image.width();
    const double y0 = (90.0 - lat / kDeg) / 180.0 * image.height();
    const int half = std::max(1, image.width() / 360);
    std::array<double, 3> sum = {0.0, 0.0, 0.0};
    int n = 0;
    for (int y = int(y0) - half; y <= int(y0) + half; ++y)
      for (int x = int(x0) - half; x <= int(x0) + half; ++x) {
        const QRgb p = image.pixel((x + image.width()) % image.width(), std::clamp(y, 0, image.height() - 1));
        sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p);
        ++n;
      }
    for (double& v : sum) v /= n;
    return sum;
  }
  // The drawn mean colour in the 5 x 5 pixels about a point.
  static std::array<double, 3> drawn_colour(RasterContext& dc, int x, int y) {
    std::array<double, 3> sum = {0.0, 0.0, 0.0};
    for (int j = -2; j <= 2; ++j)
      for (int i = -2; i <= 2; ++i) {
        const Colour p = dc.get_pixel(x + i, y + j);
        sum[0] += red(p), sum[1] += green(p), sum[2] += blue(p);
      }
    for (double& v : sum) v /= 25.0;
    return sum;
  }
  static double difference(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
  }
  // Centres the chart on the body with a disc of about 100 pixels' radius.
  void centre_big(int body, double jd) {
    centre_on(body, jd, 1.0, 240, 240);
    compute_all_bodies(chart_, jd);
    const double angle = std::asin(BODY_RADIUS_M[body] / (body_table[body].distance * METRES_PER_AU));
    centre_on(body, jd, 100.0 / angle, 240, 240);
    set_view_vectors(chart_);
  }
  // The planetographic place (east longitude, latitude) under the disc's
  // centre, from a drawing without a map.
  void centre_place(int body, double jd, double place[2]) {
    PLANET_MAP_OPTIONS[body] = 15;
    RasterContext blank(chart_->width, chart_->height, 0x000000);
    draw(&blank, jd);
    const BodyRecord& rec = body_table[body];
    ASSERT_EQ(get_planet_surface_loc(chart_, rec.disc_x, chart_->height - rec.disc_y, place), body);
  }
};

// The Great Red Spot stands in the picture at 48 degrees west, 20 south;
// the drawing turns Jupiter's map so that its spot stands at the chart's
// longitude of the spot.  With that longitude set to the central meridian,
// the spot's colour is drawn where the meridian crosses 20 degrees south,
// and not 20 degrees either side.
TEST_F(BuiltMapTest, JupitersRedSpotStandsAtTheChartsLongitudeOfTheSpot) {
  use_built_map(kJupiter);
  if (HasFatalFailure()) return;
  const QImage jupiter = picture("jupiter.png");
  const double jd = 2460651.5;
  chart_->grs_longitude = 91.0;  // the map not turned: the place of System II
  centre_big(kJupiter, jd);
  double centre[2];
  centre_place(kJupiter, jd, centre);
  if (HasFatalFailure()) return;
  chart_->grs_longitude = angles::wrap_two_pi(-centre[0]) / kDeg;
  RasterContext dc(chart_->width, chart_->height, 0x000000);
  PLANET_MAP_OPTIONS[kJupiter] = 0;
  draw(&dc, jd);
  save(dc, "built_map_jupiter.png");
  int x = 0, y = 0;
  ASSERT_TRUE(place_pixel(kJupiter, -20.0 * kDeg, centre[0], &x, &y));
  const std::array<double, 3> drawn = drawn_colour(dc, x, y);
  const double spot = difference(drawn, picture_colour(jupiter, -47.8 * kDeg, -20.1 * kDeg));
  EXPECT_LT(spot, 40.0) << "the spot's colour on the meridian";
  for (double off : {-20.0, 20.0})
    EXPECT_LT(spot, difference(drawn, picture_colour(jupiter, (-47.8 + off) * kDeg, -20.1 * kDeg)) / 2) << off;
}

// The colour at the centre of the disc is the picture's at the place under
// it, for maps stored as they are (Mars, Io) and for those whose halves the
// loader swaps (Ganymede), at four central meridians each.
TEST_F(BuiltMapTest, DiscsShowThePicturesColourOfThePlaceUnderTheirCentre) {
  const struct {
    const char* picture;
    int body;
    double jd;  // near opposition: the centre in full light
  } cases[] = {{"mars.png", kMars, 2460691.5}, {"io.png", 11, 2460651.5}, {"ganymede.png", kGanymede, 2460651.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    use_built_map(c.body);
    if (HasFatalFailure()) return;
    const QImage image = picture(c.picture);
    double right = 0.0, wrong = 0.0;
    for (int step = 0; step < 4; ++step) {
      const double jd = c.jd + step * 0.4;
      centre_big(c.body, jd);
      double centre[2];
      centre_place(c.body, jd, centre);
      if (HasFatalFailure()) return;
      RasterContext dc(chart_->width, chart_->height, 0x000000);
      PLANET_MAP_OPTIONS[c.body] = 0;
      draw(&dc, jd);
      const BodyRecord& rec = body_table[c.body];
      ASSERT_GT(rec.disc_radius, 50.0);
      const std::array<double, 3> drawn = drawn_colour(dc, int(rec.disc_x), int(rec.disc_y));
      right += difference(drawn, picture_colour(image, centre[0], centre[1]));
      wrong += difference(drawn, picture_colour(image, centre[0] + angles::PI, centre[1]));
    }
    // Twelve channel values: within 12 levels each on the whole.
    EXPECT_LT(right, 12.0 * 12) << "right " << right << ", half a turn off " << wrong;
    EXPECT_LT(right, wrong / 2) << "right " << right << ", half a turn off " << wrong;
  }
}

// Each picture the build makes a map of is the body's whose number the map
// file carries: its name is the body's name in the language file.
TEST(BodyMapSources, EachPictureIsOfTheBodyOfItsNumber) {
  // The language file is copied into the working folder as it is read.
  testing_support::TempDir work;
  testing_support::ScopedCurrentDir in_work(work.path());
  set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data");
  for (const BodyMapSource& source : BODY_MAP_SOURCES) {
    const char* name = get_solar_body_name(source.body);
    ASSERT_NE(name, nullptr) << source.picture;
    std::string lower(name);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(lower + ".png", source.picture) << source.body;
    EXPECT_NE(source.body, 3) << "the Earth keeps its shipped map";
    EXPECT_NE(source.body, 10) << "the Moon keeps its shipped map";
  }
  get_text_ptr(-1);
}
