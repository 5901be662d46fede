// The sky background by colour scheme and Sun altitude, and the finder
// rings.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/chart/chart.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/sky_background.h"
#include "engine/services/moving_bodies.h"
#include "platform/drawing/recording_context.h"
#include "tests/engine/mark_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace mark_testing;

double sun_sine = 0.0;
double fake_sun_altitude_sine(ChartInfo* /*chart*/, double /*jd*/) { return sun_sine; }

class BackgroundTest : public MarkTest {
 protected:
  void SetUp() override {
    MarkTest::SetUp();
    saved_ = MOVING_BODIES;
    MOVING_BODIES.get_sun_altitude_sine = fake_sun_altitude_sine;
    chart_->home_body = BODY_EARTH;
    chart_->background_colours = {0xC0C0C0, 0x000040, 0};
  }
  void TearDown() override {
    MOVING_BODIES = saved_;
    MarkTest::TearDown();
  }
  MovingBodyTable saved_;
};

struct SchemeCase {
  int mode;
  double altitude;  // degrees
  uint32_t background;
  uint32_t foreground;
};

TEST_F(BackgroundTest, EachSchemeAtFiveSunAltitudes) {
  const SchemeCase cases[] = {
      // the sky by the Sun once it is night
      {4, -18.0, 0x000000, 0xFFFFFF},
      {4, -30.0, 0x000000, 0xFFFFFF},
      // user colours: the first (light grey, brightness 576) with bit 1
      {0, 5.0, 0x000040, 0xFFFFFF},
      {0, -30.0, 0x000040, 0xFFFFFF},
      {1, 5.0, 0xC0C0C0, 0x000000},
      {1, -18.0, 0xC0C0C0, 0x000000},
      // night vision: black with red text, red with black text
      {2, 5.0, 0x000000, 0x0000FF},
      {2, -12.0, 0x000000, 0x0000FF},
      {3, 5.0, 0x0000FF, 0x000000},
      {3, -6.0, 0x0000FF, 0x000000},
      // night vision wins over the sky colour
      {6, 5.0, 0x000000, 0x0000FF},
  };
  for (const SchemeCase& c : cases) {
    dev_.colour_mode = c.mode;
    sun_sine = std::sin(c.altitude * angles::RADIANS_PER_DEGREE);
    set_background_colour(chart_.get());
    EXPECT_EQ(dev_.background_colour, c.background) << "mode " << c.mode << " at " << c.altitude;
    EXPECT_EQ(dev_.foreground_colour, c.foreground) << "mode " << c.mode << " at " << c.altitude;
    EXPECT_EQ(dev_.background_index, 0);
    EXPECT_EQ(dev_.foreground_index, 15);
  }
}

uint32_t red(uint32_t c) { return c & 0xFF; }
uint32_t green(uint32_t c) { return c >> 8 & 0xFF; }
uint32_t blue(uint32_t c) { return c >> 16 & 0xFF; }
uint32_t brightness(uint32_t c) { return red(c) + green(c) + blue(c); }

// As the Sun sinks the sky darkens, blue all the way, to black at 18
// degrees down; the texts stay white on it.
TEST_F(BackgroundTest, TheSkyDarkensBlueThroughTwilightToNight) {
  dev_.colour_mode = 4;
  uint32_t before = 3 * 255 + 1;
  for (const double altitude : {40.0, 10.0, 3.0, 0.0, -3.0, -6.0, -9.0, -12.0, -15.0, -18.0, -25.0}) {
    sun_sine = std::sin(altitude * angles::RADIANS_PER_DEGREE);
    set_background_colour(chart_.get());
    const uint32_t sky = dev_.background_colour;
    EXPECT_EQ(sky, sky_background_colour(sun_sine)) << altitude;
    EXPECT_LT(brightness(sky), before) << altitude;
    if (altitude > -18.0) {
      EXPECT_GT(blue(sky), green(sky)) << altitude;
      EXPECT_GT(green(sky), red(sky)) << altitude;
    } else {
      EXPECT_EQ(sky, 0u) << altitude;
    }
    EXPECT_EQ(dev_.foreground_colour, 0xFFFFFFu) << altitude;
    before = std::max(brightness(sky), 1u);
  }
  // A blue day sky, not a pale one.
  EXPECT_GT(blue(sky_background_colour(0.5)), 180u);
  EXPECT_LT(red(sky_background_colour(0.5)), 90u);
}

