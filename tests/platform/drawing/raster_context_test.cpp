#include "platform/drawing/raster_context.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/drawing/qt_text.h"

namespace {

using platform::BlitMode;
using platform::Colour;
using platform::Pen;
using platform::PenStyle;
using platform::Point;
using platform::RasterContext;
using platform::RasterOp;
using platform::Rect;

constexpr Colour WHITE = 0xFFFFFF;
constexpr Colour BLACK = 0x000000;
constexpr Colour kRed = 0x0000FF;  // 0x00BBGGRR
constexpr Colour kGreen = 0x00FF00;
constexpr Colour kBlue = 0xFF0000;

// The pixels of a context that are not `background`.
std::set<std::pair<int, int>> marked(const RasterContext& dc, Colour background = WHITE) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < dc.height(); ++y)
    for (int x = 0; x < dc.width(); ++x)
      if (dc.get_pixel(x, y) != background) out.insert({x, y});
  return out;
}

std::vector<Colour> snapshot(const RasterContext& dc) {
  std::vector<Colour> out;
  for (int y = 0; y < dc.height(); ++y)
    for (int x = 0; x < dc.width(); ++x) out.push_back(dc.get_pixel(x, y));
  return out;
}

// A background with a different colour in every pixel, so that an XOR
// that changes a pixel an even number of times shows up nowhere.
void paint_pattern(RasterContext& dc) {
  for (int y = 0; y < dc.height(); ++y)
    for (int x = 0; x < dc.width(); ++x) dc.set_pixel(x, y, Colour((x * 37 + y * 101) * 2654435761u) & 0xFFFFFF);
}

__extension__ typedef __int128 big;

// The midpoint-rule pixels of a line without its end pixel, by its closed
// form: after j steps along the major axis the minor offset is the k with
// k - 1/2 < j * minor / major <= k + 1/2.  Only the steps whose major
// coordinate falls in the clip are walked, so lines of any length serve.
std::set<std::pair<int, int>> reference_line(long x0, long y0, long x1, long y1, const Rect& clip) {
  std::set<std::pair<int, int>> out;
  const long dx = std::labs(x1 - x0), dy = std::labs(y1 - y0);
  const long n = std::max(dx, dy), minor = std::min(dx, dy);
  const bool x_major = dx >= dy;
  const long start = x_major ? x0 : y0, step = (x_major ? x1 >= x0 : y1 >= y0) ? 1 : -1;
  const long lo = x_major ? clip.left : clip.top, hi = x_major ? clip.right : clip.bottom;
  for (long c = lo; c < hi; ++c) {
    long j = (c - start) * step;
    if (j < 0 || j >= n) continue;
    big num = big(2) * minor * j - n;
    long k = num <= 0 ? 0 : long((num + 2 * big(n) - 1) / (2 * big(n)));
    long m = (x_major ? y0 : x0) + ((x_major ? y1 >= y0 : x1 >= x0) ? k : -k);
    long x = x_major ? c : m, y = x_major ? m : c;
    if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) out.insert({int(x), int(y)});
  }
  return out;
}

TEST(RasterContext, LinesLeaveOutTheirEndPixel) {
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{2, 5, 12, 5},  {12, 5, 2, 5},  {5, 1, 5, 14}, {5, 14, 5, 1},
               {1, 1, 13, 13}, {13, 1, 1, 13}, {1, 2, 15, 7}, {3, 15, 6, 0},
               {15, 9, 0, 4},  {12, 0, 9, 15}};
  // Drawn and in XOR, each pixel once.
  for (const RasterOp op : {RasterOp::Copy, RasterOp::Xor}) {
    for (const Case& c : cases) {
      RasterContext dc(16, 16);
      dc.set_raster_op(op);
      dc.select_pen({PenStyle::Solid, 1, kRed});
      dc.move_to(c.x0, c.y0);
      dc.line_to(c.x1, c.y1);
      auto got = marked(dc);
      SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1 << " xor "
                                      << (op == RasterOp::Xor));
      for (const auto& [x, y] : got) EXPECT_EQ(dc.get_pixel(x, y), op == RasterOp::Xor ? (WHITE ^ kRed) : kRed);
      EXPECT_EQ(got.size(), size_t(std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0))));
      EXPECT_TRUE(got.count({c.x0, c.y0}));
      EXPECT_FALSE(got.count({c.x1, c.y1}));
      EXPECT_EQ(got, reference_line(c.x0, c.y0, c.x1, c.y1, {0, 0, 16, 16}));
      EXPECT_EQ(dc.current_position().x, c.x1);
      EXPECT_EQ(dc.current_position().y, c.y1);
    }
  }
}

