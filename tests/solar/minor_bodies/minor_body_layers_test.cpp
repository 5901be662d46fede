// The comet and asteroid layers on raster charts: where comets and
// asteroids are drawn, the comet's tail, the zone index against a pass
// without it, the identify and list passes, the selection file of comets,
// the search by designation and the observer riding on an asteroid.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datagen/minor_body_writer.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/packed_positions.h"
#include "engine/sky/projection_grid.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/observer_object.h"
#include "tests/solar/planet_drawing_fixture.h"

namespace {

constexpr double kDeg = angles::RADIANS_PER_DEGREE;
constexpr int32_t kBlock = 2461000;
// 2026 February 19, 0 h UT: inside the block's 200 days.
constexpr double kJd = 2461090.5;
constexpr platform::Colour kAsteroidColour = 0x00FF00, kCometColour = 0xFF00FF;
constexpr int kAsteroidIndex = 3, kCometIndex = 4;
constexpr int kRandomAsteroids = 500;

// Ceres (MPC elements of 2022 August 9) carried by its mean motion to the block.
void ceres_at_block(double* m, double* a) {
  *a = 2.7666190;
  const double epoch = 2459800.5;
  *m = 334.32717 + 0.9856076686014251 / std::pow(*a, 1.5) * (kBlock + 0.5 - epoch);
}

// A comet at its perihelion a few days before the chart's date, bright
// and with a tail.
datagen::CometEntry test_comet(const std::string& name = "C/2026 D1 (Testcomet)") {
  datagen::CometEntry c;
  c.name = name;
  datagen::jd_to_element_date(kJd - 10.0, &c.day, &c.month, &c.year);
  c.q = 0.7;
  c.e = 1.0;
  c.incl = 40.0;
  c.peri = 150.0;
  c.node = 60.0;
  c.h = 5.0;
  c.slope = 4.0;
  return c;
}

std::string element_file(const std::vector<std::string>& lines) {
  std::string text = std::to_string(lines.size()) + "\r\n";
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

double separation(const double a[2], const double b[2]) {
  const double c = std::sin(a[1]) * std::sin(b[1]) + std::cos(a[1]) * std::cos(b[1]) * std::cos(a[0] - b[0]);
  return std::acos(std::clamp(c, -1.0, 1.0));
}

class MinorBodyLayerTest : public PlanetDrawingTest {
 protected:
  void SetUp() override {
    PlanetDrawingTest::SetUp();
    // The pen the last test selected is not selected on a new raster.
    reset_pen_state();
    DISPLAY_PALETTE[kAsteroidIndex] = kAsteroidColour;
    DISPLAY_PALETTE[kCometIndex] = kCometColour;
    chart_->class_display.mode_words[CLASS_ASTEROIDS] = 1;
    chart_->class_display.first_colours[CLASS_ASTEROIDS] = kAsteroidIndex;
    chart_->class_display.mode_words[CLASS_COMETS] = 1;
    chart_->star_mag_limit = 140;  // a chart at a deep zoom
    chart_->class_display.first_colours[CLASS_COMETS] = kCometIndex;
    chart_->class_display.mode_words[CLASS_PLANETS] = 0;
    chart_->asteroid_limits = {0, 0x7FFFFFFF};
    chart_->motion_line_days = 0.0;
    saved_checksum_ = COMET_CHECKSUM;
    reset_asteroid_file_cache();
    write_asteroids();
    const std::vector<std::string> comets = {
        datagen::comet_line(test_comet()),
        datagen::comet_line(named("C/1995 O1 (Hale-Bopp)", 1997, 4, 1.0, 0.914, 0.995, 89.4, 130.6, 282.5, -2.0)),
        datagen::comet_line(named("1P/Halley", 1986, 2, 9.459, 0.5871, 0.96714, 162.26, 111.33, 58.42, 5.5)),
        datagen::comet_line(named("C/2020 F3 (NEOWISE)", 2020, 7, 3.68, 0.2947, 0.99917, 128.94, 37.28, 61.01, 7.0)),
        datagen::comet_line(named("P/2008 CL94 (Lemmon)", 2009, 1, 5.0, 5.43, 0.11, 9.4, 70.0, 40.0, 10.0))};
    cometg_ = element_file(comets);
    work_.write("data/asteroid/cometg.dat", cometg_);
    work_.write("data/comets.dat", cometg_);
    work_.write("data/planets/probes.dat",
                element_file({datagen::comet_line(probe("Sample probe One")) + " Range: 2025 1 1.0 2028 1 1.0"}));
  }
  void TearDown() override {
    draw_asteroids(chart_, kJd, -1);
    draw_comets(chart_, kJd, -1);
    get_observer_object_loc(nullptr, 0.0, nullptr);
    read_asteroid_name_record(nullptr, nullptr, 0);
    reset_asteroid_file_cache();
    COMET_CHECKSUM = saved_checksum_;
    numbered_asteroid_count = 0;
    asteroid_record_count = 0;
    PlanetDrawingTest::TearDown();
  }

  static datagen::CometEntry named(const char* name, long year, int month, double day, double q, double e, double i,
                                   double w, double node, double h) {
    datagen::CometEntry c;
    c.name = name;
    c.year = year;
    c.month = month;
    c.day = day;
    c.q = q;
    c.e = e;
    c.incl = i;
    c.peri = w;
    c.node = node;
    c.h = h;
    c.slope = 4.0;
    return c;
  }
  static datagen::CometEntry probe(const char* name) {
    datagen::CometEntry p;
    p.name = name;
    p.kind = 'P';
    datagen::jd_to_element_date(kJd, &p.day, &p.month, &p.year);
    p.m = 30.0;
    p.q = 0.95;
    p.e = 0.2;
    p.incl = 2.0;
    p.peri = 10.0;
    p.node = 100.0;
    p.h = 20.0;
    p.slope = 0.15;
    return p;
  }

  // Ceres first, then asteroids of random orbits (some steep, some
  // passing the Earth), with the zone index the sample data gets.
  void write_asteroids() {
    std::mt19937 random(46);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::vector<uint8_t>> records;
    std::vector<uint32_t> words;
    std::string names;
    auto add = [&](double m, double a, double e, double node, double peri, double incl, double h, const char* name) {
      records.push_back(datagen::packed_asteroid_record(m, a, e, node, peri, incl));
      OrbitElements o{};
      ASSERT_EQ(ephix::unpack_asteroid_record(records.back().data(), kBlock + 0.5, &o), 0);
      words.push_back(datagen::asteroid_zone_word(o, kBlock, kBlock + 200, h, 0.15));
      char line[40];
      std::snprintf(line, sizeof line, "%5.2f %5.2f %-18.18s\r\n", h, 0.15, name);
      names += line;
    };
    double m, a;
    ceres_at_block(&m, &a);
    add(m, a, 0.0786358, 80.26644, 73.53163, 10.58680, 3.33, "Ceres");
    for (int k = 1; k < kRandomAsteroids; ++k) {
      char name[20];
      std::snprintf(name, sizeof name, "Rnd%d", k);
      const double kind = u(random);
      const double sma = kind < 0.1 ? 1.0 + 0.5 * u(random) : 1.8 + 2.5 * u(random);
      const double ecc = kind < 0.1 ? 0.2 + 0.4 * u(random) : 0.3 * u(random);
      const double inc = kind > 0.85 ? 50.0 + 30.0 * u(random) : 25.0 * u(random);
      add(360.0 * u(random), sma, ecc, 360.0 * u(random), 360.0 * u(random), inc, 8.0 + 10.0 * u(random), name);
    }
    const auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
    work_.write("data/asteroid/asteroid/2461/2461000.ast", text(datagen::asteroid_element_file(kBlock, records)));
    work_.write("data/asteroid/asteroid/2461/2461000.lim", text(datagen::asteroid_index_file(words)));
    work_.write("data/asteroid/astnames.dat", names);
    // As the program's start reads them from the data set.
    numbered_asteroid_count = kRandomAsteroids;
    asteroid_record_count = kRandomAsteroids;
  }

  void remove_index() {
    std::filesystem::remove(work_.file("data/asteroid/asteroid/2461/2461000.lim"));
    platform::remove_file("astdata.lim");
    reset_asteroid_file_cache();
  }

  // A chart of that size about (RA reversed, dec) with `scale` pixels per radian.
  void centre_at(double ra, double dec, double scale, int width, int height) {
    set_chart_pixel_size(handle_, width, height);
    chart_->jd = kJd;
    chart_->drawn_dates[0] = kJd;
    chart_->projection.centre_ra = ra;
    chart_->projection.centre_dec = dec;
    chart_->projection.scale = scale;
    chart_->projection.rotation = 0.0;
    init_projection(&chart_->projection);
    set_observer_body(chart_, BODY_EARTH);
  }

  std::set<int32_t> drawn_set() const {
    size_t n = 0;
    const DrawnAsteroid* e = drawn_asteroids(chart_, &n);
    std::set<int32_t> s;
    for (size_t k = 0; k < n; ++k) s.insert(e[k].index);
    return s;
  }

  std::array<int, 2> pixel_of(const double place[2]) const {
    int x = 0, y = 0;
    project_to_pixel(chart_, place, &x, &y);
    return {x, y};
  }

  // Identifies what lies at the pixel (x, y; rows from the top).
  void click(int x, int y) {
    chart_->found = FoundObject{};
    chart_->found.click_x = static_cast<int16_t>(x);
    chart_->found.click_y = static_cast<int16_t>(chart_->height - y);
    chart_->best_distance = 6.0;
    chart_->lower_bound = -1.0;
    hit_test_epsilon = 0.0;
    chart_->identify_pass = 1;
  }

  std::string read_work(const char* name) const { return testing_support::read_file(work_.file(name)); }

  std::string cometg_;
  uint32_t saved_checksum_ = 0;
};

// ---------------------------------------------------------------- where they are drawn

// Ceres and a bright comet are drawn at the pixel the projection gives
// their places, Ceres's mark centred on it and the comet's cross of
// diagonals round it with its tail pointing away from the Sun.
TEST_F(MinorBodyLayerTest, CeresAndACometWhereTheirPlacesProject) {
  double ceres[2];
  ASSERT_EQ(get_asteroid_loc(chart_, 1, kJd, ceres), 0);
  centre_at(ceres[0], ceres[1], 2000.0, 400, 300);
  platform::RasterContext dc(400, 300, 0x000000);
  chart_->device->dc = &dc;
  ASSERT_EQ(draw_asteroids(chart_, kJd, 0), 0);
  chart_->device->dc = nullptr;
  const auto [x, y] = pixel_of(ceres);
  size_t n = 0;
  const DrawnAsteroid* e = drawn_asteroids(chart_, &n);
  const DrawnAsteroid* drawn = std::find_if(e, e + n, [](const DrawnAsteroid& d) { return d.index == 0; });
  ASSERT_NE(drawn, e + n);
  EXPECT_EQ(drawn->x, x);
  EXPECT_EQ(drawn->y, y);
  for (const auto& [dx, dy] : {std::pair{-1, -1}, {1, 1}, {1, -1}, {-1, 1}, {0, 0}})
    EXPECT_EQ(dc.get_pixel(x + dx, y + dy), kAsteroidColour) << dx << "," << dy;
  save(dc, "asteroid_ceres.png");

  double comet[2];
  ASSERT_EQ(find_comet(chart_, "Testcomet", kJd, comet), 0);
  centre_at(comet[0], comet[1], 2000.0, 500, 500);
  platform::RasterContext cdc(500, 500, 0x000000);
  chart_->device->dc = &cdc;
  ASSERT_EQ(draw_comets(chart_, kJd, 0), 0);
  chart_->device->dc = nullptr;
  save(cdc, "comet_tail.png");
  const auto [cx, cy] = pixel_of(comet);
  for (const auto& [dx, dy] : {std::pair{-2, -2}, {2, 2}, {2, -2}, {-2, 2}})
    EXPECT_EQ(cdc.get_pixel(cx + dx, cy + dy), kCometColour) << dx << "," << dy;
  EXPECT_NE(cdc.get_pixel(cx, cy), kCometColour) << "the cross has an empty centre";

  // The tail: comet pixels well away from the head lie farther from the Sun.
  double sun[2];
  get_planet_loc(chart_, BODY_SUN, kJd, sun);
  const double head_from_sun = separation(sun, comet);
  int tail = 0, sunward = 0;
  for (int py = 0; py < 500; ++py)
    for (int px = 0; px < 500; ++px) {
      if (cdc.get_pixel(px, py) != kCometColour || std::hypot(px - cx, py - cy) < 40.0) continue;
      double sky[2];
      const double xy[2] = {px + 0.5, 500 - py - 0.5};
      ASSERT_EQ(unproject_point(&chart_->projection, sky, xy), 0);
      (separation(sun, sky) > head_from_sun ? tail : sunward)++;
    }
  EXPECT_GT(tail, 50);
  EXPECT_EQ(sunward, 0);
}

// The comet pixels of a drawing of the comets and how far from (x, y) the
// farthest of them lies.
struct CometPixels {
  int count = 0;
  double reach = 0.0;
};
CometPixels comet_pixels(platform::RasterContext& dc, int x, int y) {
  CometPixels p;
  for (int py = 0; py < dc.height(); ++py)
    for (int px = 0; px < dc.width(); ++px)
      if (dc.get_pixel(px, py) == kCometColour) {
        ++p.count;
        p.reach = std::max(p.reach, std::hypot(px - x, py - y));
      }
  return p;
}

// A comet is drawn only when it is within the chart's magnitude limit, and
// far from the Sun it has no tail, however faint the chart reaches.
TEST_F(MinorBodyLayerTest, CometsWithinTheChartsLimitAndTailsOnlyNearTheSun) {
  double comet[2];
  ASSERT_EQ(find_comet(chart_, "Testcomet", kJd, comet), 0);
  // Of the 3rd or 4th magnitude (H 5 at 0.7 AU from the Sun, about 1 AU away).
  const int magnitude = 35;
  for (const int limit : {150, 5}) {
    centre_at(comet[0], comet[1], 2000.0, 300, 300);
    chart_->star_mag_limit = limit;
    platform::RasterContext dc(300, 300, 0x000000);
    reset_pen_state();
    chart_->device->dc = &dc;
    ASSERT_EQ(draw_comets(chart_, kJd, 0), 0);
    chart_->device->dc = nullptr;
    const auto [x, y] = pixel_of(comet);
    EXPECT_EQ(comet_pixels(dc, x, y).count > 0, limit > magnitude) << "limit " << limit;
  }

  // A comet as large as the great ones, 400 days after its perihelion and
  // 5 AU out, where a comet of its law would still be given a long tail.
  datagen::CometEntry giant = test_comet("C/2026 D2 (Giantcomet)");
  giant.h = -6.0;
  const std::string elements = element_file({datagen::comet_line(giant)});
  work_.write("data/asteroid/cometg.dat", elements);
  work_.write("data/comets.dat", elements);
  platform::remove_file("comets.dat");
  platform::remove_file("now_comt.dat");
  const double later = kJd + 400.0;
  double far[2];
  ASSERT_EQ(find_comet(chart_, "Giantcomet", later, far), 0);
  centre_at(far[0], far[1], 2000.0, 300, 300);
  chart_->jd = chart_->drawn_dates[0] = later;
  chart_->star_mag_limit = 999;
  platform::RasterContext dc(300, 300, 0x000000);
  reset_pen_state();
  chart_->device->dc = &dc;
  ASSERT_EQ(draw_comets(chart_, later, 0), 0);
  chart_->device->dc = nullptr;
  save(dc, "comet_far_from_the_sun.png");
  const auto [x, y] = pixel_of(far);
  const CometPixels p = comet_pixels(dc, x, y);
  EXPECT_GT(p.count, 0) << "drawn";
  EXPECT_LT(p.reach, 12.0) << "its cross and its least coma, no tail";
}

// The comet layer keeps the orbits and places of the selection file's lines
// from one redraw to the next; a redraw at a new date, and one after a line
// of the file has changed, draw the comet where it is then.
TEST_F(MinorBodyLayerTest, RedrawsFollowTheDateAndTheSelectionFile) {
  centre_at(0.0, 0.0, 2000.0, 500, 500);
  double comet[2];
  ASSERT_EQ(find_comet(chart_, "Testcomet", kJd, comet), 0);
  centre_at(comet[0], comet[1], 2000.0, 500, 500);
  // The comet's cross of diagonals round the pixel of a place.  One raster
  // for every drawing, cleared before each: the pens the layer selected
  // stay selected on it.
  platform::RasterContext dc(500, 500, 0x000000);
  const auto drawn_at = [&](double jd, const double place[2]) {
    dc.fill_rect({0, 0, 500, 500}, 0x000000);
    chart_->device->dc = &dc;
    EXPECT_EQ(draw_comets(chart_, jd, 0), 0);
    chart_->device->dc = nullptr;
    const auto [x, y] = pixel_of(place);
    int corners = 0;
    for (const auto& [dx, dy] : {std::pair{-2, -2}, {2, 2}, {2, -2}, {-2, 2}})
      corners += dc.get_pixel(x + dx, y + dy) == kCometColour;
    return corners == 4;
  };
  EXPECT_TRUE(drawn_at(kJd, comet));
  EXPECT_TRUE(drawn_at(kJd, comet)) << "the redraw of the same moment";

  const double day_later = kJd + 1.0;
  double later[2];
  ASSERT_EQ(find_comet(chart_, "Testcomet", day_later, later), 0);
  ASSERT_GT(separation(comet, later) * 2000.0, 8.0) << "the comet moves some pixels in a day";
  EXPECT_TRUE(drawn_at(day_later, later));
  EXPECT_FALSE(drawn_at(day_later, comet));

  // The node of the comet's line turned by two degrees, the file otherwise
  // as it was.
  datagen::CometEntry turned = test_comet();
  turned.node += 2.0;
  const std::string old_line = datagen::comet_line(test_comet()), new_line = datagen::comet_line(turned);
  std::string selection = read_work("now_comt.dat");
  const size_t at = selection.find(old_line);
  ASSERT_NE(at, std::string::npos);
  selection.replace(at, old_line.size(), new_line);
  work_.write("now_comt.dat", selection);
  MinorBodyObserver observer;
  minor_body_observer(chart_, day_later, &observer);
  OrbitElements orbit{};
  parse_comet_line(new_line.c_str(), &orbit, observer.t);
  BodyRecord place{};
  ASSERT_TRUE(place_minor_body(&orbit, observer.t, observer, &place));
  const double moved[2] = {place.ra, place.dec};
  ASSERT_GT(separation(later, moved) * 2000.0, 8.0);
  EXPECT_TRUE(drawn_at(day_later, moved));
  EXPECT_FALSE(drawn_at(day_later, later));

  // A window of dates given to the line, from the chart's date to half a
  // day after it: the comet is drawn on the day and left out the day after,
  // the line unchanged between the two.
  const std::string windowed = new_line + " Range: 2026 2 19.0 2026 2 20.5";
  selection.replace(at, new_line.size(), windowed);
  work_.write("now_comt.dat", selection);
  const auto comet_pixels = [&]() {
    int n = 0;
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 500; ++x) n += dc.get_pixel(x, y) == kCometColour;
    return n;
  };
  EXPECT_TRUE(drawn_at(day_later, moved)) << "inside its window";
  drawn_at(day_later + 1.0, moved);
  EXPECT_EQ(comet_pixels(), 0) << "after its window";
  EXPECT_TRUE(drawn_at(day_later, moved)) << "inside its window again";
}

// The zone index leaves out no asteroid a pass over every record draws,
// on a wide chart, one about the celestial pole and a 16:9 screen; the
// identify pass finds a drawn asteroid at its point on each.
TEST_F(MinorBodyLayerTest, ZoneIndexFindsWhatTheFullPassFinds) {
  double ceres[2];
  ASSERT_EQ(get_asteroid_loc(chart_, 1, kJd, ceres), 0);
  struct Field {
    const char* name;
    double ra, dec, scale;
    int width, height;
  };
  const Field fields[] = {
      {"wide", ceres[0] + 0.5, 0.1, 400.0, 1200, 800},
      {"polar", 1.0, 86.0 * kDeg, 700.0, 800, 800},
      {"screen 16:9", ceres[0], ceres[1], 2800.0, 1920, 1080},
      {"narrow", ceres[0], ceres[1], 20000.0, 300, 200},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    write_asteroids();
    reset_asteroid_file_cache();
    centre_at(f.ra, f.dec, f.scale, f.width, f.height);
    ASSERT_EQ(draw_asteroids(chart_, kJd, 0), 0);
    const std::set<int32_t> indexed = drawn_set();
    remove_index();
    ASSERT_EQ(draw_asteroids(chart_, kJd, 0), 0);
    const std::set<int32_t> full = drawn_set();
    EXPECT_FALSE(full.empty());
    EXPECT_EQ(indexed, full);
    std::printf("%s: %zu of %d asteroids on the chart\n", f.name, full.size(), kRandomAsteroids);

    // Identify a drawn asteroid that has no other within 8 pixels.
    size_t n = 0;
    const DrawnAsteroid* e = drawn_asteroids(chart_, &n);
    const DrawnAsteroid* pick = nullptr;
    for (size_t k = 0; k < n && !pick; ++k) {
      bool alone = true;
      for (size_t j = 0; j < n; ++j)
        if (j != k && std::abs(e[j].x - e[k].x) <= 8 && std::abs(e[j].y - e[k].y) <= 8) alone = false;
      if (alone) pick = &e[k];
    }
    ASSERT_NE(pick, nullptr);
    const DrawnAsteroid target = *pick;
    click(target.x + 2, target.y - 1);
    EXPECT_EQ(draw_asteroids(chart_, kJd, 0), 0);
    chart_->identify_pass = 0;
    EXPECT_EQ(chart_->found.type, FOUND_ASTEROID);
    EXPECT_EQ(chart_->found.number, target.index + 1);
    double packed[2];
    unpack_ra_dec(packed, &target.place);
    const double found[2] = {chart_->found.ra, chart_->found.dec};
    EXPECT_LT(separation(packed, found), 1e-5);
  }
}

// The animation step erases every asteroid at its old point and draws it
// at its new one: after it the picture is the one a fresh drawing of the
// new date gives.
TEST_F(MinorBodyLayerTest, AnimationStepMovesTheAsteroids) {
  double ceres[2];
  ASSERT_EQ(get_asteroid_loc(chart_, 1, kJd, ceres), 0);
  centre_at(ceres[0], ceres[1], 2800.0, 1920, 1080);
  platform::RasterContext stepped(1920, 1080, 0x000000), fresh(1920, 1080, 0x000000);
  chart_->device->dc = &stepped;
  ASSERT_EQ(draw_asteroids(chart_, kJd, 0), 0);
  const std::set<int32_t> before = drawn_set();
  ASSERT_EQ(draw_asteroids(chart_, kJd + 4.0, 1), 0);
  const std::set<int32_t> after = drawn_set();
  chart_->device->dc = &fresh;
  reset_pen_state();
  ASSERT_EQ(draw_asteroids(chart_, kJd + 4.0, 0), 0);
  chart_->device->dc = nullptr;
  EXPECT_GT(before.size(), 10u);
  // The step draws again only what it erased: the asteroids of the last
  // drawing that are still on the chart.  One that came onto the chart
  // waits for the next full drawing.
  const std::set<int32_t> now = drawn_set();
  std::vector<std::pair<int, int>> newcomers;
  size_t n = 0;
  const DrawnAsteroid* e = drawn_asteroids(chart_, &n);
  for (size_t k = 0; k < n; ++k) {
    if (after.count(e[k].index)) continue;
    EXPECT_EQ(before.count(e[k].index), 0u) << e[k].index;
    newcomers.emplace_back(e[k].x, e[k].y);
  }
  for (int32_t i : after) EXPECT_TRUE(before.count(i) && now.count(i)) << i;
  int differ = 0, lit = 0;
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) {
      const bool a = fresh.get_pixel(x, y) == kAsteroidColour, b = stepped.get_pixel(x, y) == kAsteroidColour;
      lit += a;
      if (a == b) continue;
      bool near_newcomer = false;
      for (const auto& [nx, ny] : newcomers)
        near_newcomer = near_newcomer || (std::abs(x - nx) <= 6 && std::abs(y - ny) <= 6);
      differ += !near_newcomer;
    }
  EXPECT_GT(lit, 100);
  EXPECT_EQ(differ, 0) << "marks left behind or missing";
  save(stepped, "asteroids_animation_step.png");
}

