// The planet layer on a chart: discs with their phases, the drawing order,
// the corona of a hidden Sun, identification and the animation step.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/pipeline/redraw.h"
#include "engine/drawing/device.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/star_discs.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/text/object_names.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "solar/planets/body_drawing.h"
#include "solar/planets/planet_services.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"
#include "tests/engine/chart_fixture.h"
#include "tests/solar/planet_drawing_fixture.h"

namespace {

using platform::Colour;
using platform::RasterContext;

constexpr int kJupiter = 5, kIo = 11;
// 2024 January 18, 03:53 UT: the Moon at first quarter.
constexpr double kFirstQuarter = 2460327.662;
// 2024 January 14, 0h UT: a crescent Moon three days old.
constexpr double kCrescent = 2460323.5;

TEST_F(PlanetDrawingTest, FirstQuarterMoonIsLitOnTheSunsSide) {
  centre_on(BODY_MOON, kFirstQuarter, 9000.0);
  RasterContext dc(chart_->width, chart_->height, 0x000000);
  draw(&dc, kFirstQuarter);
  save(dc, "moon_first_quarter.png");

  const BodyRecord& moon = body_table[BODY_MOON];
  ASSERT_TRUE(moon.in_view);
  ASSERT_GT(moon.disc_radius, 30.0);
  PhaseGeometry g;
  compute_phase_geometry(chart_, body_table, BODY_MOON, g);
  EXPECT_LT(std::abs(g[2]), 20) << "half lit: a straight terminator";

  // The Sun's direction on the screen: a point a degree from the Moon towards it.
  const BodyRecord& sun = body_table[BODY_SUN];
  double m[3], s[3];
  ephix::unit_vector(-moon.ra, moon.dec, m);
  ephix::unit_vector(-sun.ra, sun.dec, s);
  const double along = m[0] * s[0] + m[1] * s[1] + m[2] * s[2];
  double p[3];
  for (int k = 0; k < 3; ++k) p[k] = m[k] + 0.0175 * (s[k] - along * m[k]);
  const auto sunward =
      screen_of(-std::atan2(p[1], p[0]), std::asin(p[2] / std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2])));
  const double a = std::atan2(sunward[1] - moon.disc_y, sunward[0] - moon.disc_x);
  const double cx = std::trunc(moon.disc_x), cy = std::trunc(moon.disc_y), r = moon.disc_radius;

  const double half_width = 1.0;  // radians either side of the middle of each limb half
  EXPECT_GT(count_on_circle(dc, cx, cy, r, a - half_width, a + half_width, kLit), 40) << "the lit limb faces the Sun";
  EXPECT_EQ(count_on_circle(dc, cx, cy, r, a - half_width, a + half_width, kDark), 0);
  EXPECT_GT(count_on_circle(dc, cx, cy, r, a + angles::PI - half_width, a + angles::PI + half_width, kDark), 40);
  EXPECT_EQ(count_on_circle(dc, cx, cy, r, a + angles::PI - half_width, a + angles::PI + half_width, kLit), 0);
  EXPECT_EQ(dc.get_pixel(int(cx + 0.5 * r * std::cos(a)), int(cy + 0.5 * r * std::sin(a))), 0x000000u)
      << "an outline disc is blanked inside";
}

TEST_F(PlanetDrawingTest, CrescentMoonPicture) {
  centre_on(BODY_MOON, kCrescent, 9000.0);
  RasterContext dc(chart_->width, chart_->height, 0x000000);
  draw(&dc, kCrescent);
  save(dc, "moon_crescent.png");
  PhaseGeometry g;
  compute_phase_geometry(chart_, body_table, BODY_MOON, g);
  EXPECT_GT(g[2], 180) << "a thin crescent";
}

// The index in the recorded calls of the centre row of the disc that
// fill_disc blanks for a record, or -1.
int disc_call(const platform::RecordingContext& dc, const BodyRecord& record) {
  const int x = int(std::trunc(record.disc_x)), y = int(std::trunc(record.disc_y));
  const int r = int(std::trunc(record.disc_radius));
  const std::string from = "move_to " + std::to_string(x + 1 - r) + " " + std::to_string(y);
  const std::string to = "line_to " + std::to_string(x + r) + " " + std::to_string(y);
  const auto& calls = dc.calls();
  for (size_t i = 0; i + 1 < calls.size(); ++i)
    if (calls[i] == from && calls[i + 1] == to) return int(i);
  return -1;
}