TEST(RasterContext, ALineFromFarAwayHasThePixelsOfTheWholeLine) {
  // Only a few pixels of these lines fall on the device; they must be the
  // ones the whole line would give.
  struct Case {
    long x0, y0, x1, y1;
  } cases[] = {{-100000, -50001, 100003, 49999},
               {40, -2000000000, 7, 2000000000},
               {-2000000000, 30, 2000000000, 2},
               {1999999999, 1999999990, -1999999999, -1999999990}};
  for (const Case& c : cases) {
    RasterContext dc(64, 48);
    dc.move_to(int(c.x0), int(c.y0));
    dc.line_to(int(c.x1), int(c.y1));
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    auto got = marked(dc);
    EXPECT_FALSE(got.empty());
    EXPECT_EQ(got, reference_line(c.x0, c.y0, c.x1, c.y1, {0, 0, 64, 48}));
  }
}

// Short strokes have a quick path of their own when both ends lie in the
// clip: every stroke, its ends in, on the edge of or outside a clip smaller
// than the image, must still have the midpoint pixels of its pen's pattern.
TEST(RasterContext, StrokesInAndAroundTheClipHaveTheirPensPixels) {
  const Rect clip{5, 4, 35, 26};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x_of(0, 39), y_of(0, 29);
  for (int k = 0; k < 300; ++k) {
    const int x0 = x_of(random), y0 = y_of(random), x1 = x_of(random), y1 = y_of(random);
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    const bool x_major = std::abs(x1 - x0) >= std::abs(y1 - y0);
    for (const PenStyle style : {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot}) {
      for (const RasterOp op : {RasterOp::Copy, RasterOp::Xor}) {
        RasterContext dc(40, 30);
        dc.set_clip_rect(clip);
        dc.set_raster_op(op);
        dc.select_pen({style, 1, kRed});
        dc.move_to(x0, y0);
        dc.line_to(x1, y1);
        // The pattern counts the steps from the first pixel.
        std::set<std::pair<int, int>> want;
        for (const auto& [x, y] : reference_line(x0, y0, x1, y1, clip)) {
          const int j = x_major ? std::abs(x - x0) : std::abs(y - y0);
          if (j >= n) continue;
          if (style == PenStyle::Dash && j % 24 >= 18) continue;
          if (style == PenStyle::Dot && j % 6 >= 3) continue;
          want.insert({x, y});
        }
        SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " -> " << x1 << "," << y1 << " style "
                                        << int(style) << " xor " << (op == RasterOp::Xor));
        ASSERT_EQ(marked(dc), want);
        for (const auto& [x, y] : want) ASSERT_EQ(dc.get_pixel(x, y), op == RasterOp::Xor ? (WHITE ^ kRed) : kRed);
      }
    }
  }
}

TEST(RasterContext, RectanglesAndPolygonsAreHalfOpen) {
  RasterContext dc(10, 10);
  dc.fill_rect({6, 5, 2, 1}, BLACK);  // corners in any order
  auto rect = marked(dc);
  EXPECT_EQ(rect.size(), 16u);
  EXPECT_TRUE(rect.count({2, 1}) && rect.count({5, 4}));
  EXPECT_FALSE(rect.count({6, 4}) || rect.count({5, 5}));

  RasterContext poly(10, 10);
  poly.select_pen({PenStyle::Null, 1, 0});
  poly.select_brush({true, BLACK});
  Point square[] = {{2, 1}, {6, 1}, {6, 5}, {2, 5}};
  poly.polygon(square, 4);
  EXPECT_EQ(marked(poly), rect);
}