// A redraw at an unchanged moment takes the places the last one computed;
// a new time, another observer and a changed element file each draw every
// asteroid where its place computed alone puts it.
TEST_F(MinorBodyLayerTest, AsteroidRedrawsFollowTheTimeTheObserverAndTheElementFile) {
  double ceres[2];
  ASSERT_EQ(get_asteroid_loc(chart_, 1, kJd, ceres), 0);
  centre_at(ceres[0], ceres[1], 2800.0, 1920, 1080);
  platform::RasterContext dc(1920, 1080, 0x000000);
  chart_->device->dc = &dc;
  using Pixels = std::map<int32_t, std::pair<int, int>>;
  auto draw_at = [&](double jd) {
    chart_->jd = jd;
    EXPECT_EQ(draw_asteroids(chart_, jd, 0), 0);
    size_t n = 0;
    const DrawnAsteroid* e = drawn_asteroids(chart_, &n);
    Pixels drawn;
    for (size_t k = 0; k < n; ++k) drawn[e[k].index] = {e[k].x, e[k].y};
    return drawn;
  };
  auto expect_where_they_are = [&](const Pixels& drawn, double jd, const char* what) {
    EXPECT_GT(drawn.size(), 10u) << what;
    EXPECT_TRUE(drawn.count(0)) << what << ": Ceres";
    for (const auto& [index, xy] : drawn) {
      double place[2];
      ASSERT_EQ(get_asteroid_loc(chart_, index + 1, jd, place), 0);
      EXPECT_EQ(pixel_of(place)[0], xy.first) << what << ", asteroid " << index + 1;
      EXPECT_EQ(pixel_of(place)[1], xy.second) << what << ", asteroid " << index + 1;
    }
  };
  const Pixels first = draw_at(kJd);
  expect_where_they_are(first, kJd, "first drawing");
  EXPECT_EQ(draw_at(kJd), first) << "the same moment again";

  const Pixels later = draw_at(kJd + 2.0);
  expect_where_they_are(later, kJd + 2.0, "two days later");
  EXPECT_NE(later.at(0), first.at(0)) << "Ceres moves in two days";
  EXPECT_EQ(draw_at(kJd), first) << "back at the first moment";

  // Seen from the Moon, 384 000 km aside: Ceres shifts by some pixels.
  set_observer_body(chart_, BODY_MOON);
  const Pixels from_moon = draw_at(kJd);
  expect_where_they_are(from_moon, kJd, "from the Moon");
  EXPECT_NE(from_moon.at(0), first.at(0));
  set_observer_body(chart_, BODY_EARTH);
  EXPECT_EQ(draw_at(kJd), first) << "from the Earth again";

  // The element file changed in place (Ceres a degree on in its orbit), its
  // time set back as for a file changed long ago.
  std::string elements = read_work("astdata.ast");
  ASSERT_GE(elements.size(), 6u + 24);
  double m, a;
  ceres_at_block(&m, &a);
  const auto moved = datagen::packed_asteroid_record(m + 1.0, a, 0.0786358, 80.26644, 73.53163, 10.58680);
  elements.replace(6, 24, std::string(moved.begin(), moved.end()));
  work_.write("astdata.ast", elements);
  std::filesystem::last_write_time(work_.file("astdata.ast"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const Pixels changed = draw_at(kJd);
  expect_where_they_are(changed, kJd, "changed element file");
  EXPECT_NE(changed.at(0), first.at(0));
  chart_->device->dc = nullptr;
}

// On a PostScript page each asteroid is one call of the header's
// "asteroid" procedure, at its point with y counted from the bottom.
TEST_F(MinorBodyLayerTest, PostScriptAsteroids) {
  double ceres[2];
  ASSERT_EQ(get_asteroid_loc(chart_, 1, kJd, ceres), 0);
  centre_at(ceres[0], ceres[1], 2800.0, 1920, 1080);
  std::FILE* ps = std::tmpfile();
  ASSERT_NE(ps, nullptr);
  chart_->device->ps_file = ps;
  ASSERT_EQ(draw_asteroids(chart_, kJd, 0), 0);
  chart_->device->ps_file = nullptr;
  std::rewind(ps);
  std::set<std::pair<int, int>> calls;
  char line[256];
  int count = 0;
  while (std::fgets(line, sizeof line, ps)) {
    int x = 0, y = 0;
    char word[32] = "";
    if (std::sscanf(line, "%d %d %31s", &x, &y, word) == 3 && std::strcmp(word, "asteroid") == 0) {
      calls.insert({x, y});
      ++count;
    }
  }
  std::fclose(ps);
  size_t n = 0;
  const DrawnAsteroid* e = drawn_asteroids(chart_, &n);
  EXPECT_EQ(static_cast<size_t>(count), n);
  for (size_t k = 0; k < n; ++k) EXPECT_TRUE(calls.count({e[k].x, 1080 - e[k].y})) << e[k].index;
}

// The chart's asteroid limits keep the asteroids whose orbit, from
// perihelion to aphelion, reaches the band between them; mark files
// without limits hold an upper limit of 0, which is none.
TEST_F(MinorBodyLayerTest, AsteroidLimitsByTheOrbitsReach) {
  double ceres[2];
  ASSERT_EQ(get_asteroid_loc(chart_, 1, kJd, ceres), 0);
  centre_at(ceres[0], ceres[1], 20000.0, 300, 200);
  // Ceres: q = 2.55 AU, Q = 2.98 AU (compressed axis: a itself below 21 AU).
  struct Case {
    double lower, upper;  // AU; 0 and -1 none
    bool drawn;
  };
  const Case cases[] = {
      {0.0, -1.0, true}, {0.0, 0.0, true},  {2.9, -1.0, true}, {3.1, -1.0, false},
      {0.0, 2.6, true},  {0.0, 2.5, false}, {2.6, 2.7, true},  {1.0, 2.0, false},
  };
  for (const Case& c : cases) {
    chart_->asteroid_limits[0] = static_cast<uint32_t>(c.lower * 1e8);
    chart_->asteroid_limits[1] = c.upper < 0.0 ? 0x7FFFFFFFu : static_cast<uint32_t>(c.upper * 1e8);
    ASSERT_EQ(draw_asteroids(chart_, kJd, 0), 0);
    EXPECT_EQ(drawn_set().count(0) == 1, c.drawn) << c.lower << ".." << c.upper;
  }
}

// The list of comets and asteroids holds every asteroid of the data set
// wherever it is, Ceres at its place, and the comets bright enough.
TEST_F(MinorBodyLayerTest, ListOfCometsAndAsteroids) {
  double ceres[2];
  ASSERT_EQ(get_asteroid_loc(chart_, 1, kJd, ceres), 0);
  centre_at(ceres[0], ceres[1], 2800.0, 1920, 1080);
  const int n = list_comets(chart_, 300, 0);
  EXPECT_EQ(n, 1);
  std::istringstream in(read_work("scratch.nam"));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "0001 Comet");
  int asteroids = 0;
  bool ceres_listed = false, comet_listed = false;
  while (std::getline(in, line)) {
    ASSERT_GT(line.size(), 27u) << line;
    double ra = 0, dec = 0, mag = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf%lf", &ra, &dec, &mag), 3) << line;
    const std::string name = line.substr(27);
    if (name == "Sample probe One") continue;
    if (name.find('/') != std::string::npos) {
      comet_listed = comet_listed || name == "C/2026 D1 (Testcomet)";
      continue;
    }
    ++asteroids;
    if (name == "(1) Ceres") {
      ceres_listed = true;
      EXPECT_NEAR(ra, ceres[0] / kDeg, 2e-5);
      EXPECT_NEAR(dec, ceres[1] / kDeg, 2e-5);
      EXPECT_GT(mag, 6.0);
      EXPECT_LT(mag, 10.0);
    }
  }
  EXPECT_TRUE(ceres_listed);
  EXPECT_FALSE(comet_listed) << "the comet list pass of mode 3 lists no comet";
  EXPECT_EQ(asteroids, kRandomAsteroids);

  // Comets only: the test comet with its magnitude, and no asteroid.
  EXPECT_GE(list_comets(chart_, 150, 1), 1);
  const std::string comets = read_work("scratch.nam");
  EXPECT_NE(comets.find(" C/2026 D1 (Testcomet)\n"), std::string::npos) << comets;
  EXPECT_EQ(comets.find("Ceres"), std::string::npos);
  EXPECT_EQ(comets.find("1P/Halley"), std::string::npos) << "Halley is far from its perihelion";
  EXPECT_EQ(chart_->list_file, nullptr);

  // The list command's entry: the comets to the class's limit, under the
  // header the list picker reads.
  EXPECT_GE(list_comets(handle_), 1);
  EXPECT_EQ(read_work("scratch.nam").substr(4, 6), " Comet");
  EXPECT_LT(list_comets(-1), 0);
}

// Go to > From a list > Comets: when no comet of the field is brighter than
// the comets' limit, the list holds every comet of the element file that the
// search by name reads, each at its place, Halley (far from its perihelion)
// among them, so that the list never says "none" while the search finds one.
TEST_F(MinorBodyLayerTest, TheCometListFallsBackOnTheWholeElementFile) {
  chart_->class_display.mode_words[CLASS_COMETS] = 2;  // limited
  chart_->class_display.mag_limits[CLASS_COMETS] = -50;  // nothing that faint is bright enough
  chart_->drawn_dates[0] = kJd;
  ASSERT_LE(list_comets(chart_, 999, 1), 0) << "no comet of the field passes the limit";
  const int n = list_comets(handle_);
  EXPECT_EQ(n, 5) << "the five comets of the element file";
  const std::string list = read_work("scratch.nam");
  EXPECT_EQ(list.substr(0, 10), "0005 Comet");
  double halley[2] = {0.0, 0.0};
  ASSERT_EQ(find_comet(chart_, "1P", kJd, halley), 0);
  std::istringstream in(list);
  std::string line;
  std::getline(in, line);
  bool listed = false;
  while (std::getline(in, line)) {
    ASSERT_GT(line.size(), 27u) << line;
    if (line.substr(27) != "1P/Halley") continue;
    listed = true;
    double ra = 0, dec = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &ra, &dec), 2) << line;
    EXPECT_NEAR(ra, halley[0] / kDeg, 1e-3) << "the place the search gives";
    EXPECT_NEAR(dec, halley[1] / kDeg, 1e-3);
  }
  EXPECT_TRUE(listed) << list;
  // Without the element file there is nothing to list.
  std::remove(work_.file("comets.dat").c_str());
  std::remove(work_.file("data/comets.dat").c_str());
  EXPECT_EQ(list_element_file_comets(chart_), 0);
}

