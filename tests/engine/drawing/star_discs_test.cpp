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
  const StarDiscOffset* table = star_disc_order();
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
    const StarDiscOffset* order = star_disc_order();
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
  const StarDiscOffset* order = star_disc_order();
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
  struct Case {
    const char* what;
    int32_t size;  // star-size table entry
    int code;
  } cases[] = {
      {"a disc set pixel by pixel", 20 * 768, STAR_WHITE},
      {"a dithered disc", 20 * 768, 0x12},
      {"a solid disc", 80 * 768, STAR_WHITE},
      {"a blended faint star", 600, STAR_WHITE},
  };
  for (const Case& c : cases) {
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

}  // namespace
