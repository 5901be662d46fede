// The overlay files of the sample data set drawn on a raster chart: the
// constellation lines of Orion and the boundaries, also across RA 0 h.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogues/sky/overlay_files.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/labels.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "platform/files/bytes.h"
#include "tests/catalogues/sample_chart_fixture.h"

namespace {

double hms(int h, int m, double s) { return 15.0 * (h + m / 60.0 + s / 3600.0); }
double dms(int sign, int d, int m, double s) { return sign * (d + m / 60.0 + s / 3600.0); }

struct Star {
  const char* name;
  double ra, dec;  // J2000, degrees
};
// The stars of Orion's figure (J2000 places of the kstars list).
const Star kBetelgeuse{"Betelgeuse", hms(5, 55, 10.31), dms(1, 7, 24, 25.4)};
const Star kBellatrix{"Bellatrix", hms(5, 25, 7.86), dms(1, 6, 20, 58.9)};
const Star kMintaka{"Mintaka", hms(5, 32, 0.40), dms(-1, 0, 17, 56.7)};
const Star kRigel{"Rigel", hms(5, 14, 32.27), dms(-1, 8, 12, 5.9)};
const Star kSaiph{"Saiph", hms(5, 47, 45.39), dms(-1, 9, 40, 10.6)};
const Star kAlnitak{"Alnitak", hms(5, 40, 45.52), dms(-1, 1, 56, 33.3)};
const Star kAlnilam{"Alnilam", hms(5, 36, 12.81), dms(-1, 1, 12, 6.9)};

void empty_overlay_cache() {
  while (load_overlay(nullptr) == 1) {}
}

class SampleOverlayTest : public sample_testing::SampleOrionChartTest {
 protected:
  void SetUp() override {
    SampleOrionChartTest::SetUp();
    empty_overlay_cache();
  }
  void TearDown() override {
    empty_overlay_cache();
    SampleOrionChartTest::TearDown();
  }
  void centre_on(double ra_degrees, double dec_degrees) {
    chart_->projection.centre_ra = angles::TWO_PI - ra_degrees * angles::RADIANS_PER_DEGREE;
    chart_->projection.centre_dec = dec_degrees * angles::RADIANS_PER_DEGREE;
    init_projection(&chart_->projection);
    set_view_vectors(chart_);
  }
  // Screen pixel (y down) of a true RA and declination in degrees.
  bool pixel(double ra, double dec, double* x, double* y) const {
    const double radec[2] = {angles::TWO_PI - ra * angles::RADIANS_PER_DEGREE, dec * angles::RADIANS_PER_DEGREE};
    double xy[2];
    const bool in_front = project_point(&chart_->projection, xy, radec) == 0;
    *x = xy[0];
    *y = chart_->height - xy[1];
    return in_front;
  }
  // Lit pixels within 1 of the point a fraction t along the line a-b.
  bool lit_between(const platform::RasterContext& dc, double ax, double ay, double bx, double by, double t) const {
    const int x = int(std::lround(ax + t * (bx - ax))), y = int(std::lround(ay + t * (by - ay)));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dc.get_pixel(x + dx, y + dy) != background_) return true;
    return false;
  }
  int draw(platform::RasterContext& dc, const char* name) {
    reset_pen_state();  // a new context holds no pen of the cache
    chart_->device->dc = &dc;
    const int drawn = draw_overlay(chart_, name);
    chart_->device->dc = nullptr;
    return drawn;
  }
  const uint32_t background_ = 0x000000;
};