// ---------------------------------------------------------------- the selection file

TEST_F(MinorBodyLayerTest, SelectionFileByLimitAndChangedUserFile) {
  struct Case {
    double limit, file_limit;
  };
  for (const Case c : {Case{10.0, 14.9}, Case{14.9, 19.9}, Case{15.0, 19.9}, Case{39.9, 42.0}, Case{40.0, 42.0}}) {
    std::FILE* f = open_now_comets(kJd, c.limit);
    ASSERT_NE(f, nullptr);
    double first = 0, last = 0, limit = 0;
    EXPECT_EQ(std::fscanf(f, "%lf %lf %lf", &first, &last, &limit), 3);
    std::fclose(f);
    EXPECT_NEAR(limit, c.file_limit, 1e-9) << c.limit;
    const double year = 2000.0 + (kJd - 2451545.0) / 365.25;
    EXPECT_LT(first, year);
    EXPECT_GT(last, year);
  }
  // The probe follows the comets once; the temporary files are gone.
  std::string selection = read_work("now_comt.dat");
  EXPECT_NE(selection.find("Testcomet"), std::string::npos);
  const size_t probe = selection.find("Sample probe One");
  ASSERT_NE(probe, std::string::npos);
  EXPECT_EQ(selection.find("Sample probe One", probe + 1), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(work_.file("now_comt.sel")));
  EXPECT_FALSE(std::filesystem::exists(work_.file("now_comt.usr")));

  // An unchanged "comets.dat" keeps the file as it is.
  work_.write("now_comt.dat", selection + "kept\n");
  std::fclose(open_now_comets(kJd, 40.0));
  EXPECT_NE(read_work("now_comt.dat").find("kept"), std::string::npos);

  // One changed byte, and the file is made anew, with the user's comet.
  std::string user = read_work("comets.dat");
  const std::string extra = datagen::comet_line(test_comet("C/2026 E2 (Usercomet)"));
  user.replace(0, 1, "6");
  user += extra + "\r\n";
  work_.write("comets.dat", user);
  const uint32_t before = COMET_CHECKSUM;
  std::fclose(open_now_comets(kJd, 40.0));
  EXPECT_NE(COMET_CHECKSUM, before);
  selection = read_work("now_comt.dat");
  EXPECT_EQ(selection.find("kept"), std::string::npos);
  EXPECT_NE(selection.find("Usercomet"), std::string::npos);
  // A comet of both files is there once.
  const size_t first_test = selection.find("Testcomet");
  EXPECT_EQ(selection.find("Testcomet", first_test + 1), std::string::npos);
}