TEST(RasterContext, AFilledRectangleCoversExactlyItsPixelsWhateverItsWidth) {
  // Rows are filled several pixels at a time, long ones by the C library,
  // and the first row is copied into the others: every width and start, a
  // row about as long as the one where the library takes over, and a clip
  // cutting either end and the first row off, must still give exactly the
  // rectangle.
  std::vector<int> widths;
  for (int width = 0; width <= 26; ++width) widths.push_back(width);
  for (int width = 250; width <= 262; ++width) widths.push_back(width);
  const Rect clips[] = {{0, 0, 300, 4}, {5, 2, 290, 4}, {5, 2, 258, 4}};
  for (const Rect& clip : clips) {
    for (int start = 0; start < 9; ++start) {
      for (const int width : widths) {
        RasterContext dc(300, 4);
        dc.set_clip_rect(clip);
        dc.fill_rect({start, 1, start + width, 3}, kBlue);
        std::set<std::pair<int, int>> want;
        for (int y = std::max(1, clip.top); y < 3; ++y)
          for (int x = std::max(start, clip.left); x < std::min(start + width, clip.right); ++x) want.insert({x, y});
        SCOPED_TRACE(testing::Message() << "clip " << clip.left << "," << clip.top << " start " << start << " width "
                                        << width);
        EXPECT_EQ(marked(dc), want);
        for (const auto& [x, y] : want) ASSERT_EQ(dc.get_pixel(x, y), kBlue);
      }
    }
  }
}

TEST(RasterContext, PolygonsFillOddEvenWithoutOutline) {
  // A pentagram: its middle is covered twice and stays empty.
  RasterContext dc(40, 40);
  dc.select_pen({PenStyle::Null, 1, 0});
  dc.select_brush({true, kRed});
  Point star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
  dc.polygon(star, 5);
  EXPECT_EQ(dc.get_pixel(20, 21), WHITE);  // the centre
  EXPECT_EQ(dc.get_pixel(20, 8), kRed);    // the top point
  EXPECT_EQ(dc.get_pixel(6, 15), kRed);    // the left point
  // no outline: the vertices on the right and bottom edges stay empty
  EXPECT_EQ(dc.get_pixel(38, 14), WHITE);
  EXPECT_EQ(dc.get_pixel(31, 36), WHITE);
  for (auto [x, y] : marked(dc)) EXPECT_EQ(dc.get_pixel(x, y), kRed);

  // with a pen the same polygon gets its closed outline too
  RasterContext outlined(40, 40);
  outlined.select_pen({PenStyle::Solid, 1, kBlue});
  outlined.select_brush({false, 0});
  outlined.polygon(star, 5);
  EXPECT_EQ(outlined.get_pixel(20, 2), kBlue);
  EXPECT_EQ(outlined.get_pixel(38, 14), kBlue);
  EXPECT_EQ(outlined.get_pixel(20, 21), WHITE);
}

// Whether the centre of pixel (px, y) lies inside the polygon by the
// odd-even rule, counted from the edges alone: an edge of rows
// [top, bottom) crosses row y at x0 + (y + 1/2 - y0) dx / dy, and a
// crossing at or left of the centre px + 1/2 counts; compared exactly.
bool inside_polygon(const std::vector<Point>& points, long px, long y) {
  bool inside = false;
  for (size_t i = 0; i < points.size(); ++i) {
    Point a = points[i], b = points[(i + 1) % points.size()];
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    if (y < a.y || y >= b.y) continue;
    const big dx = big(b.x) - a.x, dy = big(b.y) - a.y;
    // 2 x0 dy + (2 (y - y0) + 1) dx <= (2 px + 1) dy, all over 2 dy > 0
    if (big(2) * a.x * dy + (big(2) * (y - a.y) + 1) * dx <= (big(2) * px + 1) * dy) inside = !inside;
  }
  return inside;
}