TEST_F(SampleOverlayTest, OrionsFigureRunsThroughItsStars) {
  centre_on(84.0, 0.0);
  chart_->element_colours[4] = 9;
  platform::RasterContext dc(chart_->width, chart_->height, background_);
  ASSERT_EQ(draw(dc, "constlin"), 1);
  const std::pair<Star, Star> lines[] = {{kBetelgeuse, kAlnitak}, {kAlnitak, kSaiph}, {kSaiph, kRigel},
                                         {kRigel, kMintaka},      {kMintaka, kBellatrix}};
  for (const auto& [a, b] : lines) {
    SCOPED_TRACE(std::string(a.name) + " - " + b.name);
    double ax, ay, bx, by;
    ASSERT_TRUE(pixel(a.ra, a.dec, &ax, &ay));
    ASSERT_TRUE(pixel(b.ra, b.dec, &bx, &by));
    for (double t : {0.25, 0.5, 0.75}) EXPECT_TRUE(lit_between(dc, ax, ay, bx, by, t)) << t;
  }
  // The lines take the colour of constellation lines.
  double x, y, x2, y2;
  pixel(kRigel.ra, kRigel.dec, &x, &y);
  pixel(kSaiph.ra, kSaiph.dec, &x2, &y2);
  int coloured = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      coloured += dc.get_pixel(int(std::lround((x + x2) / 2)) + dx, int(std::lround((y + y2) / 2)) + dy) ==
                  (DISPLAY_PALETTE[9] & 0xFFFFFF);
  EXPECT_GT(coloured, 0);
  // The belt is not joined through Alnilam in this figure, nor Betelgeuse
  // to Rigel.
  pixel(kAlnilam.ra, kAlnilam.dec, &x, &y);
  EXPECT_FALSE(lit_between(dc, x, y, x, y, 0.0));
  double ax, ay, bx, by;
  pixel(kBetelgeuse.ra, kBetelgeuse.dec, &ax, &ay);
  pixel(kRigel.ra, kRigel.dec, &bx, &by);
  EXPECT_FALSE(lit_between(dc, ax, ay, bx, by, 0.5));
}

// On the plate carree the figures stand where the map puts their stars,
// on the far side of the sky too, and nothing is drawn beyond the pole:
// the map's top row is the pole, 40 degrees above a centre at +50.
TEST_F(SampleOverlayTest, ThePlateCarreeDrawsTheFiguresOnItsMap) {
  chart_->projection.type = PROJECTION_PLATE_CARREE;
  chart_->projection.scale = 100.0;
  centre_on(84.0 + 120.0, 50.0);
  chart_->element_colours[4] = 9;
  platform::RasterContext dc(chart_->width, chart_->height, background_);
  ASSERT_EQ(draw(dc, "constlin"), 1);
  // Orion lies 120 degrees from the centre.
  const std::pair<Star, Star> lines[] = {{kBetelgeuse, kAlnitak}, {kSaiph, kRigel}, {kMintaka, kBellatrix}};
  for (const auto& [a, b] : lines) {
    SCOPED_TRACE(std::string(a.name) + " - " + b.name);
    double ax, ay, bx, by;
    ASSERT_TRUE(pixel(a.ra, a.dec, &ax, &ay));
    ASSERT_TRUE(pixel(b.ra, b.dec, &bx, &by));
    ASSERT_GT(ax, 0.0);
    ASSERT_LT(ax, chart_->width);
    EXPECT_TRUE(lit_between(dc, ax, ay, bx, by, 0.5));
  }
  double px, pole_y;
  pixel(0.0, 90.0, &px, &pole_y);
  ASSERT_GT(pole_y, 100.0);
  const auto [lit, beyond] = gsc_testing::lit_pixels_above(dc, background_, pole_y - 2.0);
  EXPECT_GT(lit, 2000) << "the figures of the whole sky";
  EXPECT_EQ(beyond, 0) << "pixels above the pole, of " << lit;
}