// A probe line longer than the 219 characters read at a time is carried
// whole into the selection file.
TEST_F(MinorBodyLayerTest, LongProbeLineStaysOneLine) {
  std::string line = datagen::comet_line(probe("Sample probe Long")) + " Range: 2025 1 1.0 2028 1 1.0";
  line.resize(240, ' ');
  line += "end";
  work_.write("data/planets/probes.dat", element_file({line}));
  std::fclose(open_now_comets(kJd, 10.0));
  const std::string selection = read_work("now_comt.dat");
  EXPECT_NE(selection.find(line + "\r\n"), std::string::npos);
}

// The selection file holds, byte for byte, the header of its year and
// limit, the element file's comets, the user's comets the element file
// lacks and the probe lines; it is
// the only file the selection writes.  A year change, a limit change and a
// damaged selection file each make it anew, and the chart is given the new
// one.
TEST_F(MinorBodyLayerTest, TheSelectionFileIsMadeWholeAfterEachChange) {
  auto unlit = [](const char* name) {
    datagen::CometEntry c = named(name, 2026, 2, 1.0, 1.5, 0.5, 10.0, 20.0, 30.0, 0.0);
    c.slope = 0.0;  // no magnitude: taken at any limit
    return datagen::comet_line(c);
  };
  const std::string a = unlit("C/2026 A1 (First)"), b = unlit("C/2026 B1 (Both)"), c = unlit("C/2026 C1 (User)");
  const std::string probe_line = datagen::comet_line(probe("Sample probe One")) + " Range: 2025 1 1.0 2028 1 1.0";
  work_.write("data/asteroid/cometg.dat", element_file({a, b}));
  work_.write("comets.dat", element_file({b, c}));
  work_.write("data/planets/probes.dat", element_file({probe_line}));
  auto expected = [&](double jd, double limit) {
    const double year = epochs::jd_to_epoch(jd);
    char head[96];
    std::snprintf(head, sizeof head, "%lf %lf %lf\n", year - 0.5, year + 0.5, limit);
    return head + a + "\r\n" + b + "\r\n" + c + "\r\n" + probe_line + "\r\n";
  };
  struct Case {
    const char* change;
    double jd, limit, file_limit;
    const char* damage;  // written over the selection file first, or null
  };
  const Case cases[] = {
      {"first", kJd, 10.0, 14.9, nullptr},
      {"same year and limit", kJd + 30.0, 12.0, 14.9, nullptr},
      {"a year later", kJd + 400.0, 12.0, 14.9, nullptr},
      {"a higher limit", kJd + 400.0, 20.0, 24.9, nullptr},
      {"junk", kJd + 400.0, 20.0, 24.9, "\x01\x02junk"},
      {"a header cut short", kJd + 400.0, 20.0, 24.9, "2026.5 2027"},
      {"an empty file", kJd + 400.0, 20.0, 24.9, ""},
  };
  double made_jd = kJd;
  for (const Case& k : cases) {
    if (k.damage) work_.write("now_comt.dat", k.damage);
    std::FILE* f = open_now_comets(k.jd, k.limit);
    ASSERT_NE(f, nullptr) << k.change;
    std::string given;
    for (int ch; (ch = std::fgetc(f)) != EOF;) given += static_cast<char>(ch);
    std::fclose(f);
    // Within the year of the selection the file made first is kept.
    if (std::string(k.change) != "same year and limit") made_jd = k.jd;
    const std::string want = expected(made_jd, k.file_limit);
    EXPECT_EQ(read_work("now_comt.dat"), want) << k.change;
    EXPECT_EQ(given, want) << "the chart reads the new selection: " << k.change;
  }
  for (const auto& entry : std::filesystem::directory_iterator(work_.path()))
    EXPECT_EQ(entry.path().filename().string().rfind("now_comt.", 0) == 0, entry.path().filename() == "now_comt.dat")
        << entry.path();
}