struct SkyPointCase {
  double sun_altitude;
  double altitude, from_sun;  // the point that is lighter
  double other_altitude, other_from_sun;
  const char* what;
};

TEST(SkyModel, LighterTowardsTheSunAndTheHorizon) {
  const SkyPointCase cases[] = {
      {30.0, 40.0, 10.0, 90.0, 60.0, "near the Sun than at the zenith"},
      {30.0, 3.0, 150.0, 90.0, 60.0, "at the horizon opposite the Sun than at the zenith"},
      {30.0, 10.0, 100.0, 50.0, 140.0, "low than high, both far from the Sun"},
      {-4.0, 2.0, 10.0, 2.0, 170.0, "at dusk low in the Sun's direction than opposite"},
      {-4.0, 30.0, 40.0, 80.0, 90.0, "at dusk on the Sun's side than overhead"},
  };
  for (const SkyPointCase& c : cases) {
    const uint32_t lit = sky_colour_at(c.sun_altitude, c.altitude, c.from_sun);
    const uint32_t other = sky_colour_at(c.sun_altitude, c.other_altitude, c.other_from_sun);
    EXPECT_GT(brightness(lit), brightness(other) + 30) << "lighter " << c.what;
  }
  // The glow of dusk is warm; the sky overhead stays blue; night is black.
  const uint32_t dusk = sky_colour_at(-3.0, 1.0, 5.0);
  EXPECT_GT(red(dusk), blue(dusk));
  const uint32_t overhead = sky_colour_at(-3.0, 90.0, 93.0);
  EXPECT_GT(blue(overhead), red(overhead) + 40);
  EXPECT_EQ(sky_colour_at(-18.5, 5.0, 10.0), 0u);
}

TEST_F(BackgroundTest, PaperAndOtherObserversIgnoreTheSun) {
  dev_.colour_mode = 4;
  sun_sine = 0.5;
  chart_->geocentric = 1;
  set_background_colour(chart_.get());
  EXPECT_EQ(dev_.background_colour, 0u);
  chart_->geocentric = 0;
  chart_->home_body = 4;
  set_background_colour(chart_.get());
  EXPECT_EQ(dev_.background_colour, 0u);

  // Printing, a two-colour device and PostScript are white with black text,
  // night vision or not.
  chart_->home_body = BODY_EARTH;
  dev_.colour_mode = 2;
  dev_.output_kind = OUTPUT_PRINTER;
  set_background_colour(chart_.get());
  EXPECT_EQ(dev_.background_colour, 0xFFFFFFu);
  EXPECT_EQ(dev_.foreground_colour, 0u);
  dev_.output_kind = OUTPUT_SCREEN;
  dev_.colour_count = 2;
  set_background_colour(chart_.get());
  EXPECT_EQ(dev_.background_colour, 0xFFFFFFu);
  dev_.colour_count = 16;
  PsCapture ps;
  dev_.ps_file = ps.file();
  set_background_colour(chart_.get());
  dev_.ps_file = nullptr;
  EXPECT_EQ(dev_.background_colour, 0xFFFFFFu);
  EXPECT_EQ(dev_.foreground_index, 1);
}

class FinderRingTest : public MarkTest {
 protected:
  // A scale at which one degree spans `pixels_per_degree` pixels.
  void use_scale(double pixels_per_degree) {
    chart_->projection.scale = pixels_per_degree * angles::DEGREES_PER_RADIAN;
  }
};