// Arcturus moves 1.1 degrees south in two thousand years (Hipparcos: -1093
// and -1999 mas/yr in RA cos dec and dec, ESA SP-1200), and the figure's
// lines move with it: the motion vector times the motion factor runs far
// beyond 16 bits.
TEST_F(SampleOverlayTest, TheFigureLinesFollowTheirStarsProperMotion) {
  const double ra = hms(14, 15, 39.67), dec = dms(1, 19, 10, 56.7);
  centre_on(ra, dec);
  chart_->element_colours[4] = 9;
  // A motion factor of 79: 79 x 4 / 0.00043493196136663013 days.
  const double days = 79 * 4 / 0.00043493196136663013 + 1.0;
  const double years = 79 * 4 / 0.00043493196136663013 / 365.25;
  const double moved_dec = dec - 1.9994 * years / 3600.0;
  const double moved_ra = ra - 1.0934 * years / 3600.0 / std::cos(dec * angles::RADIANS_PER_DEGREE);
  double x, y, mx, my;
  ASSERT_TRUE(pixel(ra, dec, &x, &y));
  ASSERT_TRUE(pixel(moved_ra, moved_dec, &mx, &my));
  ASSERT_GT(std::hypot(mx - x, my - y), 20.0);

  platform::RasterContext now(chart_->width, chart_->height, background_);
  ASSERT_EQ(draw(now, "constlin"), 1);
  EXPECT_TRUE(lit_between(now, x, y, x, y, 0.0));

  chart_->jd += days;
  platform::RasterContext later(chart_->width, chart_->height, background_);
  ASSERT_EQ(draw(later, "constlin"), 1);
  int near = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) near += later.get_pixel(int(std::lround(mx)) + dx, int(std::lround(my)) + dy) != 0;
  EXPECT_GT(near, 0) << "a line ends at the star's place of that time";
  EXPECT_FALSE(lit_between(later, x, y, x, y, 0.0)) << "no line ends at its J2000 place";
}

// The memory release that a drawing pass may call (here from the abort
// poll of every record) frees every overlay but the one being drawn.
int drain_overlay_cache(ChartInfo*) {
  while (load_overlay(nullptr) == 1) {}
  return 0;
}

TEST_F(SampleOverlayTest, TheOverlayBeingDrawnOutlivesTheMemoryRelease) {
  centre_on(84.0, 0.0);
  ASSERT_EQ(load_overlay("constbnd"), 0);
  chart_->abort_callback = drain_overlay_cache;
  platform::RasterContext dc(chart_->width, chart_->height, background_);
  EXPECT_EQ(draw(dc, "constlin"), 1);
  chart_->abort_callback = nullptr;
  EXPECT_STREQ(overlay_cache[0].name, "constlin");
  for (int i = 1; i < OVERLAY_CACHE_SIZE; ++i) EXPECT_EQ(overlay_cache[i].name, nullptr) << i;
  // Once drawn it can go too.
  EXPECT_EQ(load_overlay(nullptr), 1);
  EXPECT_EQ(overlay_cache[0].name, nullptr);
}

// Every boundary segment of the sample whose middle falls inside a chart
// across RA 0 h is drawn through it, on both sides of 0 h.
TEST_F(SampleOverlayTest, BoundariesAreDrawnWhereTheirPointsProjectAcrossZeroHours) {
  chart_->projection.scale = 700.0;  // about 50 degrees across
  centre_on(0.0, 20.0);
  chart_->element_colours[5] = 12;
  platform::RasterContext dc(chart_->width, chart_->height, background_);
  ASSERT_EQ(draw(dc, "constbnd"), 1);

  std::ifstream in(std::string(ZORVA_SAMPLE_DATA_DIR) + "/text/constbnd.ove", std::ios::binary);
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(data.empty());
  int tested[2] = {0, 0};  // east and west of 0 h
  for (size_t pos = 0; pos + 4 <= data.size();) {
    const int n = get_i16le(data.data() + pos);
    pos += 4;
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; ++i, pos += 12) {
      if (i == 0) continue;
      const uint8_t* p1 = data.data() + pos - 12;
      const uint8_t* p2 = data.data() + pos;
      const double ra1 = get_i16le(p1) / 40.0, dec1 = get_i16le(p1 + 2) / 60.0;
      const double ra2 = get_i16le(p2) / 40.0, dec2 = get_i16le(p2 + 2) / 60.0;
      double ax, ay, bx, by;
      if (!pixel(ra1, dec1, &ax, &ay) || !pixel(ra2, dec2, &bx, &by)) continue;
      const double mx = (ax + bx) / 2, my = (ay + by) / 2;
      if (mx < 4 || my < 4 || mx > chart_->width - 5 || my > chart_->height - 5) continue;
      if (std::hypot(bx - ax, by - ay) < 4) continue;
      SCOPED_TRACE(std::to_string(ra1) + " " + std::to_string(dec1) + " - " + std::to_string(ra2));
      EXPECT_TRUE(lit_between(dc, ax, ay, bx, by, 0.5));
      ++tested[(ra1 + ra2) / 2 > 180.0 ? 1 : 0];
    }
  }
  EXPECT_GE(tested[0], 5);
  EXPECT_GE(tested[1], 5);
}