// The user's element file as the first selection of a run takes it: a cut
// working copy is replaced from the data folder, a missing one copied, and
// the selection holds the comets of the whole file.
TEST_F(MinorBodyLayerTest, TheFirstSelectionTakesAWholeUserFile) {
  for (const bool cut : {true, false}) {
    forget_checked_working_copies();
    std::remove(work_.file("now_comt.dat").c_str());
    if (cut) {
      work_.write("comets.dat", cometg_.substr(0, cometg_.size() / 2));
    } else {
      std::remove(work_.file("comets.dat").c_str());
    }
    work_.write("data/asteroid/cometg.dat", element_file({}));
    std::FILE* f = open_now_comets(kJd, 40.0);
    ASSERT_NE(f, nullptr) << cut;
    std::fclose(f);
    EXPECT_EQ(read_work("comets.dat"), cometg_) << (cut ? "a cut copy" : "a missing copy");
    const std::string selection = read_work("now_comt.dat");
    for (const char* name : {"Testcomet", "Hale-Bopp", "Lemmon"})
      EXPECT_NE(selection.find(name), std::string::npos) << name << (cut ? " of a cut copy" : " of a missing copy");
  }
}

// ---------------------------------------------------------------- search

TEST_F(MinorBodyLayerTest, SearchByDesignation) {
  struct Case {
    const char* key;
    const char* found;  // null: not found
  };
  const Case cases[] = {
      {"Hale-Bopp", "C/1995 O1 (Hale-Bopp)"},
      {"hale-bopp", "C/1995 O1 (Hale-Bopp)"},
      {"C/1995 O1", "C/1995 O1 (Hale-Bopp)"},
      {"1995 O1", "C/1995 O1 (Hale-Bopp)"},
      {"1P", "1P/Halley"},
      {"Halley", "1P/Halley"},
      {"C/2020 F3", "C/2020 F3 (NEOWISE)"},
      {"neowise", "C/2020 F3 (NEOWISE)"},
      {"2008 CL94", "P/2008 CL94 (Lemmon)"},
      {"Hale", nullptr},
      {"Bopp", nullptr},
      {"C/2020", nullptr},
      {"P", nullptr},
  };
  for (const Case& c : cases) {
    double out[2] = {0, 0};
    const int r = find_comet(chart_, c.key, kJd, out);
    if (!c.found) {
      EXPECT_EQ(r, 1) << c.key;
      continue;
    }
    ASSERT_EQ(r, 0) << c.key;
    EXPECT_STREQ(chart_->found.text, c.found) << c.key;
    EXPECT_EQ(chart_->found.type, FOUND_COMET);
    EXPECT_EQ(chart_->found.hit_kind, 10);
    EXPECT_EQ(chart_->found.number, -1);
  }
  // The probe file is searched after the comets.
  double out[2];
  ASSERT_EQ(find_comet(chart_, "Sample probe One", kJd, out), 0);
  EXPECT_EQ(chart_->found.hit_kind, 15);
  // Lines beyond the count line are never found.
  work_.write("comets.dat", "1\r\n" + datagen::comet_line(test_comet()) + "\r\n" +
                                datagen::comet_line(test_comet("C/2026 F1 (Beyond)")) + "\r\n");
  EXPECT_EQ(find_comet(chart_, "Beyond", kJd, out), 1);
}