TEST_F(FinderRingTest, ThreeRingsWithGapsAtTheAxes) {
  set_size(200, 200);
  use_scale(40.0);  // rings of 10, 40 and 80 pixels
  chart_->element_colours[ELEMENT_FINDER_RINGS] = 5;
  RasterContext dc(200, 200, WHITE);
  attach(&dc);
  EXPECT_EQ(draw_finder_rings(chart_.get(), 100, 100, 1), 0);
  save_picture(dc, "finder_rings");
  for (const int r : {10, 40, 80}) {
    // On the ring at 45 degrees, in the element colour ...
    const int d = int(r * std::cos(angles::PI / 4.0));
    bool hit = false;
    for (int dx = -1; dx <= 1 && !hit; ++dx)
      for (int dy = -1; dy <= 1 && !hit; ++dy) hit = dc.get_pixel(100 + d + dx, 100 + d + dy) == TEST_PALETTE[5];
    EXPECT_TRUE(hit) << "ring " << r;
    // ... and nothing where the gaps are.
    for (const auto& [gx, gy] : {std::pair{r, 0}, std::pair{0, r}, std::pair{-r, 0}, std::pair{0, -r}})
      EXPECT_EQ(dc.get_pixel(100 + gx, 100 + gy), WHITE) << "gap of ring " << r;
  }
  // Nothing beyond the largest ring or between the rings.
  EXPECT_EQ(dc.get_pixel(100 + 60, 100 + 60), WHITE);
  EXPECT_EQ(dc.get_pixel(100 + 17, 100 + 17), WHITE);

  // Erasing paints the very same pixels in palette colour 0.
  const PixelSet drawn = marked(dc, WHITE);
  EXPECT_EQ(draw_finder_rings(chart_.get(), 100, 100, 0), 0);
  PixelSet erased;
  for (const auto& p : marked(dc, WHITE))
    if (dc.get_pixel(p.first, p.second) == TEST_PALETTE[0]) erased.insert(p);
  EXPECT_EQ(erased, drawn);
}

TEST_F(FinderRingTest, RingsOfTwoThousandPixelsAreSkipped) {
  platform::RecordingContext rec;
  attach(&rec);
  // Four arcs of 16 strokes per ring.
  use_scale(999.0);  // 250, 999 and 1998 pixels
  draw_finder_rings(chart_.get(), 0, 0, 1);
  EXPECT_EQ(rec.count("line_to"), 3 * 64);
  rec.clear();
  use_scale(-1000.0);  // the 2 degree ring spans 2000 pixels; the sign counts not
  draw_finder_rings(chart_.get(), 0, 0, 1);
  EXPECT_EQ(rec.count("line_to"), 2 * 64);
  EXPECT_EQ(rec.count("move_to"), 2 * 4);
}

}  // namespace

namespace readable {

// Every colour of the 16-colour palette reads against each sky the Sun's
// altitude gives (day, twilight, deep twilight), as drawn on the device.
TEST(ReadableColours, EveryPaletteColourReadsOnEverySkyOfTheTwilightTable) {
  // The palette reads the settings, which are copied into the working folder.
  testing_support::TempDir folder;
  testing_support::ScopedCurrentDir cwd(folder.path());
  build_palette(256, 0);
  OutputDevice dev{};
  dev.colour_count = 256;
  dev.colour_mode = 4;  // the sky follows the Sun
  int skies = 0;
  for (double s = 0.2; s >= -0.32; s -= 0.01) {
    dev.background_colour = sky_background_colour(s);
    if (dev.background_colour == 0) continue;  // the night sky is black
    ++skies;
    for (int c = 1; c < 16; ++c) {
      const uint32_t shown = colour_on_sky(&dev, DISPLAY_PALETTE[c]);
      EXPECT_GE(contrast_ratio(shown, dev.background_colour), READABLE_CONTRAST)
          << "colour " << c << " on sky " << std::hex << dev.background_colour;
    }
  }
  EXPECT_GT(skies, 20);
  // A colour that reads already is left as it is; the fixed schemes and
  // XOR drawing are left alone.
  dev.background_colour = sky_background_colour(0.1);
  EXPECT_EQ(colour_on_sky(&dev, 0xFFFFFF), 0xFFFFFFu);
  // A blue near the sky's own is changed.
  const uint32_t near_sky = dev.background_colour + 0x080808;
  EXPECT_NE(colour_on_sky(&dev, near_sky), near_sky);
  dev.xor_mode = 1;
  EXPECT_EQ(colour_on_sky(&dev, near_sky), near_sky);
  dev.xor_mode = 0;
  dev.colour_mode = 0;
  EXPECT_EQ(colour_on_sky(&dev, near_sky), near_sky);
}

}  // namespace readable