TEST(RasterContext, PolygonFillsMatchTheOddEvenRuleAtEveryPixel) {
  // Polygons of a few vertices, near and far (as the cells of the ground
  // reach far outside the chart), with steep, shallow and crossing edges,
  // drawn into a clip that cuts them; every pixel is checked.
  std::mt19937_64 random(7);
  const auto coordinate = [&](long long scale) {
    return int(std::uniform_int_distribution<long long>(-scale, scale)(random));
  };
  for (int shape = 0; shape < 300; ++shape) {
    const long long scales[] = {40, 400, 100000, 2000000000};
    const long long scale = scales[shape % 4];
    std::vector<Point> points(size_t(3 + shape % 6));
    for (Point& p : points) {
      p.x = 24 + coordinate(scale);
      p.y = 20 + coordinate(scale);
    }
    RasterContext dc(48, 40);
    dc.select_pen({PenStyle::Null, 1, 0});
    dc.select_brush({true, kRed});
    const Rect clip{2 + shape % 5, 1 + shape % 4, 46, 37};
    dc.set_clip_rect(clip);
    dc.polygon(points.data(), int(points.size()));
    std::set<std::pair<int, int>> want;
    for (int y = clip.top; y < clip.bottom; ++y)
      for (int x = clip.left; x < clip.right; ++x)
        if (inside_polygon(points, x, y)) want.insert({x, y});
    SCOPED_TRACE(testing::Message() << "shape " << shape);
    ASSERT_EQ(marked(dc), want);
  }
}

TEST(RasterContext, XorTwiceRestoresEveryPixel) {
  RasterContext dc(48, 40);
  paint_pattern(dc);
  const auto before = snapshot(dc);
  Point tri[] = {{3, 3}, {44, 10}, {12, 37}, {30, 2}};
  dc.set_raster_op(RasterOp::Xor);
  for (int pass = 0; pass < 2; ++pass) {
    dc.select_pen({PenStyle::Solid, 1, 0x123456});
    dc.move_to(0, 0);
    dc.line_to(47, 39);
    dc.line_to(0, 39);
    dc.line_to(47, 0);  // crosses the first line
    dc.select_pen({PenStyle::Dash, 1, 0xABCDEF});
    dc.move_to(1, 20);
    dc.line_to(46, 22);
    dc.select_pen({PenStyle::Solid, 5, 0x00FF0F});
    dc.move_to(5, 30);
    dc.line_to(40, 12);
    dc.select_pen({PenStyle::Null, 1, 0});
    dc.select_brush({true, 0x808080});
    dc.polygon(tri, 4);
    if (pass == 0) {
      EXPECT_NE(snapshot(dc), before);
    }
  }
  EXPECT_EQ(snapshot(dc), before);
}

TEST(RasterContext, XorLeavesPixelsFillsAndBlitsAlone) {
  RasterContext dc(8, 8, 0x0F0F0F);
  dc.set_raster_op(RasterOp::Xor);
  EXPECT_EQ(dc.set_pixel(1, 1, kRed), kRed);
  EXPECT_EQ(dc.get_pixel(1, 1), kRed);
  dc.fill_rect({2, 2, 4, 4}, kGreen);
  EXPECT_EQ(dc.get_pixel(3, 3), kGreen);
  const uint8_t bits[2] = {0x00, 0x00};
  dc.set_text_colour(kBlue);
  dc.blit_mono(5, 5, 2, 1, bits, 2, BlitMode::Copy);
  EXPECT_EQ(dc.get_pixel(5, 5), kBlue);
  EXPECT_EQ(dc.set_pixel(8, 0, kRed), platform::INVALID_COLOUR);
}

TEST(RasterContext, StyledPensDrawTheirPatterns) {
  RasterContext dc(60, 4);
  dc.select_pen({PenStyle::Dash, 1, BLACK});
  dc.move_to(0, 1);
  dc.line_to(60, 1);
  dc.select_pen({PenStyle::Dot, 1, BLACK});
  dc.move_to(0, 2);
  dc.line_to(60, 2);
  for (int x = 0; x < 60; ++x) {
    EXPECT_EQ(dc.get_pixel(x, 1) == BLACK, x % 24 < 18) << "dash at " << x;
    EXPECT_EQ(dc.get_pixel(x, 2) == BLACK, x % 6 < 3) << "dot at " << x;
  }
  // A wide pen draws solid whatever its style, with round ends that
  // include the end point.
  RasterContext wide(20, 9);
  wide.select_pen({PenStyle::Dash, 3, BLACK});
  wide.move_to(2, 4);
  wide.line_to(15, 4);
  for (int x = 1; x <= 16; ++x) EXPECT_EQ(wide.get_pixel(x, 4), BLACK) << x;
  for (int x = 2; x <= 15; ++x) {
    EXPECT_EQ(wide.get_pixel(x, 3), BLACK);
    EXPECT_EQ(wide.get_pixel(x, 5), BLACK);
  }
  EXPECT_EQ(wide.get_pixel(8, 2), WHITE);
  EXPECT_EQ(wide.get_pixel(8, 6), WHITE);
}