// The object search centres the chart on comets and numbered asteroids.
TEST_F(MinorBodyLayerTest, ObjectSearchFindsCometsAndAsteroids) {
  double ceres[2], comet[2];
  ASSERT_EQ(get_asteroid_loc(chart_, 1, kJd, ceres), 0);
  ASSERT_EQ(find_comet(chart_, "Testcomet", kJd, comet), 0);
  centre_at(0.0, 0.0, 500.0, 200, 200);
  struct Case {
    const char* text;
    const double* place;
  };
  for (const Case c : {Case{"Ceres", ceres}, Case{"(1)", ceres}, Case{"Testcomet", comet}}) {
    double out[2] = {0, 0};
    ASSERT_EQ(get_object_position(handle_, -1, c.text, out), 0) << c.text;
    EXPECT_LT(separation(out, c.place), 1e-7) << c.text;
  }
}

// ---------------------------------------------------------------- riding on an asteroid

TEST_F(MinorBodyLayerTest, RidingOnCeresMovesTheViewpoint) {
  // The current orbit holds a comet; riding on Ceres must leave it so.
  double comet[2];
  ASSERT_EQ(find_comet(chart_, "Testcomet", kJd, comet), 0);
  const OrbitElements held = current_orbit;

  chart_->jd = kJd;
  std::snprintf(chart_->home_object_name, sizeof chart_->home_object_name, "a(1) Ceres");
  set_observer_body(chart_, BODY_SUN);
  double observer[3];
  ASSERT_EQ(get_observer_loc(chart_, kJd, observer), 0);
  EXPECT_EQ(std::memcmp(&held, &current_orbit, sizeof held), 0) << "the observer object has a record of its own";

  // Ceres's own heliocentric place.
  std::snprintf(chart_->home_object_name, sizeof chart_->home_object_name, "%s", "");
  get_asteroid_loc(chart_, 1, kJd, nullptr);
  BodyRecord where{};
  ASSERT_EQ(compute_minor_body_position(&current_orbit, kJd + ephix::delta_t(kJd) / 86400.0, &where), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(observer[k], where.position[k], 1e-9) << k;
  EXPECT_NEAR(std::sqrt(observer[0] * observer[0] + observer[1] * observer[1] + observer[2] * observer[2]), 2.7, 0.3);

  // Seen from Ceres, the Earth stands at the distance between the two.
  std::snprintf(chart_->home_object_name, sizeof chart_->home_object_name, "a(1) Ceres");
  set_observer_body(chart_, BODY_SUN);
  double earth[2];
  get_planet_loc(chart_, BODY_EARTH, kJd, earth);
  double d2 = 0.0;
  for (int k = 0; k < 3; ++k) d2 += std::pow(body_table[BODY_EARTH].position[k] - where.position[k], 2);
  EXPECT_NEAR(body_table[BODY_EARTH].distance, std::sqrt(d2), 1e-4);
  // The asteroid the observer rides on is at no distance: it is left out,
  // the others are drawn.
  centre_at(0.0, 0.0, 100.0, 800, 800);
  std::snprintf(chart_->home_object_name, sizeof chart_->home_object_name, "a(1) Ceres");
  set_observer_body(chart_, BODY_SUN);
  ASSERT_EQ(draw_asteroids(chart_, kJd, 0), 0);
  EXPECT_EQ(drawn_set().count(0), 0u);
  EXPECT_GT(drawn_set().size(), 10u);

  // A probe about the Earth: the observer stands at the same place whether
  // the chart counts from the Sun or from the Earth.
  datagen::CometEntry geo = probe("Sample probe Geo");
  geo.q = 0.002;
  geo.e = 0.1;
  work_.write("probes.dat", element_file({datagen::comet_line(geo) + " Center: 3"}));
  std::snprintf(chart_->home_object_name, sizeof chart_->home_object_name, "cSample probe Geo");
  for (int home : {BODY_SUN, BODY_EARTH}) {
    set_observer_body(chart_, home);
    double ignored[2], offset[3];
    get_planet_loc(chart_, BODY_EARTH, kJd, ignored);
    ASSERT_EQ(get_observer_loc(chart_, kJd, offset), 0);
    // Counted from the Sun the offset is the Earth's place and the probe's
    // orbit about it; counted from the Earth only the orbit.
    const double* earth = body_table[BODY_EARTH].position;
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) d2 += std::pow(offset[c] - (home == BODY_SUN ? earth[c] : 0.0), 2);
    EXPECT_GT(std::sqrt(d2), 0.0015) << home;
    EXPECT_LT(std::sqrt(d2), 0.003) << home;
  }

  // An unknown home object gives zeros and a nonzero result.
  std::snprintf(chart_->home_object_name, sizeof chart_->home_object_name, "cNo such comet");
  get_observer_object_loc(nullptr, 0.0, nullptr);
  double out[3] = {1, 1, 1};
  EXPECT_NE(get_observer_object_loc(chart_, kJd, out), 0);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[2], 0.0);
  chart_->home_object_name[0] = '\0';
  set_observer_body(chart_, BODY_EARTH);
}

