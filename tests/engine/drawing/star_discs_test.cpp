#include "engine/drawing/star_discs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/drawing/sky_background.h"
#include "engine/sky/projection_grid.h"
#include "platform/drawing/recording_context.h"
#include "tests/engine/mark_fixture.h"

namespace {

using namespace mark_testing;
using platform::RecordingContext;
using Offset = std::pair<int, int>;

// ---------------------------------------------------------------- disc order

// The disc order from its definition: the centre, then the lattice points
// (a, b) with a >= b >= 0 by increasing a^2 + b^2 and then a, each with its
// group of turned and mirrored points.
std::vector<Offset> defined_disc_order(size_t count) {
  std::vector<std::tuple<int, int, int>> canonical;  // norm, a, b
  for (int a = 1; a <= 60; ++a)
    for (int b = 0; b <= a; ++b) canonical.push_back({a * a + b * b, a, b});
  std::sort(canonical.begin(), canonical.end());
  std::vector<Offset> out = {{0, 0}};
  for (auto [norm, a, b] : canonical) {
    for (Offset p : {Offset{a, b}, {b, -a}, {-a, -b}, {-b, a}}) out.push_back(p);
    if (b > 0 && b < a)
      for (Offset p : {Offset{b, a}, {a, -b}, {-b, -a}, {-a, b}}) out.push_back(p);
    if (out.size() >= count) break;
  }
  out.resize(count);
  return out;
}

TEST(StarDiscOrder, TheTableFollowsTheDefinition) {
  const std::vector<Offset> first = {{0, 0},   {1, 0},   {0, -1}, {-1, 0}, {0, 1},  {1, 1},  {1, -1},
                                     {-1, -1}, {-1, 1},  {2, 0},  {0, -2}, {-2, 0}, {0, 2},  {2, 1},
                                     {1, -2},  {-2, -1}, {-1, 2}, {1, 2},  {2, -1}, {-1, -2}};
  const STAR_DISC_OFFSET* table = star_disc_order();
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(Offset(table[i].dx, table[i].dy), first[i]) << i;
  const std::vector<Offset> defined = defined_disc_order(STAR_DISC_TABLE_SIZE);
  for (size_t i = 0; i < defined.size(); ++i) ASSERT_EQ(Offset(table[i].dx, table[i].dy), defined[i]) << i;
}

TEST(StarDiscOrder, TheLatticeStepGoesOnPastTheTable) {
  const std::vector<Offset> defined = defined_disc_order(9000);
  int x = 0, y = 0;
  for (size_t i = 1; i < defined.size(); ++i) {
    integer_circle_point(&x, &y);
    ASSERT_EQ(Offset(x, y), defined[i]) << i;
  }
  // Points of one distance in order of a: 25 = 3^2 + 4^2 = 5^2 + 0^2.
  x = -4;
  y = 3;  // the last of the group of (4, 3)
  integer_circle_point(&x, &y);
  EXPECT_EQ(Offset(x, y), Offset(5, 0));
}

// ---------------------------------------------------------------- star discs

class StarTest : public MarkTest {
 protected:
  void SetUp() override {
    MarkTest::SetUp();
    set_size(200, 200);
  }
  // A star-size table of the given entries.
  void use_sizes(std::vector<int32_t> entries) {
    sizes_ = std::move(entries);
    dev_.star_sizes = sizes_.data();
    dev_.star_size_count = int(sizes_.size()) - 1;
  }
  // The palette index of a colour of the test palette, -1 for none.
  static int index_of(Colour c) {
    for (int i = 0; i < 16; ++i)
      if (TEST_PALETTE[size_t(i)] == c) return i;
    return -1;
  }
  std::vector<int32_t> sizes_;
};

struct DitherCase {
  int code;
  int v;  // three times the disc area
  bool two_colour;
  const char* pixels;  // palette index of disc pixel i: W 15, C 12, d 14, e 13, or a digit
};

TEST_F(StarTest, DitherCodesColourThePixelsInDiscOrder) {
  const DitherCase cases[] = {
      {0x10, 50, false, "WWWWWWWWWWWWWWWWW"},
      {0x11, 50, false, "WCWCWCWCWCWCWCWCW"},
      {0x12, 50, false, "WWWCCCCCWWWCCCCCW"},  // 1:2 as 3:5
      {0x21, 50, false, "WWWWWCCCWWWWWCCCW"},  // 2:1 as 5:3
      {0x13, 50, false, "WCCCWCCCWCCCWCCCW"},  // 1:3 keeps its period of 4
      {0x31, 50, false, "WWWCWWWCWWWCWWWCW"},
      {0x22, 50, false, "WWCCWWCCWWCCWWCCW"},
      {0x01, 50, false, "CCCCCCCCCCCCCCCCC"},
      // On two colours a mixed code takes hi 1, lo 0 and keeps its period;
      // lo 6 is no mixed code.
      {0x12, 50, true, "WCCCCCCCWCCCCCCCW"},
      {0x14, 50, true, "WCCCCWCCCCWCCCCWC"},
      {0x16, 50, true, "WCCCCCCWCCCCCCWCC"},
      // The last pixel is a partial one: one or two shades darker.
      {0x10, 49, false, "WWWWWWWWWWWWWWWWd"},
      {0x10, 48, false, "WWWWWWWWWWWWWWWWe"},
      {0x12, 48, false, "WWWCCCCCWWWCCCCCe"},
      // A variable star: black inside, a ring of colour lo.
      {0xE5, 50, false, "00005555555555555"},
  };
  for (const DitherCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.code << std::dec << " v " << c.v);
    RasterContext dc(200, 200, BLACK);
    attach(&dc);
    dev_.colour_count = c.two_colour ? 2 : 16;
    use_sizes({c.v << 8});
    EXPECT_EQ(draw_star(&dev_, 100, 100, 0, c.code), 2);
    const STAR_DISC_OFFSET* order = star_disc_order();
    const std::string want = c.pixels;
    std::string got;
    for (size_t i = 0; i < want.size(); ++i) {
      const int index = index_of(dc.get_pixel(100 + order[i].dx, 100 + order[i].dy));
      got += index == 15 ? 'W' : index == 12 ? 'C' : index == 14 ? 'd' : index == 13 ? 'e' : char('0' + index);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(marked(dc, BLACK).size(), want.size());
  }
}

TEST_F(StarTest, SpansMatchTheDiscPixelByPixelAtEverySize) {
  // The disc drawn a row at a time must set exactly the pixels, in the
  // colours, of setting them one by one in disc order.  The largest
  // disc goes past the table.
  std::vector<int> areas;
  for (int a = 0; a < 320; a += 3) areas.push_back(a);
  areas.push_back(4096);
  areas.push_back(5200);
  for (int area : areas) {
    SCOPED_TRACE(area);
    const int v = 3 * area + 1;
    RasterContext dc(200, 200, BLACK), want(200, 200, BLACK);
    attach(&dc);
    use_sizes({v << 8});
    const int r = draw_star(&dev_, 100, 100, 0, 0x12);
    int x = 0, y = 0, max_dx = 0;
    for (int i = 0; i <= area; ++i) {
      if (i > 0) integer_circle_point(&x, &y);
      max_dx = std::max(max_dx, x);
      int index = i % 8 < 3 ? 15 : 12;
      if (i == area) index -= 1;  // v mod 3 = 1
      want.set_pixel(100 + x, 100 + y, TEST_PALETTE[size_t(index)]);
    }
    EXPECT_EQ(r, max_dx);
    ASSERT_EQ(marked(dc, BLACK), marked(want, BLACK));
    for (auto [px, py] : marked(want, BLACK))
      ASSERT_EQ(dc.get_pixel(px, py), want.get_pixel(px, py)) << px << "," << py;
  }
}

TEST_F(StarTest, AFuzzyRimFadesInStepsOfQPixels) {
  // v = 180: A = 60; q = 24 (the smallest with q^2 >= 540); the rim adds
  // 48 pixels, 24 in colour 14 and 24 in 13; the last, a rim step further
  // (12), is a partial pixel two shades darker (v mod 3 = 0).
  set_fuzziness_setting("1");
  RasterContext dc(200, 200, BLACK);
  attach(&dc);
  use_sizes({180 << 8});
  draw_star(&dev_, 100, 100, 0, STAR_WHITE);
  save_picture(dc, "star_fuzzy_rim");
  const STAR_DISC_OFFSET* order = star_disc_order();
  auto colour_at = [&](int i) { return index_of(dc.get_pixel(100 + order[i].dx, 100 + order[i].dy)); };
  EXPECT_EQ(colour_at(0), 15);
  EXPECT_EQ(colour_at(59), 15);
  EXPECT_EQ(colour_at(60), 14);
  EXPECT_EQ(colour_at(83), 14);
  EXPECT_EQ(colour_at(84), 13);
  EXPECT_EQ(colour_at(107), 13);
  EXPECT_EQ(colour_at(108), 10);
  EXPECT_EQ(marked(dc, BLACK).size(), 109u);
}

TEST_F(StarTest, LargeWhiteStarsWithoutFuzzinessAreSolidDiscs) {
  RasterContext dc(200, 200, BLACK), want(200, 200, BLACK);
  attach(&dc);
  use_sizes({180 << 8});  // A = 60
  EXPECT_EQ(draw_star(&dev_, 100, 100, 0, STAR_WHITE), 5);
  attach(&want);
  set_colour(&dev_, 15);
  fill_disc(&dev_, 100, 100, 20);
  EXPECT_EQ(marked(dc, BLACK), marked(want, BLACK));
  EXPECT_EQ(dc.get_pixel(100, 100), TEST_PALETTE[15]);
  // hi 0 with lo > 0 is solid in colour 12; a dithered code is not solid.
  RasterContext blue(200, 200, BLACK), mixed(200, 200, BLACK);
  attach(&blue);
  draw_star(&dev_, 100, 100, 0, 0x01);
  EXPECT_EQ(marked(blue, BLACK), marked(want, BLACK));
  EXPECT_EQ(blue.get_pixel(104, 100), TEST_PALETTE[12]);
  attach(&mixed);
  draw_star(&dev_, 100, 100, 0, 0x11);
  EXPECT_EQ(marked(mixed, BLACK).size(), 61u);
}

TEST_F(StarTest, FixedColoursAndSizeClasses) {
  RasterContext dc(200, 200, BLACK);
  attach(&dc);
  use_sizes({2 << 8, 15 << 8, 150 << 8});
  // hi 15: palette 2 for lo 2, palette 3 for other lo; below A 3 one pixel.
  EXPECT_EQ(draw_star(&dev_, 20, 20, 0, 0xF2), 0);
  EXPECT_EQ(dc.get_pixel(20, 20), TEST_PALETTE[2]);
  EXPECT_EQ(draw_star(&dev_, 40, 20, 2, 0xF7), 4);  // A = 50: fill_disc(16)
  EXPECT_EQ(dc.get_pixel(43, 20), TEST_PALETTE[3]);
  // Spectral colours: palette code + 16.
  dev_.spectral_colours = 1;
  DISPLAY_PALETTE[21] = 0x123456;
  EXPECT_EQ(draw_star(&dev_, 60, 20, 0, 5), 0);
  EXPECT_EQ(dc.get_pixel(60, 20), DISPLAY_PALETTE[21]);
  dev_.spectral_colours = 0;
  // A size class above the table's count draws the largest disc, a
  // negative one the smallest.
  EXPECT_EQ(draw_star(&dev_, 100, 100, 99, STAR_WHITE), draw_star(&dev_, 100, 150, 2, STAR_WHITE));
  EXPECT_EQ(draw_star(&dev_, 150, 100, -7, STAR_WHITE), draw_star(&dev_, 150, 150, 0, STAR_WHITE));
  // A large font triples the area: class 1 (A = 5) becomes A = 15.
  RasterContext big(200, 200, BLACK);
  attach(&big);
  dev_.font_index = 2;
  draw_star(&dev_, 100, 100, 1, 0x11);
  EXPECT_EQ(marked(big, BLACK).size(), 16u);
}

TEST_F(StarTest, FaintStarsBlendIntoOnePixelOnTrueColourScreens) {
  RasterContext dc(200, 200, BLACK);
  attach(&dc);
  dev_.true_colour = 1;
  dev_.background_colour = BLACK;
  use_sizes({600});
  // 200/256 of the way to palette 15 (0xFEFEFE): 254 * 200 >> 8 = 198.
  EXPECT_EQ(draw_star(&dev_, 10, 10, 0, STAR_WHITE), 1);
  EXPECT_EQ(dc.get_pixel(10, 10), 0xC6C6C6u);
  // lo > 0 blends toward palette 12 (0x0066CC: red 0xCC, green 0x66).
  draw_star(&dev_, 20, 10, 0, 0x11);
  EXPECT_EQ(dc.get_pixel(20, 10), uint32_t((0x66 * 200 >> 8) << 8 | (0xCC * 200 >> 8)));
  EXPECT_EQ(marked(dc, BLACK).size(), 2u);
  // Variable stars and printing are not blended: A = 0 sets the centre
  // (v mod 3 = 2: the partial pixel keeps its colour).
  EXPECT_EQ(draw_star(&dev_, 40, 10, 0, 0xE5), 0);
  EXPECT_EQ(dc.get_pixel(40, 10), TEST_PALETTE[5]);
  dev_.output_kind = 1;
  EXPECT_EQ(draw_star(&dev_, 30, 10, 0, STAR_WHITE), 0);
  EXPECT_EQ(dc.get_pixel(30, 10), TEST_PALETTE[15]);
}

// By day the sky is pale: white stars are drawn dark on it, whether their
// discs are set pixel by pixel, filled, or blended into one pixel.  The
// night sky keeps them white.
TEST_F(StarTest, OnADaySkyStarsAreDrawnDark) {
  constexpr Colour kDaylight = 0xFFFF80;  // the sky's colour with the Sun up
  struct CASE {
    const char* what;
    int32_t size;  // star-size table entry
    int code;
  } cases[] = {
      {"a disc set pixel by pixel", 20 * 768, STAR_WHITE},
      {"a dithered disc", 20 * 768, 0x12},
      {"a solid disc", 80 * 768, STAR_WHITE},
      {"a blended faint star", 600, STAR_WHITE},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    RasterContext dc(60, 60, kDaylight);
    attach(&dc);
    dev_.true_colour = 1;
    dev_.colour_mode = 4;  // the sky follows the Sun
    dev_.background_colour = kDaylight;
    use_sizes({c.size});
    draw_star(&dev_, 30, 30, 0, c.code);
    const PixelSet drawn = marked(dc, kDaylight);
    ASSERT_FALSE(drawn.empty());
    for (const auto& [x, y] : drawn)
      EXPECT_GE(contrast_ratio(dc.get_pixel(x, y), kDaylight), c.size < 768 ? 1.5 : READABLE_CONTRAST)
          << x << "," << y << " " << std::hex << dc.get_pixel(x, y);
  }
  // At night the same star is white.
  RasterContext night(60, 60, BLACK);
  attach(&night);
  dev_.background_colour = BLACK;
  use_sizes({20 * 768});
  draw_star(&dev_, 30, 30, 0, STAR_WHITE);
  EXPECT_EQ(night.get_pixel(30, 30), TEST_PALETTE[15]);
}

TEST_F(StarTest, BlendingGoesBothWaysAndClearsTheNeighboursInOutlineMode) {
  RasterContext dc(50, 50, 0x808080);
  attach(&dc);
  dev_.background_colour = 0xFFFFFF;
  DISPLAY_PALETTE[20] = 0x000000;
  blend_star_pixel(&dev_, 10, 10, 128, 20);
  EXPECT_EQ(dc.get_pixel(10, 10), 0x7F7F7Fu);  // 255 + (-255 * 128 >> 8)
  dev_.outline_mode = 1;
  DISPLAY_PALETTE[20] = 0x0000FF;
  blend_star_pixel(&dev_, 20, 20, 256, 20);
  EXPECT_EQ(dc.get_pixel(20, 20), 0x0000FFu);
  for (auto [x, y] : {Offset{20, 19}, {20, 21}, {19, 20}, {21, 20}}) EXPECT_EQ(dc.get_pixel(x, y), 0xFFFFFFu);
  EXPECT_EQ(dc.get_pixel(21, 21), 0x808080u);
}

TEST_F(StarTest, RingsCircleTheDiscAndThickenOnTheLargeFont) {
  const PixelSet ring4 = {{3, 0}, {-3, 0}, {0, 3},  {0, -3},  {2, 1}, {2, -1}, {-2, 1}, {-2, -1},
                          {1, 2}, {1, -2}, {-1, 2}, {-1, -2}, {2, 2}, {2, -2}, {-2, 2}, {-2, -2}};
  RasterContext dc(50, 50, BLACK);
  attach(&dc);
  draw_star_ring(&dev_, 25, 25, 4, 5);
  PixelSet got;
  for (auto [x, y] : marked(dc, BLACK)) got.insert({x - 25, y - 25});
  EXPECT_EQ(got, ring4);
  EXPECT_EQ(dc.get_pixel(28, 25), TEST_PALETTE[5]);
  // r2 0: the four neighbours.
  RasterContext one(50, 50, BLACK);
  attach(&one);
  draw_star_ring(&dev_, 25, 25, 0, 5);
  EXPECT_EQ(marked(one, BLACK), (PixelSet{{24, 25}, {26, 25}, {25, 24}, {25, 26}}));
  // Font size code 2: each point also one pixel further out.
  RasterContext thick(50, 50, BLACK);
  attach(&thick);
  dev_.font_index = 2;
  draw_star_ring(&dev_, 25, 25, 4, 5);
  EXPECT_EQ(marked(thick, BLACK).size(), 32u);
  EXPECT_NE(thick.get_pixel(29, 25), BLACK);
  EXPECT_NE(thick.get_pixel(28, 26), BLACK);
}

TEST_F(StarTest, OutlineModeRingsTheDisc) {
  RasterContext dc(50, 50, BLACK);
  attach(&dc);
  dev_.outline_mode = 1;
  use_sizes({50 << 8});  // A = 16, ring of r2 5: q = 3, radius 4
  draw_star(&dev_, 25, 25, 0, STAR_WHITE);
  EXPECT_EQ(dc.get_pixel(29, 25), TEST_PALETTE[0]);
  EXPECT_EQ(dc.get_pixel(25, 25), TEST_PALETTE[15]);
  // Colour mode bit 0 with a bright fixed colour rings in palette 15.
  dev_.colour_mode = 1;
  draw_star(&dev_, 25, 25, 0, 0xF2);  // palette 2, green: 255 is not above 384
  EXPECT_EQ(dc.get_pixel(29, 25), TEST_PALETTE[0]);
  DISPLAY_PALETTE[2] = 0xC0C0C0;
  draw_star(&dev_, 25, 25, 0, 0xF2);
  EXPECT_EQ(dc.get_pixel(29, 25), TEST_PALETTE[15]);
}

TEST_F(StarTest, TheWhiteDiscStyle) {
  RasterContext dc(50, 50, BLACK);
  attach(&dc);
  use_sizes({3 << 8});  // A = 1
  star_style_flags = 2;
  EXPECT_EQ(draw_star(&dev_, 10, 10, 0, 0xE3), 1);  // fill_disc(1): one white pixel
  EXPECT_EQ(dc.get_pixel(10, 10), TEST_PALETTE[15]);
  // Other flags only while printing.
  star_style_flags = 4;
  EXPECT_EQ(draw_star(&dev_, 20, 10, 0, 0x01), 1);  // two pixels in colour 12, the last two shades darker
  EXPECT_EQ(dc.get_pixel(20, 10), TEST_PALETTE[12]);
  EXPECT_EQ(dc.get_pixel(21, 10), TEST_PALETTE[10]);
  dev_.output_kind = 1;
  EXPECT_EQ(draw_star(&dev_, 30, 10, 0, 0x01), 1);
  EXPECT_EQ(dc.get_pixel(30, 10), TEST_PALETTE[15]);
}

TEST_F(StarTest, PostScriptStarsAreProcedures) {
  PsCapture ps;
  dev_.ps_file = ps.file();
  dev_.font_index = 1;
  use_sizes({0, 8 << 8});
  EXPECT_EQ(draw_star(&dev_, 10, 50, 0, STAR_WHITE), 2);  // area 0: radius 1
  EXPECT_EQ(draw_star(&dev_, 20, 60, 1, 0xE2), 9);        // A = 8: r^2 >= 64
  EXPECT_EQ(ps.text(), "10 150 1 ostar\n20 140 8 vstar\n");
  dev_.ps_file = nullptr;
}

TEST_F(StarTest, WithoutAContextNothingIsDrawnButTheRadiusIsGiven) {
  use_sizes({50 << 8});
  EXPECT_EQ(draw_star(&dev_, 10, 10, 0, 0x12), 2);
  EXPECT_EQ(draw_star(&dev_, 10, 10, 0, 0xF2), 3);
}

TEST_F(StarTest, APictureOfTheStarSizes) {
  // For a person to look at: classes 0..9 in white, 1:2, 2:1, variable,
  // and with a fuzzy rim.
  RasterContext dc(200, 100, BLACK);
  attach(&dc);
  std::vector<int32_t> entries;
  for (int s = 0; s <= 9; ++s) entries.push_back(int32_t((3 * s * s * 2 + 4) << 8));
  use_sizes(entries);
  const int codes[] = {STAR_WHITE, 0x12, 0x21, 0xE5};
  for (int row = 0; row < 5; ++row) {
    if (row == 4) set_fuzziness_setting("1");
    for (int s = 0; s <= 9; ++s) draw_star(&dev_, 10 + 20 * s, 10 + 20 * row, s, row < 4 ? codes[row] : STAR_WHITE);
  }
  save_picture(dc, "star_sizes");
  EXPECT_FALSE(marked(dc, BLACK).empty());
}

// ---------------------------------------------------------------- packed positions

TEST(PackedPositions, RoundTripAtTheEndsOfTheRanges) {
  struct Case {
    double ra, dec;
    int32_t word0, word1;
  } cases[] = {
      {0.0, 0.0, 36000000, 0},
      {angles::TWO_PI, 0.0, 0, 0},
      {1.0, angles::HALF_PI, 36000000 - 5729577, 9000000},
      {1.0, -angles::HALF_PI, 36000000 - 5729577, -9000000},
      {0.0, -0.000001 * angles::RADIANS_PER_DEGREE, 36000000, 0},  // truncated toward zero
      {angles::TWO_PI - 123.45678 * angles::RADIANS_PER_DEGREE, 0.5 * angles::RADIANS_PER_DEGREE, 12345678, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ra << " " << c.dec);
    PACKED_RA_DEC packed;
    const double radec[2] = {c.ra, c.dec};
    pack_ra_dec(&packed, radec);
    EXPECT_NEAR(packed.ra, c.word0, 1);
    EXPECT_NEAR(packed.dec, c.word1, 1);
    double back[2];
    unpack_ra_dec(back, &packed);
    EXPECT_NEAR(back[0], c.ra, 2e-7);
    EXPECT_NEAR(back[1], c.dec, 2e-7);
  }
  // RA 0 and 360 degrees come back exactly.
  PACKED_RA_DEC zero{36000000, 9000000}, full{0, -9000000};
  double back[2];
  unpack_ra_dec(back, &zero);
  EXPECT_EQ(back[0], 0.0);
  EXPECT_NEAR(back[1], angles::HALF_PI, 1e-15);
  unpack_ra_dec(back, &full);
  EXPECT_NEAR(back[0], angles::TWO_PI, 1e-15);
  EXPECT_NEAR(back[1], -angles::HALF_PI, 1e-15);
  // Values beyond the words saturate instead of wrapping.
  const double wild[2] = {1e12, -1e12};
  PACKED_RA_DEC packed;
  pack_ra_dec(&packed, wild);
  EXPECT_EQ(packed.dec, INT32_MIN);
}

// ---------------------------------------------------------------- clipping and outcodes

TEST(ClipSegment, EachEdge) {
  struct Case {
    double in[4];
    int result;
    double out[4];
  } cases[] = {
      {{10, 10, 50, 50}, 0, {10, 10, 50, 50}},
      {{-10, 10, 10, 30}, 0, {0, 20, 10, 30}},    // left
      {{90, 10, 110, 30}, 0, {90, 10, 100, 20}},  // right
      {{10, -10, 30, 10}, 0, {20, 0, 30, 10}},    // top
      {{10, 70, 30, 90}, 0, {10, 70, 20, 80}},    // bottom
      {{-10, 40, 110, 40}, 0, {0, 40, 100, 40}},  // both ends
      {{50, -20, 50, 120}, 0, {50, 0, 50, 80}},
      {{-10, 0, -5, 50}, -1, {}},  // wholly beyond each edge
      {{101, 0, 150, 50}, -1, {}},
      {{0, -1, 50, -30}, -1, {}},
      {{0, 81, 50, 90}, -1, {}},
      {{-10, 5, 5, -10}, -1, {}},  // past a corner
  };
  for (const Case& c : cases) {
    double seg[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    EXPECT_EQ(clip_segment(seg, 100, 80), c.result) << c.in[0] << "," << c.in[1] << " " << c.in[2] << "," << c.in[3];
    if (c.result == 0) {
      for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(seg[k], c.out[k]) << k;
    }
  }
}

TEST(PolygonOutcode, BitsOfTheSidesReached) {
  CHART_INFO chart{};
  chart.width = 100;
  chart.height = 80;
  const double inside[] = {10, 10, 90, 10, 90, 70};
  const double left[] = {-10, 10, -1, 70};
  const double below[] = {10, 80, 90, 95};
  const double around[] = {-10, -10, 110, -10, 110, 90, -10, 90};
  EXPECT_EQ(polygon_outcode(&chart, 3, inside), 15);
  EXPECT_EQ(polygon_outcode(&chart, 2, left), 2 | 4 | 8);
  EXPECT_EQ(polygon_outcode(&chart, 2, below), 1 | 2 | 4);
  EXPECT_EQ(polygon_outcode(&chart, 4, around), 15);
  EXPECT_EQ(polygon_outcode(&chart, 0, inside), 0);
}

// ---------------------------------------------------------------- CCD frames

class CcdTest : public MarkTest {
 protected:
  void SetUp() override {
    MarkTest::SetUp();
    set_size(200, 200);
    use_projection(1.0, 0.3, 2000.0);
    chart_->frame_values = {0.0, 0.0, 2.0, 1.0};  // width 2, height 1 degree
    chart_->ccd_frame_flags = 2;                  // the frame follows the chart centre
    chart_->element_colours[14] = 3;
    DISPLAY_PALETTE[3] = 0xCCCCCC;
    dev_.background_colour = 0xFFFFFF;
    attach(&rec_);
  }
  // The drawn segments, as (x1, y1, x2, y2).
  std::vector<std::array<int, 4>> segments() const {
    std::vector<std::array<int, 4>> out;
    int x = 0, y = 0;
    for (const std::string& call : rec_.calls()) {
      std::istringstream in(call);
      std::string verb;
      int a = 0, b = 0;
      in >> verb >> a >> b;
      if (verb == "move_to") {
        x = a;
        y = b;
      } else if (verb == "line_to") {
        out.push_back({x, y, a, b});
        x = a;
        y = b;
      }
    }
    return out;
  }
  static double length(const std::array<int, 4>& s) { return std::hypot(s[2] - s[0], s[3] - s[1]); }
  RecordingContext rec_;
};

TEST_F(CcdTest, TheFrameIsARectangleTurnedByRotationLessPositionAngle) {
  const double hw = 2.0 * 2000.0 * angles::PI / 360.0, hh = 1.0 * 2000.0 * angles::PI / 360.0;
  struct Case {
    double rotation, pa;
    int inversion;
    double screen_angle;  // of the long sides, y downward
  } cases[] = {
      {0.0, 0.0, 0, 0.0},
      {0.0, 30 * angles::RADIANS_PER_DEGREE, 0, -30 * angles::RADIANS_PER_DEGREE},
      {0.0, 90 * angles::RADIANS_PER_DEGREE, 0, -90 * angles::RADIANS_PER_DEGREE},
      {0.2, 30 * angles::RADIANS_PER_DEGREE, 0, 0.2 - 30 * angles::RADIANS_PER_DEGREE},
      {0.2, 30 * angles::RADIANS_PER_DEGREE, 2,
       30 * angles::RADIANS_PER_DEGREE - 0.2},  // mirrored: the turn is negated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rotation << " " << c.pa << " " << c.inversion);
    rec_.clear();
    use_projection(1.0, 0.3, 2000.0, c.rotation);
    chart_->frame_value_5 = c.pa;
    chart_->inversion = c.inversion;
    draw_ccd_frames(chart_.get());
    const auto sides = segments();
    ASSERT_EQ(sides.size(), 4u);
    EXPECT_EQ(rec_.count("raster_op xor"), 1);
    double cx = 0, cy = 0;
    for (const auto& s : sides) {
      cx += s[0] / 4.0;
      cy += s[1] / 4.0;
    }
    EXPECT_NEAR(cx, 100.0, 1.0);
    EXPECT_NEAR(cy, 100.0, 1.0);
    // Sides alternate short and long; the long ones lie at the angle.
    for (int i = 0; i < 4; ++i) {
      const auto& s = sides[size_t(i)];
      EXPECT_NEAR(length(s), i % 2 == 0 ? 2 * hh : 2 * hw, 1.5) << i;
      if (i % 2 == 1) {
        const double angle = std::atan2(s[3] - s[1], s[2] - s[0]);
        EXPECT_NEAR(std::remainder(angle - c.screen_angle, angles::PI), 0.0, 0.05) << i;
      }
    }
  }
  EXPECT_EQ(chart_->frame_values[0], chart_->projection.centre_ra);
}

TEST_F(CcdTest, TheGuiderChipOfTheCameraOrOfTheSetting) {
  chart_->ccd2_ints = {765, 510, 701};
  draw_ccd_frames(chart_.get());
  auto sides = segments();
  ASSERT_EQ(sides.size(), 8u);
  // Camera 701: a = 0, b = 1.3038 frame heights above the centre, chip
  // 0.3823 x 0.5746 of the frame.
  const double hw = 2.0 * 2000.0 * angles::PI / 360.0, hh = 1.0 * 2000.0 * angles::PI / 360.0;
  int min_y = 1000, max_y = -1000, min_x = 1000, max_x = -1000;
  for (size_t i = 4; i < 8; ++i) {
    min_x = std::min({min_x, sides[i][0], sides[i][2]});
    max_x = std::max({max_x, sides[i][0], sides[i][2]});
    min_y = std::min({min_y, sides[i][1], sides[i][3]});
    max_y = std::max({max_y, sides[i][1], sides[i][3]});
  }
  EXPECT_NEAR((min_y + max_y) / 2.0, 100.0 - 2 * 1.3038 * hh, 1.0);
  EXPECT_NEAR((min_x + max_x) / 2.0, 100.0, 1.0);
  EXPECT_NEAR(max_x - min_x, 2 * 0.3823 * hw, 1.5);
  EXPECT_NEAR(max_y - min_y, 2 * 0.5746 * hh, 1.5);

  // The setting replaces the camera's chip: beside the frame, to the right.
  write_data("text/zorva.dat", "GUIDER_CHIP=1,0,.25,.25,100,100\n");
  get_setting(nullptr);
  rec_.clear();
  draw_ccd_frames(chart_.get());
  sides = segments();
  ASSERT_EQ(sides.size(), 8u);
  EXPECT_NEAR((sides[4][0] + sides[6][0]) / 2.0, 100.0 + 2 * hw, 1.0);
  // Other cameras have no chip.
  get_setting(nullptr);
  write_work("zorva.dat", "X=1\n");  // the working copy is the one read
  chart_->ccd2_ints[2] = 123;
  rec_.clear();
  draw_ccd_frames(chart_.get());
  EXPECT_EQ(segments().size(), 4u);
}

TEST_F(CcdTest, ThePixelGridInAHalfToneOfTheFrameColour) {
  chart_->ccd2_ints = {4, 3, 0};
  chart_->mark2_flags = 64;
  draw_ccd_frames(chart_.get());
  EXPECT_EQ(segments().size(), 3u + 2u + 4u);
  EXPECT_EQ(rec_.count("select_pen solid 1 0xe5e5e5"), 1);  // halfway from 0xCCCCCC to white
  // Lines of the grid join opposite sides: the first runs from P0 + (P3 - P0)/4.
  const auto s = segments();
  EXPECT_NEAR(length(s[0]), 2 * 1.0 * 2000.0 * angles::PI / 360.0, 1.5);
  EXPECT_NEAR(length(s[3]), 2 * 2.0 * 2000.0 * angles::PI / 360.0, 1.5);
}

// A grid denser than the screen's pixels is left out (it would only fill
// the frame, and a camera of billions of pixels would take hours); so is a
// guider chip that is no number or lies far beyond any frame.
TEST_F(CcdTest, AGridDenserThanThePixelsAndAChipOfNoSizeAreLeftOut) {
  chart_->mark2_flags = 64;
  struct Case {
    int columns, rows;
    size_t segments;
  } grids[] = {{4, 3, 3u + 2u + 4u}, {200000000, 3, 4u}, {4, 2000000000, 4u}, {60, 30, 59u + 29u + 4u}};
  for (const Case& c : grids) {
    SCOPED_TRACE(::testing::Message() << c.columns << " x " << c.rows);
    rec_.clear();
    chart_->ccd2_ints = {c.columns, c.rows, 0};
    draw_ccd_frames(chart_.get());
    EXPECT_EQ(segments().size(), c.segments);
  }
  chart_->mark2_flags = 0;
  chart_->ccd2_ints = {4, 3, 0};
  for (const char* chip : {"nan,0,.25,.25,4,4", "0,0,inf,.25,4,4", "1e300,0,.25,.25,4,4", "0,0,.25,1e5,4,4"}) {
    SCOPED_TRACE(chip);
    write_work("zorva.dat", std::string("GUIDER_CHIP=") + chip + "\n");
    get_setting(nullptr);
    rec_.clear();
    draw_ccd_frames(chart_.get());
    EXPECT_EQ(segments().size(), 4u) << "the frame alone";
  }
  get_setting(nullptr);
}

TEST_F(CcdTest, FramesOffTheChartOrBehindTheLimbAreNotDrawn) {
  chart_->ccd_frame_flags = 0;
  // Wholly beyond the left edge.
  chart_->frame_values[0] = chart_->projection.centre_ra + 0.08;
  chart_->frame_values[1] = 0.3;
  draw_ccd_frames(chart_.get());
  double xy[2];
  const double where[2] = {chart_->frame_values[0], chart_->frame_values[1]};
  project_point(&chart_->projection, xy, where);
  ASSERT_TRUE(xy[0] < -40 || xy[0] > 240) << xy[0];
  EXPECT_EQ(segments().size(), 0u);
  // Behind the limb.
  chart_->frame_values[0] = chart_->projection.centre_ra + angles::PI;
  chart_->frame_values[1] = -0.3;
  draw_ccd_frames(chart_.get());
  EXPECT_EQ(rec_.calls().size(), 0u);
  // Across the edge: drawn, clipped to the device.
  chart_->frame_values[0] = chart_->projection.centre_ra + 0.05;
  chart_->frame_values[1] = 0.3;
  draw_ccd_frames(chart_.get());
  const auto sides = segments();
  EXPECT_GE(sides.size(), 3u);
  for (const auto& s : sides)
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(s[size_t(k)] >= 0 && s[size_t(k)] <= 200) << s[size_t(k)];
}

TEST_F(CcdTest, TheIdentifyPassHitsTheNearestSide) {
  chart_->identify_pass = 1;
  const double hh = 1.0 * 2000.0 * angles::PI / 360.0;
  const int top = int(std::trunc(100.0 - hh));  // the upper long side, y downward
  // A click 3 pixels below the upper side (click y counts from the bottom).
  chart_->found.click_x = 100;
  chart_->found.click_y = int16_t(200 - (top + 3));
  draw_ccd_frames(chart_.get());
  EXPECT_EQ(rec_.calls().size(), 0u);
  EXPECT_EQ(chart_->found.number, 11);
  EXPECT_EQ(chart_->found.type, 10016);
  EXPECT_EQ(chart_->found.hit_kind, -1);
  // A line: after every point object.
  EXPECT_NEAR(chart_->best_distance, std::sqrt(1 + 1.1 * 9) + LINE_HIT_RANK, 1e-9);
  EXPECT_EQ(chart_->found.found_x, 100);
  EXPECT_EQ(chart_->found.found_y, 200 - top);
  // A click on the side itself is a hit too.
  chart_->best_distance = 10000.0;
  chart_->found = FOUND_OBJECT{};
  chart_->found.click_x = 100;
  chart_->found.click_y = int16_t(200 - top);
  draw_ccd_frames(chart_.get());
  EXPECT_EQ(chart_->found.number, 11);
  EXPECT_DOUBLE_EQ(chart_->best_distance, 1.0 + LINE_HIT_RANK);
  // Nothing nearer than the lower bound, nothing beyond the best.
  chart_->found = FOUND_OBJECT{};
  chart_->lower_bound = 1.0 + LINE_HIT_RANK;
  chart_->best_distance = 10000.0;
  chart_->found.click_x = 100;
  chart_->found.click_y = int16_t(200 - top);
  draw_ccd_frames(chart_.get());
  EXPECT_EQ(chart_->found.number, 0);
}

// ---------------------------------------------------------------- centre marks

TEST_F(StarTest, TheBorderIsDrawnOrHit) {
  RasterContext dc(200, 200, WHITE);
  attach(&dc);
  chart_->display_flags = 4;
  chart_->element_colours[11] = 3;
  draw_centre_marks(chart_.get());
  for (auto [x, y] : {Offset{0, 0}, {199, 0}, {0, 199}, {199, 199}, {100, 0}, {199, 120}})
    EXPECT_EQ(dc.get_pixel(x, y), TEST_PALETTE[3]) << x << "," << y;
  EXPECT_EQ(dc.get_pixel(1, 1), WHITE);
  EXPECT_EQ(marked(dc, WHITE).size(), 4u * 199u);

  chart_->identify_pass = 1;
  chart_->found.click_x = 150;
  chart_->found.click_y = 7;
  draw_centre_marks(chart_.get());
  EXPECT_EQ(chart_->found.number, 10);
  EXPECT_EQ(chart_->found.type, 10016);
  EXPECT_EQ(chart_->found.found_x, -1);
  EXPECT_EQ(chart_->found.found_y, -1);
  EXPECT_DOUBLE_EQ(chart_->best_distance, 7.0 + LINE_HIT_RANK) << "a line: after every point object";
  EXPECT_EQ(marked(dc, WHITE).size(), 4u * 199u);  // nothing drawn
}

TEST_F(StarTest, EyepieceCirclesShowTheFieldAroundTheCentre) {
  use_projection(1.0, 0.3, 2000.0);
  RasterContext dc(200, 200, WHITE);
  attach(&dc);
  chart_->element_colours[12] = 5;
  chart_->aperture_list = {0.0, 1.5, 3.0};
  chart_->aperture_count = 3;
  static int calls;
  calls = 0;
  // The empty slot asks nothing; the 3 degree field's call says stop.
  chart_->abort_callback = [](CHART_INFO*) { return ++calls == 2 ? 1 : 0; };
  draw_centre_marks(chart_.get());
  EXPECT_EQ(calls, 2);
  save_picture(dc, "eyepiece_circle");
  // The 1.5 degree field's edge lies where the projection puts a point
  // 0.75 degree from the centre.
  double xy[2];
  const double edge[2] = {1.0, 0.3 + 0.75 * angles::RADIANS_PER_DEGREE};
  project_point(&chart_->projection, xy, edge);
  const double r = xy[1] - 100.0;
  EXPECT_NEAR(r, 26.2, 0.1);
  EXPECT_EQ(dc.get_pixel(100 + int(r), 100), TEST_PALETTE[5]);
  EXPECT_EQ(dc.get_pixel(100 + int(r) + 2, 100), WHITE);
  EXPECT_EQ(dc.get_pixel(100 + int(r) - 2, 100), WHITE);
  EXPECT_EQ(dc.get_pixel(100, 100 - int(r)), TEST_PALETTE[5]);
  // Nothing at the skipped 3 degree field's edge.
  EXPECT_EQ(dc.get_pixel(100 + 52, 100), WHITE);
}

TEST_F(StarTest, CentreMarksInTheirOrderAndTheirPasses) {
  use_projection(1.0, 0.3, 2000.0);
  RecordingContext rec;
  attach(&rec);
  chart_->display_flags = 1;  // cross-hair
  chart_->mark2_flags = 16 | 32;
  chart_->frame_values = {0, 0, 2.0, 1.0};
  chart_->ccd_frame_flags = 2;
  draw_centre_marks(chart_.get());
  // Four sides of the frame, the three finder rings (four arcs of 16
  // strokes each), then the four arms of the cross-hair.
  EXPECT_EQ(rec.count("line_to"), 8 + 3 * 64);
  EXPECT_EQ(rec.count("raster_op xor"), 2);
  // Earth-map mode has no CCD frame; an identify pass draws nothing.
  rec.clear();
  chart_->earth_map_mode = 1;
  draw_centre_marks(chart_.get());
  EXPECT_EQ(rec.count("line_to"), 4 + 3 * 64);
  rec.clear();
  chart_->earth_map_mode = 0;
  chart_->identify_pass = 1;
  draw_centre_marks(chart_.get());
  EXPECT_EQ(rec.calls().size(), 0u);
}

// ---------------------------------------------------------------- selection

TEST(SelectedObject, TheTwoLastObjectsAndTheLastPosition) {
  CHART_INFO chart{};
  chart.last_approach_jd = 2451545.0;
  const double a[2] = {1.0, 0.1}, a2[2] = {1.1, 0.2}, b[2] = {2.0, -0.3};
  set_selected_object(&chart, 10000, 3, a);
  EXPECT_EQ(chart.selected_kinds[1], 10000);
  EXPECT_EQ(chart.selected_numbers[1], 3);
  EXPECT_EQ(chart.selected_positions[1][0], 1.0);
  EXPECT_EQ(chart.selected_kinds[0], 0);
  EXPECT_EQ(chart.last_approach_jd, 0.0);
  EXPECT_EQ(chart.last_pick_position[0], 0.0);
  // The same object again: only its position changes; the last position is
  // where it stood before.
  set_selected_object(&chart, 10000, 3, a2);
  EXPECT_EQ(chart.selected_kinds[0], 0);
  EXPECT_EQ(chart.selected_positions[1][1], 0.2);
  EXPECT_EQ(chart.last_pick_position[0], 1.0);
  EXPECT_EQ(chart.last_pick_position[1], 0.1);
  // Another object: the current one becomes the previous one.
  chart.last_approach_jd = 1.0;
  set_selected_object(&chart, 10000, 4, b);
  EXPECT_EQ(chart.selected_numbers[0], 3);
  EXPECT_EQ(chart.selected_positions[0][0], 1.1);
  EXPECT_EQ(chart.selected_numbers[1], 4);
  EXPECT_EQ(chart.selected_positions[1][1], -0.3);
  EXPECT_EQ(chart.last_pick_position[0], 1.1);
  EXPECT_EQ(chart.last_approach_jd, 0.0);
  // The same number of another type is another object.
  set_selected_object(&chart, 10013, 4, b);
  EXPECT_EQ(chart.selected_kinds[0], 10000);
  EXPECT_EQ(chart.selected_numbers[0], 4);
}

}  // namespace