TEST(RasterContext, MonoBlitsTakeTextColourForZeroBits) {
  RasterContext dc(16, 2, kGreen);
  dc.set_text_colour(kRed);
  dc.set_background_colour(kBlue);
  const uint8_t row[2] = {0xF0, 0x80};  // 1111 0000 1000 0000
  dc.blit_mono(0, 0, 9, 1, row, 2, BlitMode::Copy);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dc.get_pixel(x, 0), kBlue) << x;
  for (int x = 4; x < 8; ++x) EXPECT_EQ(dc.get_pixel(x, 0), kRed) << x;
  EXPECT_EQ(dc.get_pixel(8, 0), kBlue);
  EXPECT_EQ(dc.get_pixel(9, 0), kGreen);  // beyond the blit's width

  // inverting: destination XOR source colour; twice gives the original
  dc.blit_mono(0, 1, 9, 1, row, 2, BlitMode::Invert);
  EXPECT_EQ(dc.get_pixel(0, 1), kGreen ^ kBlue);
  EXPECT_EQ(dc.get_pixel(4, 1), kGreen ^ kRed);
  dc.blit_mono(0, 1, 9, 1, row, 2, BlitMode::Invert);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(dc.get_pixel(x, 1), kGreen);
}

TEST(RasterContext, ColourBlitsCopyOrInvertAndClip) {
  RasterContext dc(4, 2, WHITE);
  const uint8_t bgr[] = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 1, 2, 3, 9, 9, 9};
  dc.blit_bgr24(-1, 0, 5, 1, bgr, 15, BlitMode::Copy);  // the first pixel falls off the left
  EXPECT_EQ(dc.get_pixel(0, 0), kGreen);
  EXPECT_EQ(dc.get_pixel(1, 0), kRed);
  EXPECT_EQ(dc.get_pixel(2, 0), 0x010203u);
  dc.blit_bgr24(0, 1, 1, 1, bgr, 3, BlitMode::Invert);
  EXPECT_EQ(dc.get_pixel(0, 1), WHITE ^ kBlue);
}

TEST(RasterContext, TheClipLimitsDrawingAndCanBeSetBack) {
  RasterContext dc(20, 20);
  const Rect whole = dc.clip_box();
  EXPECT_EQ(whole.right, 20);
  dc.set_clip_rect({5, 5, 10, 10});
  dc.move_to(0, 7);
  dc.line_to(20, 7);
  dc.fill_rect({0, 0, 20, 3}, BLACK);
  auto got = marked(dc);
  EXPECT_EQ(got.size(), 5u);
  EXPECT_TRUE(got.count({5, 7}) && got.count({9, 7}));
  dc.set_clip_rect(whole);
  dc.fill_rect({0, 0, 20, 3}, BLACK);
  EXPECT_EQ(marked(dc).size(), 65u);
  dc.set_clip_rect({-50, -50, 500, 500});  // never beyond the image
  EXPECT_EQ(dc.clip_box().left, 0);
  EXPECT_EQ(dc.clip_box().bottom, 20);
}

// The extents a context keeps from one measure to the next are those of the
// font selected when the text is measured again: each font's own, as a
// fresh context measures them.
TEST(RasterContext, TextExtentsFollowTheSelectedFont) {
  const platform::FontSpec fonts[] = {{"", -20, 400, false, 0, false},
                                      {"", -12, 400, false, 0, false},
                                      {"", -20, 700, false, 0, false},
                                      {"", -20, 400, true, 0, false},
                                      {"", -20, 400, false, 0, true}};
  RasterContext dc(200, 60, kGreen);
  for (int round = 0; round < 2; ++round)
    for (const platform::FontSpec& font : fonts)
      for (const char* text : {"Zorva", "Zorva7 M 31", "W"}) {
        RasterContext fresh(200, 60, kGreen);
        fresh.select_font(font);
        dc.select_font(font);
        const platform::TextExtent kept = dc.text_extent(text), measured = fresh.text_extent(text);
        EXPECT_EQ(kept.width, measured.width) << text << " at " << font.height << ", round " << round;
        EXPECT_EQ(kept.height, measured.height) << text << " at " << font.height << ", round " << round;
      }
  dc.select_font(fonts[0]);
  const int wide = dc.text_extent("Zorva").width;
  dc.select_font(fonts[1]);
  EXPECT_LT(dc.text_extent("Zorva").width, wide);
}