// The comets drawn from a selection file of more lines than the first bit
// set holds are erased by the animation step all the same.
TEST_F(MinorBodyLayerTest, AnimationErasesCometsOfLateLines) {
  double comet[2];
  ASSERT_EQ(find_comet(chart_, "Testcomet", kJd, comet), 0);
  centre_at(comet[0], comet[1], 600.0, 300, 300);
  check_comet_file_checksum();
  copy_from_data_path("comets.dat");
  check_comet_file_checksum();
  const double year = 2000.0 + (kJd - 2451545.0) / 365.25;
  char head[80];
  std::snprintf(head, sizeof head, "%lf %lf %lf\n", year - 0.5, year + 0.5, 42.0);
  std::string text = head;
  const std::string faint = datagen::comet_line(named("C/1900 A1 (Faint)", 1900, 1, 1.0, 3.0, 1.0, 10, 10, 10, 30.0));
  for (int k = 0; k < 3500; ++k) text += (k == 3400 ? datagen::comet_line(test_comet()) : faint) + "\n";
  work_.write("now_comt.dat", text);
  chart_->class_display.mode_words[CLASS_COMETS] = 2;
  chart_->class_display.mag_limits[CLASS_COMETS] = 400;
  chart_->star_mag_limit = 400;  // the limit the comet file above was made for
  platform::RasterContext dc(300, 300, 0x000000);
  auto lit = [&dc] {
    int n = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) n += dc.get_pixel(x, y) == kCometColour;
    return n;
  };
  chart_->device->dc = &dc;
  ASSERT_EQ(draw_comets(chart_, kJd, 0), 0);
  const int drawn = lit();
  EXPECT_TRUE(drawn_comet_marked(chart_, 3400));
  EXPECT_FALSE(drawn_comet_marked(chart_, 3399));
  ASSERT_EQ(draw_comets(chart_, kJd, 1), 0);
  chart_->device->dc = nullptr;
  EXPECT_GT(drawn, 30);
  EXPECT_LT(lit(), drawn / 4) << "the XOR step erased the comet of line 3400";
}

}  // namespace