TEST_F(PlanetDrawingTest, FartherBodiesFirstAndAWhollyHiddenOneNotAtAll) {
  const double jd = 2460676.5;  // 2025 January 1
  centre_on(kJupiter, jd, 250000.0);
  const double rj = BODY_RADIUS_M[kJupiter] / (body_table[kJupiter].distance * METRES_PER_AU);
  // The Moon, as large as Jupiter, half over Jupiter's eastern limb.
  const double moon_distance = BODY_RADIUS_M[BODY_MOON] / (rj * METRES_PER_AU);
  put_body(BODY_MOON, kJupiter, moon_distance, 1.2 * rj);
  platform::RecordingContext dc;
  draw(&dc, jd);
  const BodyRecord& jupiter = body_table[kJupiter];
  const BodyRecord& moon = body_table[BODY_MOON];
  ASSERT_TRUE(jupiter.in_view && moon.in_view);
  ASSERT_GT(jupiter.disc_radius, 20.0);
  EXPECT_NEAR(moon.disc_radius, jupiter.disc_radius, 1.0);
  EXPECT_EQ(occultation_state(body_table, BODY_MOON, kJupiter), 1);
  const int j = disc_call(dc, jupiter), m = disc_call(dc, moon);
  ASSERT_GE(j, 0);
  ASSERT_GE(m, 0);
  EXPECT_LT(j, m) << "the nearer Moon covers Jupiter";

  // Nearer and larger, straight in front: Jupiter is wholly hidden.
  put_body(BODY_MOON, kJupiter, moon_distance / 2.0);
  dc.clear();
  draw(&dc, jd);
  EXPECT_EQ(occultation_state(body_table, BODY_MOON, kJupiter), 2);
  EXPECT_EQ(disc_call(dc, jupiter), -1);
  EXPECT_GE(disc_call(dc, moon), 0);
}

TEST_F(PlanetDrawingTest, HiddenSunGetsItsCorona) {
  const double jd = 2460409.25;  // 2024 April 8
  centre_on(BODY_SUN, jd, 12000.0, 320, 320);
  put_body(BODY_MOON, BODY_SUN, 0.0024);
  RasterContext dc(chart_->width, chart_->height, 0x000000);
  draw(&dc, jd);
  save(dc, "sun_corona.png");
  const BodyRecord& sun = body_table[BODY_SUN];
  const BodyRecord& moon = body_table[BODY_MOON];
  ASSERT_GT(moon.disc_radius, sun.disc_radius);
  EXPECT_EQ(occultation_state(body_table, BODY_MOON, BODY_SUN), 2);
  // Rays in the planet colour reach out beyond the Moon's disc, up to twice
  // the Sun's radius.
  int rays = 0, beyond = 0;
  for (int y = 0; y < dc.height(); ++y) {
    for (int x = 0; x < dc.width(); ++x) {
      const double d = std::hypot(x - sun.disc_x, y - sun.disc_y);
      if (dc.get_pixel(x, y) != kPlanet) continue;
      if (d > moon.disc_radius + 3.0 && d <= 2.0 * sun.disc_radius + 2.0) ++rays;
      if (d > 2.0 * sun.disc_radius + 2.0) ++beyond;
    }
  }
  EXPECT_GT(rays, 100);
  EXPECT_EQ(beyond, 0);

  // With the Moon aside the Sun is a plain circle.
  put_body(BODY_MOON, BODY_SUN, 0.0024, 0.02);
  RasterContext plain(chart_->width, chart_->height, 0x000000);
  draw(&plain, jd);
  int off_circle = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      if (plain.get_pixel(x, y) == kPlanet &&
          std::fabs(std::hypot(x - sun.disc_x, y - sun.disc_y) - sun.disc_radius) > 2.5)
        ++off_circle;
  EXPECT_EQ(off_circle, 0);
}

// On a wide chart (the zenith chart's scale) the Sun is a filled yellow
// disc that can be seen, not a thin ring nor a grey dot, in a ring of the
// planet colour.
TEST_F(PlanetDrawingTest, TheSunOnAWideChartIsAFilledYellowDisc) {
  const double jd = 2460419.25;  // 2024 April 18, the Moon far from the Sun
  centre_on(BODY_SUN, jd, 300.0, 320, 320);
  RasterContext dc(chart_->width, chart_->height, 0x000000);
  draw(&dc, jd);
  const BodyRecord& sun = body_table[BODY_SUN];
  ASSERT_LT(sun.disc_radius, 3.0);
  constexpr Colour kSunYellow = 0x00C8FF;  // RGB(255, 200, 0)
  int inside = 0, ring = 0;
  for (int dy = -8; dy <= 8; ++dy)
    for (int dx = -8; dx <= 8; ++dx) {
      const Colour c = dc.get_pixel(int(sun.disc_x) + dx, int(sun.disc_y) + dy);
      if (dx * dx + dy * dy <= 25) inside += c == kSunYellow;
      ring += c == kPlanet;
    }
  EXPECT_GT(inside, 70);
  EXPECT_GT(ring, 20) << "its ring";

  // Night vision keeps to its palette: the disc is in the planet colour.
  chart_->device->colour_mode |= 2;
  RasterContext night(chart_->width, chart_->height, 0x000000);
  draw(&night, jd);
  chart_->device->colour_mode &= ~2;
  EXPECT_EQ(night.get_pixel(int(sun.disc_x), int(sun.disc_y)), kPlanet);
}