TEST(RasterContext, TextHasMetricsAndAnOpaqueOrTransparentBackground) {
  RasterContext dc(200, 60, kGreen);
  dc.select_font({"", -20, 400, false, 0, false});
  platform::FontMetrics m = dc.font_metrics();
  EXPECT_GT(m.ascent, 10);
  EXPECT_GT(m.average_width, 4);
  EXPECT_EQ(m.height, m.ascent + m.descent);
  platform::TextExtent e = dc.text_extent("Zorva");
  EXPECT_GT(e.width, 3 * m.average_width);
  EXPECT_EQ(e.height, m.height);

  dc.set_text_colour(kRed);
  dc.set_background_colour(kBlue);
  dc.set_background_mode(platform::BackgroundMode::Opaque);
  dc.draw_text(10, 5, "Zorva");
  int red = 0, blue = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      Colour c = dc.get_pixel(x, y);
      bool inside = x >= 10 && x < 10 + e.width && y >= 5 && y < 5 + e.height;
      if (!inside) {
        EXPECT_EQ(c, kGreen) << x << "," << y;
      }
      red += c == kRed;
      blue += c == kBlue;
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(blue, red);

  RasterContext clear(200, 60, kGreen);
  clear.select_font({"", -20, 400, false, 0, false});
  clear.set_text_colour(kRed);
  clear.set_background_mode(platform::BackgroundMode::Transparent);
  clear.draw_text(10, 5, "Zorva");
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      Colour c = clear.get_pixel(x, y);
      EXPECT_TRUE(c == kGreen || c == kRed) << x << "," << y;
    }
}