// A click 2 pixels off the middle of a boundary segment names the two
// constellations that it separates.
TEST_F(SampleOverlayTest, IdentifyNamesTheConstellationsOfABoundary) {
  centre_on(0.0, 28.0);
  std::ifstream in(std::string(ZORVA_SAMPLE_DATA_DIR) + "/text/constbnd.ove", std::ios::binary);
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The first long segment whose middle lies well inside the chart.
  double mx = 0, my = 0, nx = 0, ny = 0;
  uint16_t sides = 0;
  for (size_t pos = 0; pos + 4 <= data.size() && !sides;) {
    const int n = get_i16le(data.data() + pos);
    pos += 4;
    for (int i = 0; i < n; ++i, pos += 12) {
      if (i == 0 || sides) continue;
      const uint8_t* p1 = data.data() + pos - 12;
      const uint8_t* p2 = data.data() + pos;
      double ax, ay, bx, by;
      if (!pixel(get_i16le(p1) / 40.0, get_i16le(p1 + 2) / 60.0, &ax, &ay) ||
          !pixel(get_i16le(p2) / 40.0, get_i16le(p2 + 2) / 60.0, &bx, &by))
        continue;
      mx = (ax + bx) / 2;
      my = (ay + by) / 2;
      const double length = std::hypot(bx - ax, by - ay);
      if (mx < 60 || my < 60 || mx > chart_->width - 60 || my > chart_->height - 60 || length < 12) continue;
      nx = -(by - ay) / length;
      ny = (bx - ax) / length;
      sides = get_u16le(p2 + 10);
    }
  }
  ASSERT_NE(sides, 0);
  chart_->identify_pass = 1;
  chart_->lower_bound = -1.0;
  chart_->best_distance = 10000.0;
  chart_->found.type = 0;
  chart_->found.click_x = int16_t(std::lround(mx + 2 * nx));
  chart_->found.click_y = int16_t(chart_->height - std::lround(my + 2 * ny));
  EXPECT_EQ(draw_overlay(chart_, "constbnd"), 0) << "nothing is drawn in an identify pass";
  chart_->identify_pass = 0;
  ASSERT_EQ(chart_->found.type, FOUND_OVERLAY_ELEMENT);
  EXPECT_EQ(chart_->found.kind, 1);
  const std::string expected = std::string(CONSTELLATION_ABBREVS + 3 * (sides & 0xFF), 3) + "\n" +
                               std::string(CONSTELLATION_ABBREVS + 3 * (sides >> 8), 3) + "\n";
  EXPECT_EQ(std::string(chart_->found.text), expected);
  // A line: scored after every point object.
  EXPECT_LT(chart_->best_distance, 4.0 + LINE_HIT_RANK);
  EXPECT_GT(chart_->best_distance, 1.0 + LINE_HIT_RANK);
  EXPECT_NEAR(chart_->found.found_x, mx, 2.0);
  EXPECT_NEAR(chart_->found.found_y, chart_->height - my, 3.0);
}

}  // namespace