// At the whole-sky level the Moon is some two pixels across: it is drawn as
// a small disc that shows its phase (not as the crescent sign), lit on the
// side of the Sun.
TEST_F(PlanetDrawingTest, TheMoonOnAWideChartIsASmallDiscWithItsPhase) {
  struct Case {
    const char* what;
    double jd;
    double lit_share;  // of the disc
  } cases[] = {
      {"full Moon, 2024 January 25", 2460335.25, 1.0},
      {"first quarter, 2024 January 18", kFirstQuarter, 0.5},
      {"crescent, 2024 January 14", kCrescent, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    centre_on(BODY_MOON, c.jd, 270.0, 320, 320);
    RasterContext dc(chart_->width, chart_->height, 0x000000);
    draw(&dc, c.jd);
    const BodyRecord& moon = body_table[BODY_MOON];
    ASSERT_TRUE(moon.in_view);
    ASSERT_LT(moon.disc_radius, 3.0);
    const int cx = int(std::trunc(moon.disc_x)), cy = int(std::trunc(moon.disc_y));
    int lit = 0, dark = 0;
    double lx = 0.0, ly = 0.0;
    for (int dy = -6; dy <= 6; ++dy)
      for (int dx = -6; dx <= 6; ++dx) {
        const Colour p = dc.get_pixel(cx + dx, cy + dy);
        if (p == kLit) {
          ++lit;
          lx += dx;
          ly += dy;
        }
        dark += p == kDark;
      }
    const int disc = lit + dark;
    EXPECT_GT(disc, 100) << "a disc of radius 6";
    EXPECT_NEAR(double(lit) / disc, c.lit_share, 0.15);
    if (c.lit_share < 1.0) {
      // The lit side faces the Sun: its pixels lie towards the Sun's place.
      const BodyRecord& sun = body_table[BODY_SUN];
      const auto towards = screen_of(sun.ra, sun.dec);
      EXPECT_GT(lx * (towards[0] - moon.disc_x) + ly * (towards[1] - moon.disc_y), 0.0);
      save(dc, c.lit_share > 0.3 ? "moon_wide_quarter.png" : "moon_wide_crescent.png");
    } else {
      save(dc, "moon_wide_full.png");
    }
  }

  // On a printer, whose pixels are many times smaller, the disc is as large
  // beside the chart's text (here ten times a screen's) and drawn in ink.
  centre_on(BODY_MOON, cases[1].jd, 2700.0, 3200, 3200);
  chart_->device->output_kind = OUTPUT_PRINTER;
  chart_->device->char_text_height = 160;
  platform::RecordingContext printed;
  draw(&printed, cases[1].jd);
  chart_->device->output_kind = OUTPUT_SCREEN;
  const BodyRecord& moon = body_table[BODY_MOON];
  int lo = INT32_MAX, hi = INT32_MIN;
  for (const std::string& call : printed.calls()) {
    int x = 0, y = 0;
    const bool point = std::sscanf(call.c_str(), "line_to %d %d", &x, &y) == 2 ||
                       std::sscanf(call.c_str(), "move_to %d %d", &x, &y) == 2;
    // The runs of the disc's rows (the ring and other bodies aside).
    if (point && std::abs(y - moon.disc_y) < 40 && std::abs(x - moon.disc_x) < 200) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  }
  EXPECT_GE(hi - lo, 2 * 60) << "a disc of radius 60";
  EXPECT_LE(hi - lo, 2 * 62 + 2);
}

// The Moon of a whole-sky chart is labelled as the planets are: its sign
// beside its small disc.
TEST_F(PlanetDrawingTest, TheMoonOfAWideChartIsLabelledLikeThePlanets) {
  centre_on(BODY_MOON, kFirstQuarter, 270.0, 320, 320);
  platform::RecordingContext dc;
  draw(&dc, kFirstQuarter);
  const BodyRecord& moon = body_table[BODY_MOON];
  ASSERT_LT(moon.disc_radius, 3.0);
  const std::string sign = "\u263D";
  bool near = false;
  for (const std::string& call : dc.calls()) {
    int x = 0, y = 0;
    if (call.size() < sign.size() || call.compare(call.size() - sign.size(), sign.size(), sign) != 0) continue;
    if (std::sscanf(call.c_str(), "text %d %d", &x, &y) == 2) near = near || std::hypot(x - moon.disc_x, y - moon.disc_y) < 30.0;
  }
  EXPECT_TRUE(near);
}

TEST_F(PlanetDrawingTest, IdentifiesTheMoonAndJupiter) {
  centre_on(BODY_MOON, kFirstQuarter, 9000.0);
  RasterContext dc(chart_->width, chart_->height, 0x000000);
  draw(&dc, kFirstQuarter);
  const BodyRecord& moon = body_table[BODY_MOON];
  char text[OBJECT_INFO_SIZE];
  const double click[2] = {moon.disc_x + 12.0, moon.disc_y - 9.0};
  ASSERT_EQ(get_object_info_at_point(handle_, click, 0, text, 0), 0);
  EXPECT_EQ(chart_->found.type, FOUND_BODY);
  EXPECT_EQ(chart_->found.number, BODY_MOON);
  const char* name = get_solar_body_name(BODY_MOON);
  EXPECT_STREQ(chart_->found.text, name ? name : "");

  // Io behind Jupiter, its centre under the click inside Jupiter's disc:
  // the disc in front is found.
  const double jd = 2460676.5;
  centre_on(kJupiter, jd, 60000.0);
  const double rj = BODY_RADIUS_M[kJupiter] / (body_table[kJupiter].distance * METRES_PER_AU);
  const double jupiter_distance = body_table[kJupiter].distance;
  put_body(kIo, kJupiter, jupiter_distance + 0.002, 0.0, 0.6 * rj);
  draw(&dc, jd);
  const BodyRecord& io = body_table[kIo];
  ASSERT_TRUE(io.in_view);
  const double at_io[2] = {io.disc_x, io.disc_y};
  ASSERT_EQ(get_object_info_at_point(handle_, at_io, 0, text, 0), 0);
  EXPECT_EQ(chart_->found.type, FOUND_BODY);
  EXPECT_EQ(chart_->found.number, kJupiter);
  // In front of Jupiter at the same place it is Io.
  put_body(kIo, kJupiter, jupiter_distance - 0.002, 0.0, 0.6 * rj);
  draw(&dc, jd);
  ASSERT_EQ(get_object_info_at_point(handle_, at_io, 0, text, 0), 0);
  EXPECT_EQ(chart_->found.number, kIo);
}

// At 5.6 degrees Jupiter is a mark larger than its disc, and a small
// satellite stands beside it, its point nearer a click on the mark than
// Jupiter's centre: the click finds Jupiter; a click on the satellite's
// own point finds the satellite.
TEST_F(PlanetDrawingTest, AClickOnAPlanetsMarkFindsThePlanetNotASatelliteBesideIt) {
  const double jd = 2460676.5;
  compute_all_bodies(chart_, jd);
  const double angle = std::asin(BODY_RADIUS_M[kJupiter] / (body_table[kJupiter].distance * METRES_PER_AU));
  centre_on(kJupiter, jd, 1920.0 / (5.625 * angles::RADIANS_PER_DEGREE));
  OutputDevice* dev = chart_->device;
  dev->star_size_count = 80;
  dev->size_law = {20, 1500};
  chart_->star_mag_limit = 100;
  build_star_size_table(dev);
  constexpr int kAdrastea = BODY_FIRST_BY_ID + 2;  // satellite 515
  const double jupiter_distance = body_table[kJupiter].distance;
  // Four Jupiter radii north (some eight pixels up, away from the other
  // satellites), in front.
  put_body(kAdrastea, kJupiter, jupiter_distance - 0.0005, 0.0, 4.0 * angle);
  RasterContext dc(chart_->width, chart_->height, 0x000000);
  draw(&dc, jd);
  const BodyRecord& jupiter = body_table[kJupiter];
  const BodyRecord& adrastea = body_table[kAdrastea];
  ASSERT_TRUE(adrastea.in_view);
  ASSERT_LT(jupiter.disc_radius, 3.0);
  const double gap = jupiter.disc_y - adrastea.disc_y;
  ASSERT_GT(gap, 6.0);
  ASSERT_NE(dc.get_pixel(int(jupiter.disc_x), int(jupiter.disc_y - gap * 0.6)), 0x000000u) << "the mark reaches there";
  struct Case {
    double y;  // the click's offset from Jupiter's centre, up
    int found;
  } cases[] = {{gap * 0.6, kJupiter}, {gap, kAdrastea}};
  for (const Case& c : cases) {
    char text[OBJECT_INFO_SIZE];
    const double click[2] = {jupiter.disc_x, jupiter.disc_y - c.y};
    ASSERT_EQ(get_object_info_at_point(handle_, click, 0, text, 0), 0);
    EXPECT_EQ(chart_->found.type, FOUND_BODY);
    EXPECT_EQ(chart_->found.number, c.found) << c.y;
  }
  MEM_FREE(dev->star_sizes);
  dev->star_sizes = nullptr;
}

TEST_F(PlanetDrawingTest, JupiterWithItsMoonsPicture) {
  const double jd = 2460676.5;
  centre_on(kJupiter, jd, 30000.0, 400, 200);
  RasterContext dc(chart_->width, chart_->height, 0x000000);
  draw(&dc, jd);
  save(dc, "jupiter_moons.png");
  int moons = 0;
  for (int b = 11; b <= 14; ++b) moons += body_table[b].in_view;
  EXPECT_EQ(moons, 4) << "the Galilean moons are drawn";
}

TEST_F(PlanetDrawingTest, AnimationStepMovesTheMoonByItsMotion) {
  const double jd = kFirstQuarter, next = kFirstQuarter + 1.0 / 24.0;
  centre_on(BODY_MOON, next, 3000.0, 320, 240);
  double place[2];
  get_planet_loc(chart_, BODY_MOON, next, place);
  const auto expected = screen_of(place[0], place[1]);
  set_observer_body(chart_, BODY_EARTH);

  RasterContext dc(chart_->width, chart_->height, 0x000000);
  draw(&dc, jd, 1);
  const double x0 = body_table[BODY_MOON].disc_x, y0 = body_table[BODY_MOON].disc_y;
  chart_->device->dc = &dc;
  ASSERT_EQ(animate_planets(chart_, next), 0);
  chart_->device->dc = nullptr;
  const BodyRecord& moon = body_table[BODY_MOON];
  EXPECT_NEAR(moon.disc_x, expected[0], 0.5);
  EXPECT_NEAR(moon.disc_y, expected[1], 0.5);
  // About half a degree an hour: some 26 pixels at this scale.
  EXPECT_NEAR(std::hypot(moon.disc_x - x0, moon.disc_y - y0), 3000.0 * 0.55 * angles::RADIANS_PER_DEGREE, 8.0);
  EXPECT_EQ(chart_->drawn_dates[0], next);

  // The old disc was erased: the picture is the one drawn afresh at the new time.
  RasterContext fresh(chart_->width, chart_->height, 0x000000);
  set_observer_body(chart_, BODY_EARTH);
  draw(&fresh, next, 1);
  EXPECT_TRUE(*dc.image() == *fresh.image());
}

// An abort callback that stops the step at its n-th poll.
int polls_left = 0;
int abort_after(ChartInfo*) { return --polls_left < 0 ? 1 : 0; }

TEST_F(PlanetDrawingTest, AbortedAnimationStepLeavesTableAndScreen) {
  centre_on(BODY_MOON, kFirstQuarter, 3000.0, 320, 240);
  RasterContext dc(chart_->width, chart_->height, 0x000000);
  draw(&dc, kFirstQuarter, 1);
  std::vector<BodyRecord> before(body_table, body_table + BODY_COUNT);
  const QImage picture = *dc.image();
  for (int n : {0, 1, 3, 6, 12}) {
    SCOPED_TRACE(n);
    polls_left = n;
    chart_->abort_callback = abort_after;
    chart_->device->dc = &dc;
    EXPECT_EQ(animate_planets(chart_, kFirstQuarter + 0.1), -1);
    chart_->device->dc = nullptr;
    chart_->abort_callback = nullptr;
    EXPECT_EQ(std::memcmp(before.data(), body_table, BODY_COUNT * sizeof(BodyRecord)), 0);
    EXPECT_TRUE(*dc.image() == picture);
  }
}

TEST_F(PlanetDrawingTest, OnlyBodiesDrawnCountAsOnTheChart) {
  const double jd = 2460676.5;
  struct Case {
    const char* what;
    int mode;         // planet class mode bits 0-1
    int limit;        // tenths
    bool io_missing;  // Io without a position, parked at Jupiter's centre
    bool jupiter_found;
  } cases[] = {
      {"every body", 1, 0, false, true},
      {"Io's position missing", 1, 0, true, true},
      {"Jupiter fainter than the limit", 2, -30, false, false},
      {"Jupiter within the limit", 2, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    centre_on(kJupiter, jd, 60000.0);
    chart_->class_display.mode_words[CLASS_PLANETS] = c.mode | 4;
    chart_->class_display.mag_limits[CLASS_PLANETS] = c.limit;
    if (c.io_missing) {
      put_body(kIo, kJupiter, body_table[kJupiter].distance - 0.001);
      body_table[kIo].file_missing = 1;
    }
    platform::RecordingContext dc;
    draw(&dc, jd);
    EXPECT_EQ(body_table[kJupiter].in_view, c.jupiter_found ? 1 : 0);
    if (c.io_missing) {
      EXPECT_EQ(body_table[kIo].in_view, 0);
    }
    const double at_jupiter[2] = {body_table[kJupiter].disc_x + 1.0, body_table[kJupiter].disc_y};
    char text[OBJECT_INFO_SIZE];
    chart_->found = FoundObject{};
    ASSERT_EQ(get_object_info_at_point(handle_, at_jupiter, 0, text, 0), 0);
    const bool found = chart_->found.type == FOUND_BODY && chart_->found.number == kJupiter;
    EXPECT_EQ(found, c.jupiter_found) << chart_->found.type << " " << chart_->found.number;
  }
}

TEST_F(PlanetDrawingTest, HugeDiscIsBlankedOnlyOverTheChart) {
  // Zoomed in so far that the Moon's disc is some 15000 pixels across.
  centre_on(BODY_MOON, kFirstQuarter, 3.3e6);
  platform::RecordingContext dc;
  draw(&dc, kFirstQuarter);
  const BodyRecord& moon = body_table[BODY_MOON];
  ASSERT_GT(moon.disc_radius, 10000.0);
  int moves = 0, off_chart = 0;
  for (const std::string& call : dc.calls()) {
    int x = 0, y = 0;
    if (std::sscanf(call.c_str(), "move_to %d %d", &x, &y) != 2) continue;
    ++moves;
    if (y < -1 || y > chart_->height + 1) ++off_chart;
  }
  EXPECT_GT(moves, chart_->height) << "the rows on the chart are blanked";
  EXPECT_LE(off_chart, 3) << "no rows beyond the chart (only the limb and terminator starts)";
}

TEST_F(PlanetDrawingTest, SaturnSeenAlongItsRingPole) {
  const double jd = 2460676.5;
  centre_on(6, jd, 60000.0);
  BodyRecord& saturn = body_table[6];
  double pole[3];
  ephix::unit_vector(SATURN_POLE_RA, SATURN_POLE_DEC, pole);
  for (int k = 0; k < 3; ++k) {
    saturn.relative[k] = 9.0 * pole[k];
    saturn.position[k] = body_table[BODY_EARTH].position[k] + saturn.relative[k];
  }
  saturn.distance = 9.0;
  saturn.r = std::sqrt(saturn.position[0] * saturn.position[0] + saturn.position[1] * saturn.position[1] +
                       saturn.position[2] * saturn.position[2]);
  saturn.ra = angles::wrap_two_pi(-SATURN_POLE_RA);
  saturn.dec = SATURN_POLE_DEC;
  saturn.disc_radius = 30.0;
  PhaseGeometry g;
  compute_phase_geometry(chart_, body_table, 6, g);
  EXPECT_GE(std::abs(g[5]), 255) << "the rings face the observer";
  // The ring axis keeps its full length in some direction.
  EXPECT_NEAR(std::hypot(g[3], g[4]), 30.0 * SATURN_RING_OUTER, 1.5);
  EXPECT_NEAR(std::hypot(g[6], g[7]), 16384.0, 2.0);
}

TEST_F(PlanetDrawingTest, SymbolUpToTwoPixelsDiscFromThree) {
  const double jd = 2460676.5;
  double place[2];
  get_planet_loc(chart_, kJupiter, jd, place);
  const double angle = std::asin(BODY_RADIUS_M[kJupiter] / (body_table[kJupiter].distance * METRES_PER_AU));
  // The disc's radius is truncated: 2.9 pixels is still a symbol.
  for (const double radius : {2.9, 3.1}) {
    SCOPED_TRACE(radius);
    centre_on(kJupiter, jd, radius / angle);
    platform::RecordingContext dc;
    draw(&dc, jd);
    const BodyRecord& jupiter = body_table[kJupiter];
    ASSERT_NEAR(jupiter.disc_radius, radius, 0.01);
    // The symbol stands beside the small body's mark; a disc has none.
    bool symbol = false;
    for (const std::string& call : dc.calls())
      symbol = symbol || (call.rfind("text ", 0) == 0 && call.size() >= 3 && call.substr(call.size() - 3) == "\u2643");
    EXPECT_EQ(symbol, radius <= 3.0);
  }
}

// Jupiter is a small body at a whole-sky field and at 5.6 degrees: its mark
// covers as many pixels as a star of its magnitude, outshines a star of the
// 10th magnitude and is in its own warm colour, not the grey class colour.
TEST_F(PlanetDrawingTest, APlanetIsAtLeastAsLargeAndBrightAsAStarOfItsMagnitude) {
  const double jd = 2460676.5;  // 2025 January 1, Jupiter near opposition
  struct FieldCase {
    double degrees;  // across the 240 pixels
    int limit;       // the chart's magnitude limit there, tenths
  };
  for (const FieldCase& f : {FieldCase{180.0, 55}, FieldCase{5.6, 100}}) {
    SCOPED_TRACE(f.degrees);
    centre_on(kJupiter, jd, 240.0 / (f.degrees * angles::RADIANS_PER_DEGREE));
    chart_->class_display.mode_words[CLASS_PLANETS] = 1;  // no symbol text beside the mark
    chart_->star_mag_limit = f.limit;
    OutputDevice* dev = chart_->device;
    dev->star_size_count = 80;
    dev->size_law = {20, 1500};
    build_star_size_table(dev);
    RasterContext dc(chart_->width, chart_->height, 0x000000);
    draw(&dc, jd);
    const BodyRecord& jupiter = body_table[kJupiter];
    ASSERT_TRUE(jupiter.in_view);
    ASSERT_LT(jupiter.disc_radius, 2.0) << "drawn as a small body";
    const double m = get_planet_magnitude(chart_, jd, kJupiter);
    EXPECT_LT(m, -2.0);
    const int x = int(jupiter.disc_x), y = int(jupiter.disc_y);

    // The lit pixels within 12 of (x, y) and their summed brightness.
    auto measure = [&](RasterContext& r, int* lit, int* light) {
      *lit = *light = 0;
      for (int j = y - 12; j <= y + 12; ++j)
        for (int i = x - 12; i <= x + 12; ++i) {
          const Colour c = r.get_pixel(i, j);
          const int b = int(c & 0xFF) + int(c >> 8 & 0xFF) + int(c >> 16 & 0xFF);
          *lit += b > 0;
          *light += b;
        }
    };
    int planet_lit, planet_light;
    measure(dc, &planet_lit, &planet_light);
    save(dc, f.degrees > 100 ? "jupiter_whole_sky.png" : "jupiter_5_6_degrees.png");
    for (const auto& [star_tenths, what] : {std::pair{int(std::trunc(10.0 * m)), "a star of its magnitude"},
                                           std::pair{100, "a star of the 10th magnitude"}}) {
      RasterContext star(chart_->width, chart_->height, 0x000000);
      reset_pen_state();
      dev->dc = &star;
      draw_star(dev, x, y, f.limit - star_tenths, STAR_WHITE);
      dev->dc = nullptr;
      int star_lit, star_light;
      measure(star, &star_lit, &star_light);
      EXPECT_GE(planet_lit, star_lit) << what;
      if (star_tenths == 100) {
        EXPECT_GT(planet_light, 4 * star_light) << what;
      }
    }
    const Colour centre = dc.get_pixel(x, y);
    EXPECT_NE(centre, kPlanet) << "not the class colour";
    EXPECT_GT(int(centre & 0xFF), int(centre >> 16 & 0xFF) + 30) << std::hex << centre << ": warm";
    EXPECT_GT(int(centre >> 8 & 0xFF), 150) << std::hex << centre << ": bright";
    MEM_FREE(dev->star_sizes);
    dev->star_sizes = nullptr;
  }
}

// Jupiter forty pixels across on a chart whose star limit is deep (a high
// zoom level): its small satellites are points no larger than the smallest
// disc drawn to scale, as marks and as star discs, and no label of theirs
// stands on Jupiter's disc, though a satellite stands in front of it.
TEST_F(PlanetDrawingTest, SmallSatellitesArePointsAndTheirLabelsStayOffThePlanet) {
  const double jd = 2460676.5;
  compute_all_bodies(chart_, jd);
  const double angle = std::asin(BODY_RADIUS_M[kJupiter] / (body_table[kJupiter].distance * METRES_PER_AU));
  constexpr double kRadius = 40.0;
  OutputDevice* dev = chart_->device;
  dev->star_size_count = 80;
  dev->size_law = {20, 1500};
  chart_->star_mag_limit = 200;
  build_star_size_table(dev);
  ASSERT_GT(star_disc_square_radius(dev, 200 - 140), 25) << "a star of the 14th magnitude is a large disc here";
  constexpr int kAmalthea = BODY_FIRST_BY_ID;  // satellite 505
  for (const int flags : {0, 8}) {
    SCOPED_TRACE(flags);
    centre_on(kJupiter, jd, kRadius / angle, 400, 240);
    chart_->planet_flags = flags;
    // Amalthea in front of Jupiter, half its radius north of its centre.
    const double jupiter_distance = body_table[kJupiter].distance;
    put_body(kAmalthea, kJupiter, jupiter_distance - 0.001, 0.0, 0.5 * angle);
    RasterContext dc(chart_->width, chart_->height, 0x000000);
    place_label(dev, nullptr, 0, 0, 0, 0, 0);
    draw(&dc, jd);
    const BodyRecord& jupiter = body_table[kJupiter];
    ASSERT_NEAR(jupiter.disc_radius, kRadius, 0.5);
    int points = 0;
    for (int b = BODY_MOON + 1; b < BODY_COUNT; ++b) {
      const BodyRecord& moon = body_table[b];
      if (BODY_PARENT[b] != kJupiter || !moon.in_view || moon.disc_radius > 2.0) continue;
      const double from_jupiter = std::hypot(moon.disc_x - jupiter.disc_x, moon.disc_y - jupiter.disc_y);
      if (b != kAmalthea && from_jupiter < kRadius + 8.0) continue;
      bool crowded = false;
      for (int o = BODY_MOON + 1; o < BODY_COUNT; ++o)
        crowded = crowded || (o != b && body_table[o].in_view &&
                              std::hypot(body_table[o].disc_x - moon.disc_x, body_table[o].disc_y - moon.disc_y) < 10.0);
      if (crowded) continue;
      // Lit pixels within 2 of its centre, before the labels are drawn: no
      // more than a disc of radius 2 (and the planet's outline where it
      // stands on it).
      int lit = 0;
      for (int y = int(moon.disc_y) - 2; y <= int(moon.disc_y) + 2; ++y)
        for (int x = int(moon.disc_x) - 2; x <= int(moon.disc_x) + 2; ++x) {
          const Colour c = dc.get_pixel(x, y);
          lit += c != 0x000000 && c != kLit && c != kDark;
        }
      EXPECT_GE(lit, 1) << b;
      EXPECT_LE(lit, 13) << b;
      ++points;
    }
    EXPECT_GE(points, 3);
    dev->dc = &dc;
    place_label(dev, nullptr, 0, 0, -1, 0, 0);
    place_label(dev, nullptr, 0, 0, 0, 0, 0);
    dev->dc = nullptr;
    save(dc, flags ? "jupiter_satellites_as_stars.png" : "jupiter_satellite_points.png");
    // Inside Jupiter's outline only the points of the satellites in front
    // and the outline's own greys: no label.
    const BodyRecord& amalthea = body_table[kAmalthea];
    ASSERT_LT(std::hypot(amalthea.disc_x - jupiter.disc_x, amalthea.disc_y - jupiter.disc_y), kRadius / 2 + 1);
    int on_disc = 0;
    for (int y = 0; y < dc.height(); ++y)
      for (int x = 0; x < dc.width(); ++x) {
        if (std::hypot(x - jupiter.disc_x, y - jupiter.disc_y) > kRadius - 2) continue;
        bool on_point = false;
        for (int b = BODY_MOON + 1; b < BODY_COUNT; ++b)
          on_point = on_point || (body_table[b].in_view && BODY_PARENT[b] == kJupiter &&
                                  std::hypot(x - body_table[b].disc_x, y - body_table[b].disc_y) <= 4);
        if (on_point) continue;
        const Colour c = dc.get_pixel(x, y);
        if (c == 0x000000 || c == kLit || c == kDark) continue;
        ++on_disc;
        ADD_FAILURE() << "at " << x << " " << y << ": " << std::hex << c;
      }
    EXPECT_EQ(on_disc, 0);
  }
  MEM_FREE(dev->star_sizes);
  dev->star_sizes = nullptr;
}

TEST_F(PlanetDrawingTest, HiddenClassDrawsNothingAndKeepsTheDrawnTime) {
  centre_on(BODY_MOON, kFirstQuarter, 9000.0);
  chart_->class_display.mode_words[CLASS_PLANETS] = 0;
  chart_->drawn_dates[0] = 1.0;
  platform::RecordingContext dc;
  draw(&dc, kFirstQuarter);
  EXPECT_TRUE(dc.calls().empty());
  EXPECT_EQ(chart_->drawn_dates[0], 1.0);
}

TEST(PlanetSymbolText, GlyphsAndDesignations) {
  OutputDevice dev{};
  dev.font_index = 2;
  struct Case {
    int body;
    const char* text;
  } cases[] = {
      {1, "\x80"}, {5, "\x84"}, {22, "\x95"}, {23, "A"},  {31, "C"},  {32, "J6"},  {39, "J13"}, {40, "S9"},
      {46, "U18"}, {47, "J5"},  {51, "S15"},  {55, "U6"}, {71, "N3"}, {72, "J17"}, {73, "s1"},  {95, "j11"},
  };
  for (const Case& c : cases) {
    char text[8];
    planet_symbol_text(&dev, c.body, text);
    EXPECT_STREQ(text, c.text) << c.body;
  }
  // The small bitmap font keeps the satellites of Saturn one code higher.
  dev.font_index = 0;
  char text[8];
  planet_symbol_text(&dev, 15, text);
  EXPECT_EQ(static_cast<unsigned char>(text[0]), 143);
  planet_symbol_text(&dev, 14, text);
  EXPECT_EQ(static_cast<unsigned char>(text[0]), 141);
}

}  // namespace