TEST(RasterContext, RotatedTextTurnsAboutItsCorner) {
  // 90 degrees counter-clockwise: the text runs upward from (30, 150).
  RasterContext dc(100, 160);
  dc.select_font({"", -16, 400, false, 900, false});
  dc.set_background_mode(platform::BackgroundMode::Transparent);
  dc.draw_text(30, 150, "HHHHHH");
  auto got = marked(dc);
  ASSERT_FALSE(got.empty());
  int min_x = 1000, max_x = -1, min_y = 1000, max_y = -1;
  for (auto [x, y] : got) {
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
  EXPECT_GE(min_x, 30);  // the cell's top edge now lies on the left
  EXPECT_LE(max_x, 50);
  EXPECT_LE(max_y, 150);
  EXPECT_LT(min_y, 110);  // about 60 pixels of text upward
}

TEST(RasterContext, SymbolFontsShowGreekLetters) {
  EXPECT_EQ(platform::symbol_font_char(U'a'), U'α');
  EXPECT_EQ(platform::symbol_font_char(U'q'), U'θ');
  EXPECT_EQ(platform::symbol_font_char(U'w'), U'ω');
  EXPECT_EQ(platform::symbol_font_char(U'1'), U'1');
}

// Texts share one painter kept open between them: the pixels must still
// come in the order drawn, the caller must be able to paint on the image
// handed out, and a copy taken between two texts must keep what it had.
TEST(RasterContext, TextsBetweenOtherDrawingKeepTheirOrderAndLetTheCallerPaint) {
  QImage image(120, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  RasterContext dc(&image);
  dc.select_font({"", -20, 400, false, 0, false});
  dc.set_background_mode(platform::BackgroundMode::Transparent);
  dc.set_text_colour(kRed);
  dc.draw_text(2, 2, "HHHH");
  ASSERT_FALSE(marked(dc).empty());
  dc.fill_rect({0, 0, 120, 40}, kGreen);  // drawn over the text
  EXPECT_TRUE(marked(dc, kGreen).empty());

  const QImage before = image;  // shares the pixels until written
  dc.draw_text(2, 2, "HHHH");
  EXPECT_FALSE(marked(dc, kGreen).empty());
  EXPECT_EQ(before.pixel(10, 15), qRgb(0, 255, 0));
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) ASSERT_EQ(before.pixel(x, y), qRgb(0, 255, 0)) << x << "," << y;

  {
    QPainter painter(dc.image());
    ASSERT_TRUE(painter.isActive());
    painter.fillRect(0, 0, 120, 40, Qt::blue);
  }
  EXPECT_TRUE(marked(dc, kBlue).empty());
  dc.draw_text(2, 2, "HHHH");
  EXPECT_FALSE(marked(dc, kBlue).empty());
}

// Texts are laid out once and drawn again from then on: a text drawn again,
// in another colour or context, covers the same pixels, and another text of
// the same length, or the same text in another font, does not.
TEST(RasterContext, ATextDrawnAgainCoversTheSamePixelsAndNoOther) {
  const auto pixels_of = [](const char* text, int height, Colour colour) {
    RasterContext dc(160, 40);
    dc.select_font({"", height, 400, false, 0, false});
    dc.set_background_mode(platform::BackgroundMode::Transparent);
    dc.set_text_colour(colour);
    dc.draw_text(4, 4, text);
    return marked(dc);
  };
  const auto first = pixels_of("Zorva", -20, kRed);
  ASSERT_GT(first.size(), 40u);
  EXPECT_EQ(pixels_of("Zorva", -20, kBlue), first);
  EXPECT_EQ(pixels_of("Zorva", -20, kRed), first);
  EXPECT_NE(pixels_of("Avroz", -20, kRed), first);
  EXPECT_NE(pixels_of("Zorva", -14, kRed), first);
}

// The context sets a text's pixels itself where the painter would set each
// wholly to the text colour: every pixel must be the painter's own, on a
// ground of a different colour in every pixel, in each font, cut by the
// image's edges or by a clip, on an opaque or a clear background.
TEST(RasterContext, TextsSetTheSamePixelsAsThePainter) {
  struct Case {
    platform::FontSpec font;
    const char* text;
    int x, y;
    Rect clip;
    platform::BackgroundMode mode;
  };
  constexpr Rect kWhole{0, 0, 160, 48};
  const auto opaque = platform::BackgroundMode::Opaque, clear = platform::BackgroundMode::Transparent;
  const Case cases[] = {
      {{"", -13, 400, false, 0, false}, "M 31 Zorva", 4, 4, kWhole, clear},
      {{"", -13, 400, false, 0, false}, "M 31 Zorva", 4, 4, kWhole, opaque},
      {{"", -9, 400, false, 0, false}, "jqgy|_/(W)", 3, 30, kWhole, clear},
      {{"", -20, 700, false, 0, false}, "Bold fjord", -7, -5, kWhole, opaque},
      {{"", -20, 400, true, 0, false}, "Italic fff", 120, 30, kWhole, clear},
      {{"", 16, 400, false, 0, false}, "Cell high", 10, 10, {20, 14, 70, 24}, opaque},
      {{"", -14, 400, false, 0, true}, "abgd", 30, 12, kWhole, clear},
      {{"", -14, 400, false, 900, false}, "Up", 40, 44, kWhole, clear},
  };
  platform::ensure_gui_application();
  for (const Case& c : cases) {
    RasterContext dc(kWhole.right, kWhole.bottom);
    paint_pattern(dc);
    QImage expected = dc.image()->copy();
    {
      const QFont font = platform::qt::make_font(c.font, &expected, false);
      const QString shown = platform::qt::to_qstring(c.text, c.font.symbol);
      QPainter painter(&expected);
      platform::qt::paint_text(painter, font, {kRed, kBlue, c.mode, c.font.escapement}, c.clip, c.x, c.y,
                               platform::qt::prepare_text(font, shown),
                               platform::qt::extent_of(font, &expected, shown).width,
                               platform::qt::metrics_of(font, &expected).height);
    }
    dc.select_font(c.font);
    dc.set_text_colour(kRed);
    dc.set_background_colour(kBlue);
    dc.set_background_mode(c.mode);
    dc.set_clip_rect(c.clip);
    for (int round = 0; round < 2; ++round) {  // laid out, then drawn as laid
      dc.draw_text(c.x, c.y, c.text);
      const QImage& got = *dc.image();
      int differ = 0;
      for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) differ += got.pixel(x, y) != expected.pixel(x, y);
      EXPECT_EQ(differ, 0) << c.text << " at " << c.x << "," << c.y << ", round " << round;
    }
  }
}