// The constellation names of the sample (kstars-data's cnames.dat) stand
// at their places in the chart's label colour, and a click on one names
// its constellation.
TEST_F(SampleOverlayTest, TheConstellationNamesStandAtTheirPlaces) {
  centre_on(84.0, 0.0);
  chart_->element_colours[6] = 12;
  platform::RasterContext dc(chart_->width, chart_->height, background_);
  OutputDevice* dev = chart_->device;
  // The chart was made before the data folder was the sample's.
  if (!dev->font_bitmap) dev->font_bitmap = load_bitmap_font("bitfont");
  ASSERT_NE(dev->font_bitmap, nullptr);
  dev->dc = &dc;
  draw_text(dev, "", 0, 0, TEXT_MEASURE_FONT);
  place_label(dev, nullptr, 0, 0, 0, 0, 0);  // no labels placed yet
  EXPECT_EQ(draw_overlay(chart_, "constlab"), 1);
  place_label(dev, nullptr, 0, 0, -1, 0, 0);  // the placed labels written
  dev->dc = nullptr;
  // ORION at 5h 40m, +3 degrees.
  double x, y;
  ASSERT_TRUE(pixel(85.0, 3.0, &x, &y));
  int lit = 0;
  for (int dy = -12; dy <= 12; ++dy)
    for (int dx = -60; dx <= 60; ++dx) lit += dc.get_pixel(int(x) + dx, int(y) + dy) == (DISPLAY_PALETTE[12] & 0xFFFFFF);
  EXPECT_GT(lit, 20) << "the name is written about its place";

  chart_->identify_pass = 1;
  chart_->lower_bound = -1.0;
  chart_->best_distance = 10000.0;
  chart_->found.type = 0;
  chart_->found.click_x = int16_t(std::lround(x));
  chart_->found.click_y = int16_t(chart_->height - std::lround(y));
  draw_overlay(chart_, "constlab");
  chart_->identify_pass = 0;
  ASSERT_EQ(chart_->found.type, FOUND_OVERLAY_ELEMENT);
  EXPECT_EQ(chart_->found.kind, 0);
  EXPECT_STREQ(chart_->found.text, "ORION");
  char text[400];
  describe_picked_object(chart_, text, sizeof text);
  EXPECT_NE(std::string(text).find("Orion\nOrionis\nHunter"), std::string::npos) << text;
}

// The outline of the Milky Way (kstars-data's milkyway.dat) is drawn
// through its points in the colour of the fourth built-in overlay.
TEST_F(SampleOverlayTest, TheMilkyWayOutlineRunsThroughItsPoints) {
  chart_->projection.scale = 700.0;  // about 50 degrees across
  centre_on(305.0, 40.0);            // Cygnus
  chart_->element_colours[ELEMENT_TRACK] = 12;
  platform::RasterContext dc(chart_->width, chart_->height, background_);
  ASSERT_EQ(draw(dc, "milkyway"), 1);

  std::ifstream in(std::string(ZORVA_SAMPLE_DATA_DIR) + "/text/milkyway.ove", std::ios::binary);
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int records = 0, tested = 0;
  for (size_t pos = 0; pos + 4 <= data.size(); ++records) {
    const int n = get_i16le(data.data() + pos);
    EXPECT_EQ(get_i16le(data.data() + pos + 2), 7) << "the colour code of the fourth overlay";
    pos += 4;
    ASSERT_GE(n, 2);
    for (int i = 1; i < n; ++i) {
      const uint8_t* p1 = data.data() + pos + 10 * (i - 1);
      const uint8_t* p2 = p1 + 10;
      double ax, ay, bx, by;
      if (!pixel(get_i16le(p1) / 40.0, get_i16le(p1 + 2) / 60.0, &ax, &ay) ||
          !pixel(get_i16le(p2) / 40.0, get_i16le(p2 + 2) / 60.0, &bx, &by))
        continue;
      const double mx = (ax + bx) / 2, my = (ay + by) / 2;
      if (mx < 4 || my < 4 || mx > chart_->width - 5 || my > chart_->height - 5 || std::hypot(bx - ax, by - ay) < 4)
        continue;
      EXPECT_TRUE(lit_between(dc, ax, ay, bx, by, 0.5)) << records << " " << i;
      ++tested;
    }
    pos += 10 * size_t(n);
  }
  EXPECT_GT(records, 100);
  EXPECT_GT(tested, 50);
  int coloured = 0;
  for (int y = 0; y < chart_->height; ++y)
    for (int x = 0; x < chart_->width; ++x) coloured += dc.get_pixel(x, y) == (DISPLAY_PALETTE[12] & 0xFFFFFF);
  EXPECT_GT(coloured, 500);
}