// The context keeps the pointer to the caller's pixels between its calls:
// a copy of the image taken between two calls must keep what it had, and
// pixels the image is given anew must be the ones drawn on.
TEST(RasterContext, DrawingAfterACopyOfTheImageLeavesTheCopyAlone) {
  struct Case {
    const char* name;
    void (*draw)(RasterContext& dc);
  };
  const Case cases[] = {
      {"line", [](RasterContext& dc) { dc.move_to(1, 1), dc.line_to(5, 3); }},
      {"row", [](RasterContext& dc) { dc.move_to(0, 2), dc.line_to(8, 2); }},
      {"fill", [](RasterContext& dc) { dc.fill_rect({1, 1, 4, 4}, kRed); }},
      {"polygon",
       [](RasterContext& dc) {
         const Point p[3] = {{0, 0}, {7, 1}, {2, 5}};
         dc.polygon(p, 3);
       }},
      {"pixel", [](RasterContext& dc) { dc.set_pixel(3, 3, kRed); }},
  };
  for (const Case& c : cases) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    RasterContext dc(&image);
    dc.move_to(0, 0);
    dc.line_to(3, 0);  // the pointer taken
    const QImage copy = image;
    c.draw(dc);
    EXPECT_NE(image, copy) << c.name;
    for (int y = 0; y < copy.height(); ++y)
      for (int x = 0; x < copy.width(); ++x)
        ASSERT_EQ(copy.pixel(x, y), x < 3 && y == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << c.name << x << "," << y;

    QImage white(8, 6, QImage::Format_RGB32);
    white.fill(Qt::white);
    image = white.copy();  // new pixels
    c.draw(dc);
    EXPECT_NE(image, white) << c.name << " on new pixels";
  }
}

TEST(RasterContext, DrawsOnTheCallersImage) {
  QImage image(6, 4, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    RasterContext dc(&image);
    EXPECT_EQ(dc.width(), 6);
    dc.move_to(0, 2);
    dc.line_to(6, 2);
    dc.set_pixel(1, 0, kRed);
    platform::DeviceFacts f = dc.facts();
    EXPECT_TRUE(f.true_colour);
    EXPECT_FALSE(f.printing);
    EXPECT_EQ(f.height, 4);
  }
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  EXPECT_EQ(image.pixel(3, 2), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(1, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(3, 1), qRgb(255, 255, 255));
}


// Drawing goes into the pixels the image holds at the time: a copy taken
// between two drawings keeps what it had, and an image the caller has
// given new pixels (another image of the same size put in its place) gets
// what is drawn after.
TEST(RasterContext, DrawingAfterTheCallersImageChangedGoesIntoItsPixelsOfThen) {
  struct Case {
    const char* what;
    bool copy;  // a copy taken, else the image put anew
  } const cases[] = {{"a copy taken", true}, {"the image put anew", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    RasterContext dc(&image);
    dc.fill_rect({0, 0, 8, 1}, kRed);
    QImage copy;
    if (c.copy) {
      copy = image;
    } else {
      image = QImage(8, 4, QImage::Format_RGB32);
      image.fill(Qt::white);
    }
    dc.move_to(0, 2);
    dc.line_to(8, 2);
    dc.fill_rect({0, 3, 8, 4}, kGreen);
    EXPECT_EQ(image.pixel(3, 0), c.copy ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 255, 0));
    if (c.copy) {
      EXPECT_EQ(copy.pixel(3, 0), qRgb(255, 0, 0));
      EXPECT_EQ(copy.pixel(3, 2), qRgb(255, 255, 255));
      EXPECT_EQ(copy.pixel(3, 3), qRgb(255, 255, 255));
    }
  }
}

}  // namespace
