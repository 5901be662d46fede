/*
 * Exercises the drawing routines of an OutputDevice against the kinds of target it can write to. A
 * raster context shows which pixels change, a recording context shows the exact calls and their
 * order, and a PostScript file shows the text written or, rendered by Ghostscript, the finished
 * page. The tests pick the target by setting dev_.dc or dev_.ps_file and then call the same
 * drawing functions. Palette and pen cache are shared by the whole process, so the base fixture
 * sets them up before a test, restores them afterwards and checks that no pen is left alive.
 */
#include "engine/drawing/device.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "tests/support/ghostscript.h"
#include "tests/support/ps_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Colour;
using platform::RasterContext;
using platform::RecordingContext;

// A raster made without a background colour starts out in this colour, so marked() can take any
// other value as drawn.
constexpr Colour WHITE = 0xFFFFFF;

// Palette entries of the tests (0x00BBGGRR); index 0 is black.
constexpr std::array<uint32_t, 8> TEST_PALETTE = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                                                  0x808080, 0x00FFFF, 0xFFFFFF, 0x123456};

using testing_support::PsCapture;

// Gives a test a fresh 64 x 48 device with 16 colours and the small test palette. Neither a
// context nor a file is attached yet: a test must set dev_.dc or dev_.ps_file before it expects
// output.
class DrawscrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The palette is a global array, so its full contents are kept here and put back in TearDown.
    std::copy(std::begin(DISPLAY_PALETTE), std::end(DISPLAY_PALETTE), saved_palette_.begin());
    // Entries after the eighth become 0, so an index past the test colours reads as black and not
    // as a leftover of the real palette.
    std::fill(std::begin(DISPLAY_PALETTE), std::end(DISPLAY_PALETTE), 0u);
    std::copy(TEST_PALETTE.begin(), TEST_PALETTE.end(), DISPLAY_PALETTE);
    // Pens cached by an earlier test have to go before the count is taken. Otherwise they would be
    // part of the baseline, and the check in TearDown would compare with too high a number.
    reset_pen_state();
    pens_at_start_ = platform::live_pen_count();
    dev_ = OutputDevice{};
    dev_.width = 64;
    dev_.height = 48;
    // More than two colours, since a count of 2 switches the routines to dash styles, greys and
    // one-bit rows. Tests of those cases set it themselves.
    dev_.colour_count = 16;
    dev_.cell_width = 8;
    // The text baseline follows from this height: it lies three quarters of a cell, here 12 units,
    // below the y passed in.
    dev_.cell_height = 16;
    dev_.symbol_glyphs = 1;
  }
  void TearDown() override {
    // Empties the pen cache first, so that a pen still alive in the next check was created outside
    // the cache and not released.
    reset_pen_state();
    EXPECT_EQ(platform::live_pen_count(), pens_at_start_) << "pens left behind";
    std::copy(saved_palette_.begin(), saved_palette_.end(), DISPLAY_PALETTE);
  }

  // The pixels of a raster that differ from `background`.
  static std::set<std::pair<int, int>> marked(const RasterContext& dc, Colour background = WHITE) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < dc.height(); ++y)
      for (int x = 0; x < dc.width(); ++x)
        if (dc.get_pixel(x, y) != background) out.insert({x, y});
    return out;
  }
  // Lists the pixels row by row, with (x, y) at position y * width + x, so comparing two results
  // compares whole images, colours included.
  static std::vector<Colour> snapshot(const RasterContext& dc) {
    std::vector<Colour> out;
    for (int y = 0; y < dc.height(); ++y)
      for (int x = 0; x < dc.width(); ++x) out.push_back(dc.get_pixel(x, y));
    return out;
  }

  OutputDevice dev_{};
  std::array<uint32_t, PALETTE_SIZE> saved_palette_{};
  // Baseline for the live pen count; tests subtract it to count just the pens they caused.
  long pens_at_start_ = 0;
};

// ---------------------------------------------------------------- raster

TEST_F(DrawscrTest, DiscsAreSpansOfTheSquaredRadius) {
  RasterContext dc(64, 48);
  dev_.dc = &dc;
  set_colour(&dev_, 3);
  // r2 = 10: radius 4; the half widths of the rows follow w^2 + dy^2 <= 10,
  // except the middle row, whose end pixel is left out.
  EXPECT_EQ(fill_disc(&dev_, 30, 20, 10), 4);
  // Row 3 keeps w = 1 because 1 + 9 = 10, while w = 2 would give 13. Row 4 is already outside, 16
  // > 10, but still gets its centre pixel, hence the half width 0.
  const std::map<int, int> half = {{0, 3}, {1, 3}, {2, 2}, {3, 1}, {4, 0}};
  std::set<std::pair<int, int>> want;
  for (auto [dy, w] : half)
    for (int x = 30 - w; x <= 30 + w; ++x) {
      want.insert({x, 20 - dy});
      want.insert({x, 20 + dy});
    }
  EXPECT_EQ(marked(dc), want);
  EXPECT_EQ(dc.get_pixel(30, 20), TEST_PALETTE[3]);

  RasterContext one(8, 8);
  dev_.dc = &one;
  // With a squared radius of 1 the radius is 1 but just the centre is marked. The single pixels
  // above and below, which the row rule of the larger disc would add, are not drawn.
  EXPECT_EQ(fill_disc(&dev_, 4, 4, 1), 1);
  EXPECT_EQ(marked(one), (std::set<std::pair<int, int>>{{4, 4}}));

  RasterContext none(8, 8);
  dev_.dc = &none;
  // The largest accepted squared radius is 256000000 = 16000 * 16000. One more returns -1 and
  // leaves the raster untouched, so the same raster can serve for the accepted value below.
  EXPECT_EQ(fill_disc(&dev_, 4, 4, 256000001), -1);
  EXPECT_TRUE(marked(none).empty());
  EXPECT_EQ(fill_disc(&dev_, 4, 4, 256000000), 16000);
  EXPECT_EQ(marked(none).size(), 64u);
  dev_.dc = nullptr;
  // The radius is the square root rounded up: 17 has a root of about 4.12, which gives 5.
  EXPECT_EQ(fill_disc(&dev_, 4, 4, 17), 5);  // no device: the radius all the same
}

// A disc is drawn only where its rows meet the device: its pixels on a
// small raster are those of the whole disc, and no row off the device is
// walked (a tree of a landscape seen at a deep zoom is a disc of 16000
// pixels radius far outside the chart).
TEST_F(DrawscrTest, DiscsWalkOnlyTheRowsOnTheDevice) {
  struct Case {
    int x, y;
    int32_t r2;
    int rows;  // rows drawn on 64 x 48
  };
  // In the last case the bounding box reaches the device but the disc does not. Its radius is 8,
  // and row 0 lies 3 below the centre: 6 * 6 + 9 = 45 fits into 50, 7 * 7 + 9 = 58 does not. The
  // row therefore starts at column 70 - 6 = 64, one past the last column, and the rows below it
  // are narrower still.
  const Case cases[] = {
      {30, 20, 10, 9},               // wholly inside
      {30, 20, 256000000, 48},       // over the whole device
      {30, -15990, 256000000, 11},   // the lowest rows reach rows 0 .. 10
      {30, 16040, 256000000, 8},     // the highest rows reach rows 40 .. 47
      {-15995, 24, 256000000, 48},   // the right edge reaches columns 0 .. 4
      {-20000, 20, 256000000, 0},    // left of the device
      {30000, 30000, 256000000, 0},  // far below and to the right
      {70, -3, 50, 0},               // just off the corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.r2);
    // The recording context gets the same size as the raster below, so both passes clip at the
    // same edges and can be compared.
    platform::DeviceFacts facts = RecordingContext::default_facts();
    facts.width = 64;
    facts.height = 48;
    RecordingContext recording(facts);
    dev_.dc = &recording;
    const int r = fill_disc(&dev_, c.x, c.y, c.r2);
    // A row of the disc is drawn as one line, so the number of line_to calls is the number of rows
    // walked.
    EXPECT_EQ(recording.count("line_to"), c.rows);

    RasterContext dc(64, 48);
    dev_.dc = &dc;
    set_colour(&dev_, 3);
    EXPECT_EQ(fill_disc(&dev_, c.x, c.y, c.r2), r);
    // The whole disc: the middle row of half width r - 1, row dy of the
    // largest w with w^2 + dy^2 <= r2 (at most r - 1).
    std::set<std::pair<int, int>> want;
    // Builds the expected pixels by testing the device's rows and columns one by one, independent
    // of how fill_disc finds its rows.
    for (int py = 0; py < 48; ++py) {
      const int64_t dy = std::abs(int64_t(py) - c.y);
      if (dy > r) continue;
      // Starts from the widest allowed half width and shrinks until the pixel fits. For r2 = 10
      // and dy = 3 it goes 3 (18), 2 (13), 1 (10) and stops. The middle row, dy = 0, is not shrunk
      // and keeps r - 1.
      int64_t w = r - 1;
      while (dy > 0 && w > 0 && w * w + dy * dy > c.r2) --w;
      for (int px = 0; px < 64; ++px)
        if (std::abs(int64_t(px) - c.x) <= w) want.insert({px, py});
    }
    EXPECT_EQ(marked(dc), want);
  }
  // The contexts live inside the loop body, so the device must not keep the address of the last
  // one.
  dev_.dc = nullptr;
}

TEST_F(DrawscrTest, LinesAndBoxesLeaveOutTheirEndPixel) {
  RasterContext dc(16, 16);
  dev_.dc = &dc;
  // The arguments are the colour index and then the two end points. From (2,3) to (9,3) columns 2
  // to 8 are drawn, which makes the 7 pixels expected below.
  draw_line(&dev_, 1, 2, 3, 9, 3);
  auto line = marked(dc);
  EXPECT_EQ(line.size(), 7u);
  EXPECT_FALSE(line.count({9, 3}));
  EXPECT_EQ(dc.get_pixel(2, 3), TEST_PALETTE[1]);

  RasterContext box(16, 16);
  dev_.dc = &box;
  // Each side leaves its end pixel to the next side, so the corners are covered without being
  // drawn twice: 4 + 3 + 4 + 3 = 14 pixels.
  draw_box(&dev_, 2, 2, 6, 5);  // closed: every corner is drawn once
  EXPECT_EQ(marked(box).size(), 14u);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {6, 2}, {6, 5}, {2, 5}})
    EXPECT_NE(box.get_pixel(x, y), WHITE);
}

TEST_F(DrawscrTest, XorDrawingTwiceRestoresEveryPixel) {
  RasterContext dc(64, 48);
  // A varied background shows that the old pixel values come back, which a plain white one could
  // not prove for every colour.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) dc.set_pixel(x, y, Colour(x * 4 + y * 1000 + 0x10000 * (x ^ y)) & 0xFFFFFF);
  const auto before = snapshot(dc);
  dev_.dc = &dc;
  set_xor_mode(&dev_, 1);
  EXPECT_EQ(dev_.xor_mode, 1);
  // The edge from (30,44) to (40,3) crosses the first edge near (39,7), so the polygon intersects
  // itself and the fill has to treat the overlap alike in both passes.
  const DevicePoint quad[] = {{5, 5}, {60, 9}, {30, 44}, {40, 3}};
  for (int pass = 0; pass < 2; ++pass) {
    // Both passes have to start from the same colour and line style, whatever the shapes before
    // them left selected. A second pass in another colour would not cancel the first.
    set_colour(&dev_, 5);
    draw_circle(&dev_, 30, 24, 20);
    fill_disc(&dev_, 20, 20, 50);
    draw_ellipse(&dev_, 40, 30, 12, 5, 100);
    draw_polygon(&dev_, 0x445566, 4, quad, 0);
    draw_polygon(&dev_, 0x665544, 4, quad, 1);
    set_line_style(&dev_, 1);
    draw_circle(&dev_, 32, 24, 15);
    draw_line(&dev_, 2, 0, 47, 63, 0);
    set_line_style(&dev_, 0);
    // Without this check the test would also succeed if XOR mode drew nothing at all.
    if (pass == 0) {
      EXPECT_NE(snapshot(dc), before);
    }
  }
  set_xor_mode(&dev_, 0);
  EXPECT_EQ(dev_.xor_mode, 0);
  EXPECT_EQ(snapshot(dc), before);
}

TEST_F(DrawscrTest, PolygonsFillWithoutOutlineOrDrawAnOpenOutline) {
  RasterContext dc(32, 32);
  dev_.dc = &dc;
  const DevicePoint square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  // The fill covers columns and rows 10 to 19 and leaves out the right and bottom edges at 20,
  // hence 10 * 10 = 100 pixels.
  draw_polygon(&dev_, 0x00AA00, 4, square, 0);
  auto filled = marked(dc);
  EXPECT_EQ(filled.size(), 100u);
  EXPECT_TRUE(filled.count({10, 10}) && filled.count({19, 19}));
  EXPECT_FALSE(filled.count({20, 15}) || filled.count({15, 20}));

  RasterContext open(32, 32);
  dev_.dc = &open;
  const DevicePoint tri[] = {{2, 2}, {12, 2}, {12, 12}};
  // The first leg marks columns 2 to 11 of row 2, the second rows 2 to 11 of column 12. The final
  // point (12,12) is left out, so 10 + 10 = 20 pixels remain.
  draw_polygon(&dev_, 0x0000AA, 3, tri, 1);
  // (2,2) -> (12,2) -> (12,12) and no closing line back to (2,2)
  EXPECT_EQ(marked(open).size(), 20u);
  // (7,7) lies on the diagonal from (12,12) back to (2,2); a closing line or a fill would colour
  // it.
  EXPECT_EQ(open.get_pixel(7, 7), WHITE);
  EXPECT_EQ(open.get_pixel(12, 5), 0x0000AAu);
}

TEST_F(DrawscrTest, PolygonColoursFollowTheDevice) {
  const DevicePoint square[] = {{1, 1}, {5, 1}, {5, 5}};
  RecordingContext rec;
  dev_.dc = &rec;
  // Set directly and not through set_colour(), so that no pen selection gets into the recorded
  // calls.
  dev_.colour_index = 4;
  // A colour of -1 stands for the palette entry of colour_index, here entry 4, 0x808080. The fill
  // uses a null pen, and the calls after the polygon put a white brush and a solid black pen back.
  draw_polygon(&dev_, -1, 3, square, 0);  // the colour of the colour index
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"select_pen null 1 0x000000", "select_brush 0x808080",
                                                   "polygon 3 fill 0x808080 pen null 1 1 5 1 5 5",
                                                   "select_brush 0xffffff", "select_pen solid 1 0x000000"}));
  rec.clear();
  // In this mode just the low byte of the colour is passed on, as an index: 0x123456 becomes 0x56.
  dev_.colour_mode = 2;  // palette indexes only
  draw_polygon(&dev_, 0x123456, 3, square, 0);
  EXPECT_EQ(rec.count("polygon 3 fill 0x000056"), 1);
  rec.clear();
  dev_.colour_mode = 0;
  // The lowest byte is the red one, so 0x123480 has red 0x80, which is repeated in all three bytes
  // as 0x808080.
  dev_.colour_count = 2;  // grey of the red byte
  draw_polygon(&dev_, 0x123480, 3, square, 1);
  EXPECT_EQ(rec.calls()[1], "select_pen solid 1 0x808080");
  rec.clear();
  // The points all have x below 0, and those of the second polygon all have y above the last row,
  // 47. Such a polygon is dropped before a pen or brush is selected, so the record stays empty.
  const DevicePoint left_of_device[] = {{-30, 5}, {-1, 5}, {-10, 40}};
  draw_polygon(&dev_, 0x123480, 3, left_of_device, 0);
  const DevicePoint below_device[] = {{3, 49}, {9, 60}, {1, 70}};
  draw_polygon(&dev_, 0x123480, 3, below_device, 1);
  EXPECT_TRUE(rec.calls().empty());
}

TEST_F(DrawscrTest, IndexRowsInPaletteColoursOrAsOneBitRows) {
  RasterContext dc(16, 4);
  dev_.dc = &dc;
  uint8_t row[] = {0, 1, 2, 3, 200};
  // The row starts at (3,1) and index i lands in column 3 + i. Column 8 is the first one past the
  // five entries and must stay white.
  draw_index_row(&dev_, 3, 1, 5, row);
  EXPECT_EQ(dc.get_pixel(3, 1), TEST_PALETTE[0]);
  EXPECT_EQ(dc.get_pixel(4, 1), TEST_PALETTE[1]);
  EXPECT_EQ(dc.get_pixel(6, 1), TEST_PALETTE[3]);
  EXPECT_EQ(dc.get_pixel(7, 1), 0u);  // beyond the palette: black
  EXPECT_EQ(dc.get_pixel(8, 1), WHITE);

  // two colours: packed in place, index 0 -> bit 1, in an even number of
  // bytes; copied, or inverted in text mode 1
  dev_.colour_count = 2;
  RecordingContext rec;
  dev_.dc = &rec;
  // Bits are filled from the highest down, 1 for index 0 and 0 for the rest. The first eight
  // entries give 10110111 = 0xB7, the last two give 10 followed by zeros = 0x80. The packed bytes
  // overwrite the caller's array, so the indexes are gone after the call.
  uint8_t indexes[] = {0, 5, 0, 0, 1, 0, 0, 0, 0, 7};
  draw_index_row(&dev_, 3, 4, 10, indexes);
  EXPECT_EQ(indexes[0], 0xB7);
  EXPECT_EQ(indexes[1], 0x80);
  // Three pixels need one byte, 110 padded to 0xC0, but two bytes are written because the length
  // is kept even.
  uint8_t three[] = {0, 0, 9};
  dev_.text_mode = 1;
  draw_index_row(&dev_, 0, 0, 3, three);
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"blit_mono 3 4 10 1 copy b780", "blit_mono 0 0 3 1 invert c0"}));

  // on a raster the 1 bits take the background colour: index 0 is the
  // background, the rest the text colour
  RasterContext mono(8, 1, 0x00FF00);
  mono.set_text_colour(0x000000);
  mono.set_background_colour(WHITE);
  dev_.dc = &mono;
  dev_.text_mode = 0;
  uint8_t pixels[] = {0, 3, 0};
  draw_index_row(&dev_, 0, 0, 3, pixels);
  EXPECT_EQ(mono.get_pixel(0, 0), WHITE);
  EXPECT_EQ(mono.get_pixel(1, 0), 0u);
  EXPECT_EQ(mono.get_pixel(2, 0), WHITE);
  EXPECT_EQ(mono.get_pixel(3, 0), 0x00FF00u);
}

TEST_F(DrawscrTest, RectangleFillsAndPixels) {
  RecordingContext rec;
  dev_.dc = &rec;
  // The two corners may come in either order. Given as (10,8) and (2,3), they reach the context
  // sorted as 2 3 10 8.
  fill_rect(&dev_, 10, 8, 2, 3, 0x123456);
  // Mode 2 reduces the fill colour to its low byte, but set_pixel_rgb() still passes the full
  // colour on, as the expected calls show.
  dev_.colour_mode = 2;
  fill_rect(&dev_, 0, 0, 1, 1, 0x123456);
  set_pixel_rgb(&dev_, 4, 5, 0xABCDEF);
  set_pixel_index(&dev_, 6, 7, 2);
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"fill_rect 2 3 10 8 0x123456", "fill_rect 0 0 1 1 0x000056",
                                                   "set_pixel 4 5 0xabcdef", "set_pixel 6 7 0x00ff00"}));
}

// ---------------------------------------------------------------- pens

TEST_F(DrawscrTest, TheSamePenCodeIsSelectedOnce) {
  RecordingContext rec;
  dev_.dc = &rec;
  // The pen code combines colour, line kind and width. The device remembers the code last
  // selected, so the repeated call below does not reach the context.
  select_pen(&dev_, make_pen_code(0x00ABCD, 1, 3));
  select_pen(&dev_, make_pen_code(0x00ABCD, 1, 3));
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"select_pen dash 3 0x00abcd"}));
  select_pen(&dev_, make_pen_code(0x00ABCD, 3, 1));  // kind 3 is solid on a context
  select_pen(&dev_, make_pen_code(0x00ABCD, 2, 8));
  EXPECT_EQ(rec.calls()[1], "select_pen solid 1 0x00abcd");
  EXPECT_EQ(rec.calls()[2], "select_pen dot 8 0x00abcd");
}

TEST_F(DrawscrTest, ThePenCacheKeepsTheFiveLatestPens) {
  const long made = platform::created_pen_count();
  // This pen is deleted once five newer ones are in the cache, so the pointer must not be read
  // after the loop.
  platform::Pen* first = get_cached_pen(0, 1, 0x000001);
  // Six pens have now been made for five places, so the live count stops at 5 while the created
  // count goes on to 6.
  for (uint32_t c = 2; c <= 6; ++c) get_cached_pen(0, 1, c);
  EXPECT_EQ(platform::created_pen_count() - made, 6);
  EXPECT_EQ(platform::live_pen_count() - pens_at_start_, 5);  // the first was deleted
  platform::Pen* sixth = get_cached_pen(0, 1, 0x000006);
  EXPECT_EQ(platform::created_pen_count() - made, 6);  // found, not made
  EXPECT_EQ(sixth->colour, 0x000006u);
  // From newest to oldest the cache held 6 5 4 3 2. Finding pen 2 moves it to the front, giving 2
  // 6 5 4 3, so pen 3 is now next to go.
  platform::Pen* second = get_cached_pen(0, 1, 0x000002);  // the oldest, found and moved to the front
  EXPECT_EQ(platform::created_pen_count() - made, 6);
  // Gives 1 2 6 5 4 and drops pen 3. Pen 2 is therefore found at the same address below, while pen
  // 3 has to be made once more, the eighth creation.
  get_cached_pen(0, 1, 0x000001);  // made again; pushes out the third
  EXPECT_EQ(platform::created_pen_count() - made, 7);
  EXPECT_EQ(get_cached_pen(0, 1, 0x000002), second);
  get_cached_pen(0, 1, 0x000003);
  EXPECT_EQ(platform::created_pen_count() - made, 8);
  (void)first;
  // A style of -1 asks for no pen: it empties the cache and returns null, which brings the live
  // count back to the baseline.
  EXPECT_EQ(get_cached_pen(-1, 0, 0), nullptr);
  EXPECT_EQ(platform::live_pen_count(), pens_at_start_);
}

TEST_F(DrawscrTest, TheDefaultPenBracketGivesTheContextItsOwnPenBack) {
  RecordingContext rec;
  // A pen that differs from the default in style, width and colour, so that restoring any part of
  // it wrongly would be noticed.
  rec.select_pen({platform::PenStyle::Dot, 2, 0x0000FF});
  dev_.dc = &rec;
  // -2 opens the bracket: the context's pen is remembered and the default pen, solid, one wide and
  // black, takes its place.
  set_colour(&dev_, -2);
  EXPECT_EQ(rec.current_pen().style, platform::PenStyle::Solid);
  EXPECT_EQ(rec.current_pen().width, 1);
  EXPECT_EQ(rec.current_pen().colour, 0u);
  set_colour(&dev_, 5);
  EXPECT_EQ(rec.current_pen().colour, TEST_PALETTE[5]);
  EXPECT_EQ(dev_.colour_index, 5);
  // -1 closes the bracket. It selects the remembered pen again, sets colour_index to -1 and
  // releases the cached pens.
  set_colour(&dev_, -1);
  EXPECT_EQ(dev_.colour_index, -1);
  EXPECT_EQ(rec.current_pen().style, platform::PenStyle::Dot);
  EXPECT_EQ(rec.current_pen().width, 2);
  EXPECT_EQ(rec.current_pen().colour, 0x0000FFu);
  EXPECT_EQ(platform::live_pen_count(), pens_at_start_);  // the cache is empty again
}

TEST_F(DrawscrTest, TwoColourDevicesDrawIndexTwoDashedAndSevenDotted) {
  RecordingContext rec;
  dev_.dc = &rec;
  dev_.colour_count = 2;
  // The index changes just the style of the pen; the palette colour is still handed to the
  // context, for example 0x00ff00 for index 2.
  set_colour(&dev_, 2);
  set_colour(&dev_, 7);
  set_colour(&dev_, 3);
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"select_pen dash 1 0x00ff00", "select_pen dot 1 0x123456",
                                                   "select_pen solid 1 0xff0000"}));
}

TEST_F(DrawscrTest, StyledLinesUseAPenOfTheirOwn) {
  RecordingContext rec;
  dev_.dc = &rec;
  set_colour(&dev_, 3);
  rec.clear();
  // Setting a style does not select a pen by itself. The styled pen is selected by the next
  // line_to(), which is why move_to comes first in the expected calls.
  set_line_style(&dev_, 1);
  move_to(&dev_, 1, 1);
  line_to(&dev_, 9, 9);
  // Between two styles the solid pen is selected again before the dotted one, so the dashed pen is
  // no longer in use when it is given up.
  set_line_style(&dev_, 4);
  line_to(&dev_, 9, 20);
  set_line_style(&dev_, 0);
  line_to(&dev_, 1, 20);
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"move_to 1 1", "select_pen dash 1 0xff0000", "line_to 9 9",
                                                   "select_pen solid 1 0xff0000", "select_pen dot 1 0xff0000",
                                                   "line_to 9 20", "select_pen solid 1 0xff0000", "line_to 1 20"}));
  EXPECT_EQ(platform::live_pen_count() - pens_at_start_, 1);  // only the cached pen of colour 3
}

// ---------------------------------------------------------------- curves

TEST_F(DrawscrTest, SmallEllipsesUseTheSineTable) {
  RecordingContext rec;
  dev_.dc = &rec;
  // An angle of 256 is half a turn: the curve runs from (54,40) over the top at (50,36) to
  // (46,40). It starts at the centre plus (a, b).
  draw_ellipse(&dev_, 50, 40, 4, 0, 256);  // |a| + |b| = 4: three points
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"move_to 54 40", "line_to 50 36", "line_to 46 40"}));
  rec.clear();
  draw_ellipse(&dev_, 50, 40, 0, 0, 256);  // repeated points are not drawn
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"move_to 50 40"}));
  rec.clear();
  // 5 is the smallest exponent that fits, since 4 * 2^4 = 64 is below 100. In the same way 4 * 2^7
  // = 512 is too small for 1000. The size sets the number of chords, not the angle, which is just
  // 128 in the second case.
  draw_ellipse(&dev_, 50, 40, 100, 0, 256);  // 100 <= 4 * 2^5: 32 chords
  EXPECT_EQ(rec.count("line_to"), 32);
  EXPECT_EQ(rec.calls()[0], "move_to 150 40");
  rec.clear();
  draw_ellipse(&dev_, 50, 40, 0, -1000, 128);  // 1000 <= 4 * 2^8: 256 chords
  EXPECT_EQ(rec.count("line_to"), 256);
  EXPECT_EQ(rec.calls()[0], "move_to 50 -960");
  rec.clear();
  draw_circle(&dev_, 20, 20, 10);  // two half ellipses of 8 pieces
  EXPECT_EQ(rec.count("move_to"), 2);
  EXPECT_EQ(rec.count("line_to"), 16);
}

TEST_F(DrawscrTest, DashedCirclesAndTheirLimits) {
  RecordingContext rec;
  dev_.dc = &rec;
  set_line_style(&dev_, 1);
  // The points are taken in pairs, a move_to to the first and a line_to to the second, so 8 points
  // leave 4 dashes with gaps of equal number between them. The walk starts at the top of the
  // circle, 20 - 3 = 17.
  draw_circle(&dev_, 20, 20, 3);  // n = 8 points, 4 dashes
  EXPECT_EQ(rec.count("move_to"), 4);
  EXPECT_EQ(rec.count("line_to"), 4);
  EXPECT_EQ(rec.calls()[0], "move_to 20 17");
  rec.clear();
  draw_circle(&dev_, 20, 20, 0);
  draw_circle(&dev_, 20, 20, 600);  // too large while font_index is 0
  EXPECT_TRUE(rec.calls().empty());
  dev_.font_index = 2;
  draw_circle(&dev_, 20, 20, 600);
  // By the same pairing 800 dashes come from 1600 points.
  EXPECT_EQ(rec.count("line_to"), 800);
}

// ---------------------------------------------------------------- PostScript

class PostScriptTest : public DrawscrTest {
 protected:
  // The base SetUp() replaces dev_ with a new device, so the file has to be attached after it.
  // From then on the drawing routines write PostScript text.
  void SetUp() override {
    DrawscrTest::SetUp();
    dev_.ps_file = ps_.file();
  }
  PsCapture ps_;
};

// PostScript counts y upwards from the bottom, so y becomes height - y: with a height of 48, 10
// turns into 38, 48 into 0 and 8 into 40. A circle is written as one procedure call and not as
// chords.
TEST_F(PostScriptTest, LinesAndShapesFlipY) {
  move_to(&dev_, 5, 10);
  line_to(&dev_, 7, 48);
  draw_circle(&dev_, 20, 8, 6);
  EXPECT_EQ(ps_.text(), "5 38 moveto\n7 0 lineto\n20 40 6 circle\n");
}

TEST_F(PostScriptTest, PenCodesBecomeGreyAndLineProcedures) {
  // Black is written as grey 1, which is white in PostScript, and any other colour as grey 0,
  // black. Kind 1 selects conbound, kind 2 planettrail, kinds 0 and 3 solidline. The width is not
  // written, and -2 adds no text.
  ps_set_pen(&dev_, 0);
  ps_set_pen(&dev_, make_pen_code(0x000080, 1, 1));
  ps_set_pen(&dev_, make_pen_code(0xFFFFFF, 2, 4));
  ps_set_pen(&dev_, make_pen_code(0x000001, 3, 1));
  ps_set_pen(&dev_, -2);
  EXPECT_EQ(ps_.text(),
            "stroke 1 setgray\nsolidline\nstroke 0 setgray\nconbound\nstroke 0 setgray\nplanettrail\n"
            "stroke 0 setgray\nsolidline\n");
}

TEST_F(PostScriptTest, RectangleFillsAreWhite) {
  set_colour(&dev_, 1);
  // The colour argument has no effect here: the fill is written with grey 1. The pen of colour 1
  // follows again, because the fill changed the page's grey.
  fill_rect(&dev_, 1, 2, 30, 40, 0x123456);
  EXPECT_EQ(ps_.text(),
            "stroke 0 setgray\nsolidline\n"
            "stroke 1 setgray\nsolidline\n1 46 moveto\n30 46 lineto\n30 8 lineto\n1 8 lineto\nclosepath fill\n"
            "stroke 0 setgray\nsolidline\n");
}

TEST_F(PostScriptTest, PolygonsSetTheirGreyAndLeaveColourOne) {
  set_colour(&dev_, 1);
  const DevicePoint tri[] = {{1, 2}, {30, 2}, {15, 40}};
  // The grey falls as the red byte rises: 0x80 gives 0.50 and 0xFF gives 0.00, so a bright red on
  // the screen is black on paper.
  draw_polygon(&dev_, 0x000080, 3, tri, 1);
  draw_polygon(&dev_, 0x0000FF, 3, tri, 0);
  EXPECT_EQ(dev_.colour_index, 1);
  // after each polygon the pen of colour 1 is written again, although it
  // was the last one selected
  EXPECT_EQ(ps_.text(),
            "stroke 0 setgray\nsolidline\n"
            "stroke 0.50 setgray\n1 46 moveto\n30 46 lineto\n15 8 lineto\nclosepath stroke\n"
            "stroke 0 setgray\nsolidline\n"
            "stroke 0.00 setgray\n1 46 moveto\n30 46 lineto\n15 8 lineto\nclosepath fill\n"
            "stroke 0 setgray\nsolidline\n");
  const DevicePoint off[] = {{-10, 2}, {-1, 2}, {-5, 40}};
  const std::string before = ps_.text();
  draw_polygon(&dev_, 0x000080, 3, off, 1);
  EXPECT_EQ(ps_.text(), before);
}

TEST_F(PostScriptTest, TextRunsGreekLettersAndEscapes) {
  // The literal is split because a hex escape takes in all hex digits that follow; B would
  // otherwise become part of it. The baseline is 48 - 4 - 12 = 32, and the byte 0xE0 is written as
  // the letter a through grshow.
  ps_show_text(&dev_,
               "A\xE0"
               "B",
               10, 4, 0x0000FF);
  EXPECT_EQ(ps_.text(), "stroke 0 setgray\nsolidline\n10 32 moveto\n(A) show\n(a) grshow\n(B) show\n");

  PsCapture more;
  dev_.ps_file = more.file();
  // Parentheses and backslashes delimit or escape PostScript strings, so they get a backslash of
  // their own. Codes for special signs end the current run and are written one at a time with
  // grshow or supershow.
  ps_show_text(&dev_,
               "a(b)\\c\x01\xF7\xD6\xDF\xF8\xFB\xFE\x97"
               "d",
               0, 0, 0);
  EXPECT_EQ(more.text(),
            "stroke 1 setgray\nsolidline\n0 36 moveto\n(a\\(b\\)\\\\c) show\n(w) grshow\n(0) supershow\n"
            "(9) supershow\n(o) supershow\n(h) supershow\n(\\000) supershow\n(d) show\n");
}

TEST_F(PostScriptTest, LongRunsAreSplitAfter99Bytes) {
  std::string text(150, 'x');
  // The second part needs no moveto, because show leaves the current point at the end of the text
  // it has drawn. 150 bytes give runs of 99 and 51.
  ps_show_text(&dev_, text.c_str(), 0, 0, 1);
  const std::string out = ps_.text();
  EXPECT_NE(out.find("(" + std::string(99, 'x') + ") show\n(" + std::string(51, 'x') + ") show\n"), std::string::npos);
}

TEST_F(PostScriptTest, PlanetGlyphsOrAccentedLetters) {
  dev_.symbol_glyphs = 0;
  // With symbol_glyphs 0 the byte 0x82 calls planet2. The origin is moved to (10, 48 - 20 = 28)
  // and back again, so that later coordinates are not shifted.
  ps_show_text(&dev_, "\x82", 10, 20, 1);
  dev_.symbol_glyphs = 1;
  ps_show_text(&dev_, "\x92", 10, 20, 1);  // a code the translation keeps
  EXPECT_EQ(ps_.text(),
            "stroke 0 setgray\nsolidline\n10 16 moveto\n10 28 translate planet2 -10 -28 translate\n"
            "stroke 0 setgray\nsolidline\n10 16 moveto\n(\\222) show\n");
}

// Language texts and typed texts are UTF-8: their Latin-1 letters are
// written as the ISO Latin-1 codes of the page's font, not as the chart
// bytes (a planet's sign) that their UTF-8 bytes would otherwise be.
TEST_F(PostScriptTest, Utf8LettersAreWrittenAsLatin1Codes) {
  dev_.symbol_glyphs = 0;
  // C3 96 is U+00D6, octal 326, and C3 A4 is U+00E4, octal 344. The euro sign has no Latin-1 code
  // and leaves no output. Its middle byte 0x82 must not be taken for the planet sign of the test
  // above.
  ps_show_text(&dev_, "\xC3\x96ln\xC3\xA4 \xE2\x82\xAC!", 10, 20, 1);  // "Öln", a-umlaut, a blank, the euro sign
  EXPECT_EQ(ps_.text(),
            "stroke 0 setgray\nsolidline\n10 16 moveto\n(\\326) show\n(ln) show\n(\\344) show\n( ) show\n(!) show\n");
}

TEST_F(PostScriptTest, RotatedTextTurnsAboutItsPoint) {
  // Angles are in tenths of a degree and are brought into one turn: -15 is -1.5 and becomes 358.5,
  // and 7205 is 720.5 and becomes 0.5. The origin moves to the text's point, so the baseline is at
  // -12 in the turned system. Empty and null texts write nothing, not even a gsave.
  ps_show_rotated(&dev_, "N", 10, 8, 1, -15);
  ps_show_rotated(&dev_, "", 10, 8, 1, 900);
  ps_show_rotated(&dev_, nullptr, 10, 8, 1, 900);
  ps_show_text(&dev_, "", 10, 8, 1);
  // The pen is written again although the colour is the same as before, since grestore undid the
  // grey set inside the first block.
  ps_show_rotated(&dev_, "E", 0, 0, 1, 7205);
  EXPECT_EQ(ps_.text(),
            "gsave 10 40 translate 358.5 rotate\nstroke 0 setgray\nsolidline\n0 -12 moveto\n(N) show\ngrestore\n"
            "gsave 0 48 translate 0.5 rotate\nstroke 0 setgray\nsolidline\n0 -12 moveto\n(E) show\ngrestore\n");
}

TEST_F(PostScriptTest, TextColourIsThePenStateAfterwards) {
  set_colour(&dev_, 1);
  ps_show_text(&dev_, "x", 0, 0, 0);  // black text: white on paper
  set_colour(&dev_, 1);               // so colour 1 must be written again
  const std::string out = ps_.text();
  EXPECT_EQ(out.substr(out.size() - 27), "stroke 0 setgray\nsolidline\n");
  // Two lines for the first pen, four for the text (pen, moveto and show) and two for the pen
  // written again.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 8);
}

TEST_F(PostScriptTest, PixelsNeverReachPostScript) {
  RecordingContext rec;
  // A context is attached as well as a file. The file takes precedence, so pixel output is dropped
  // altogether and does not fall through to the context. XOR mode is refused in the same way.
  dev_.dc = &rec;
  set_pixel_rgb(&dev_, 1, 1, 0xFF);
  set_pixel_index(&dev_, 1, 1, 2);
  uint8_t row[] = {1, 2};
  draw_index_row(&dev_, 0, 0, 2, row);
  set_xor_mode(&dev_, 1);
  EXPECT_EQ(dev_.xor_mode, 0);
  EXPECT_TRUE(ps_.text().empty());
  EXPECT_TRUE(rec.calls().empty());
}

// ---------------------------------------------------------------- pages

class PostScriptPageTest : public DrawscrTest {
 protected:
  void SetUp() override {
    DrawscrTest::SetUp();
    // The pages are written in a temporary directory, while the prologue is found through the
    // absolute path of the source tree set next.
    cwd_ = std::make_unique<testing_support::ScopedCurrentDir>(dir_.path());
    set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data/");
  }
  void TearDown() override {
    // The directory list does not belong to the fixture, so it would otherwise carry over into the
    // next test.
    set_data_dir_list("");
    cwd_.reset();
    DrawscrTest::TearDown();
  }

  // Writes one page through `draw` and returns its text.
  template <typename Draw>
  std::string write_page(const std::string& name, const PsPage& page, Draw draw) {
    std::FILE* fp = std::fopen(dir_.file(name).c_str(), "w");
    // A check that lets the function go on, because gtest's ASSERT macros return without a value
    // and cannot stand in a function that returns a string. The next line makes the early return
    // instead.
    EXPECT_TRUE(fp);
    if (!fp) return {};
    // begin_ps_page() keeps the device fields it changes in here and end_ps_page() puts them back,
    // so draw() has to run between the two calls.
    PsSavedState saved{};
    begin_ps_page(&dev_, fp, page, &saved);
    draw();
    end_ps_page(&dev_, saved);
    // The file is closed before it is read, because buffered output may not have reached it yet.
    std::fclose(fp);
    return testing_support::read_file(dir_.file(name));
  }
  // Renders a page on letter paper; the image is 8.5 x 11 inches at dpi.
  QImage render(const std::string& name, int dpi) {
    const std::string png = dir_.file(name + ".png");
    EXPECT_TRUE(testing_support::render_with_ghostscript(dir_.file(name), png, dpi, "pnggray",
                                                         {"-sPAPERSIZE=letter", "-dFIXEDMEDIA"}));
    return QImage(QString::fromStdString(png));
  }

  // Declared before cwd_, so it is destroyed after it and the directory outlives the object that
  // makes it the current one.
  testing_support::TempDir dir_;
  std::unique_ptr<testing_support::ScopedCurrentDir> cwd_;
};

TEST_F(PostScriptPageTest, APortraitPageAsTextAndAsPixels) {
  // At 600 units per inch this is 8 x 10.5 inches, which leaves a margin of a quarter inch, 150
  // units, on every side of letter paper.
  dev_.width = 4800;
  dev_.height = 6300;
  dev_.cell_height = 100;
  // Neither 0 nor the 1 that the page sets, so that a value given back can be told from one
  // cleared or left over.
  dev_.font_index = 2;
  const std::string header = testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/header.ps");
  ASSERT_FALSE(header.empty());
  const DevicePoint square[] = {{600, 600}, {1800, 600}, {1800, 1800}, {600, 1800}};
  // Straddles the left edge. The polygon is written with its negative coordinates, and the page's
  // clipping cuts it off, as the pixel checks at the end show.
  const DevicePoint over_edge[] = {{-600, 3000}, {300, 3000}, {300, 3600}, {-600, 3600}};
  std::string text = write_page("portrait.ps", {4800, 6300, 0, 0, 0}, [&] {
    EXPECT_EQ(dev_.font_index, 1);
    EXPECT_EQ(dev_.output_kind, 1);
    set_colour(&dev_, -2);
    draw_polygon(&dev_, 0x0000FF, 4, square, 0);
    draw_polygon(&dev_, 0x0000FF, 4, over_edge, 0);
    set_colour(&dev_, 1);
    ps_show_text(&dev_, "M 31 (b) \xE0\xD9\xF8", 2400, 3000, 1);
    set_colour(&dev_, -1);
  });
  // font_index is given back, not cleared
  EXPECT_EQ(dev_.font_index, 2);
  EXPECT_EQ(dev_.output_kind, 0);
  EXPECT_EQ(dev_.ps_file, nullptr);
  const std::string start = "%!PS-Adobe-2.0\n/xclip 4800 def\n/yclip 6300 def\n/xoff 0 def\n/yoff 0 def\n";
  ASSERT_EQ(text.substr(0, start.size()), start);
  // The prologue is copied unchanged between the definitions of the page's size and offset and the
  // word that sets the orientation.
  ASSERT_EQ(text.substr(start.size(), header.size()), header);
  EXPECT_EQ(text.substr(start.size() + header.size()),
            "portrait\n"
            "stroke 0.00 setgray\n600 5700 moveto\n1800 5700 lineto\n1800 4500 lineto\n600 4500 lineto\n"
            "closepath fill\nstroke 0 setgray\nsolidline\n"
            "stroke 0.00 setgray\n-600 3300 moveto\n300 3300 lineto\n300 2700 lineto\n-600 2700 lineto\n"
            "closepath fill\n"
            "stroke 0 setgray\nsolidline\nstroke 0 setgray\nsolidline\n2400 3225 moveto\n(M 31 \\(b\\) ) show\n"
            "(a) grshow\n(3) supershow\n"
            "(o) supershow\n"
            "stroke\nshowpage\n");

  // 20 dots per inch: 1/600 inch is 1/30 pixel; the chart's corner lies
  // 150/600 inch in from the paper's lower left.
  QImage image = render("portrait.ps", 20);
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.width(), 170);
  ASSERT_EQ(image.height(), 220);
  // The square covers (600 + 150) / 30 = 25 to (1800 + 150) / 30 = 65 pixels both ways, so 45 is
  // its middle and 70 lies just outside.
  EXPECT_LT(qGray(image.pixel(45, 45)), 64);   // the square
  EXPECT_GT(qGray(image.pixel(70, 45)), 192);  // right of it
  EXPECT_GT(qGray(image.pixel(45, 70)), 192);  // below it
  // The frame begins at pixel 150 / 30 = 5 and the polygon ends at 450 / 30 = 15. Column 10 is
  // therefore inside both, and column 2 is polygon but outside the frame.
  EXPECT_LT(qGray(image.pixel(10, 115)), 64);  // the polygon inside the frame
  EXPECT_GT(qGray(image.pixel(2, 115)), 192);  // clipped at the frame's left edge
}

TEST_F(PostScriptPageTest, ALandscapePageTurnsTheChartOnThePaper) {
  dev_.width = 6300;
  dev_.height = 4800;
  const DevicePoint corner[] = {{0, 0}, {600, 0}, {600, 600}, {0, 600}};
  std::string text =
      write_page("landscape.ps", {6300, 4800, 0, 0, 1}, [&] { draw_polygon(&dev_, 0x0000FF, 4, corner, 0); });
  EXPECT_NE(text.find("\nlandscape\n"), std::string::npos);
  // The chart's top-left corner is the paper's lower left.
  QImage image = render("landscape.ps", 20);
  ASSERT_EQ(image.height(), 220);
  // The square covers columns 5 to 25 and, counted from the bottom, rows 5 to 25, which is 195 to
  // 215 from the top. The two checks below look at the upper left and lower right corners, where a
  // page turned another way would have put it.
  EXPECT_LT(qGray(image.pixel(15, 205)), 64);
  EXPECT_GT(qGray(image.pixel(15, 15)), 192);
  EXPECT_GT(qGray(image.pixel(155, 205)), 192);
}

TEST_F(PostScriptPageTest, ThePrologueDefinesEveryProcedureThePagesUse) {
  dev_.width = 4800;
  dev_.height = 6300;
  dev_.cell_height = 100;
  write_page("all.ps", {4800, 6300, 0, 0, 0}, [&] {
    std::FILE* ps = dev_.ps_file;
    // Written straight into the open page, so procedures can be called here without drawing the
    // charts that use them. The galaxy calls with zero sizes cover its degenerate cases.
    std::fputs(
        "1000 1000 40 circle 1200 1000 30 ostar 1400 1000 30 vstar 1600 1000 asteroid\n"
        "1000 2000 60 openclus 1200 2000 60 openclusneb 1400 2000 60 globclus 1600 2000 60 diffneb\n"
        "1800 2000 60 darkneb 2000 2000 60 planneb 2200 2000 60 galaxysym 2400 2000 60 galclus\n"
        "2600 2000 100 40 30 galaxy 2800 2000 100 0 0 galaxy 3000 2000 0 0 0 galaxy\n"
        "conbound planettrail solidline\n",
        ps);
    // Calls planet0 to planet22 in the form ps_show_text() writes them. The second translate
    // undoes the first; without it the offsets would add up from glyph to glyph.
    for (int n = 0; n <= 22; ++n)
      std::fprintf(ps, "%d %d moveto %d %d translate planet%d %d %d translate\n", 300 + 100 * n, 4000, 300 + 100 * n,
                   4100, n, -(300 + 100 * n), -4100);
    ps_show_text(&dev_, "Aa(\\)\xE1\xD6\xFA\xFF\x80\x96", 300, 300, 1);
    ps_show_rotated(&dev_, "rotated", 2000, 2000, 1, 450);
  });
  // ghostscript ends with an error status on any undefined name
  QImage image = render("all.ps", 30);
  EXPECT_FALSE(image.isNull());
}

TEST_F(PostScriptPageTest, WithoutThePrologueThePageHasNoProcedures) {
  // Points the search at a directory that holds no prologue. The page is still written, with its
  // definitions, orientation and closing lines.
  set_data_dir_list(dir_.file("empty") + "/");
  // The values are the clip width and height, the x and y offset and the landscape flag, and they
  // appear in that order in the text below.
  std::string text = write_page("bare.ps", {4800, 6300, 60, -30, 1}, [] {});
  EXPECT_EQ(text,
            "%!PS-Adobe-2.0\n/xclip 4800 def\n/yclip 6300 def\n/xoff 60 def\n/yoff -30 def\nlandscape\n"
            "stroke\nshowpage\n");
}

TEST(DeviceCoordinates, ClampToShort) {
  // Fractions are cut towards zero, so -2.9 gives -2 and -32766.9 gives -32766. The range is
  // symmetric and ends at -32767, not at -32768. NaN needs a result of its own, 0, because it
  // fails every range comparison and converting it to an integer is undefined in C++.
  const std::pair<double, int> cases[] = {
      {-40000.7, -32767}, {-2.9, -2},         {2.9, 2},           {32767.0, 32767}, {1e300, 32767},
      {-32767.0, -32767}, {-32767.5, -32767}, {-32766.9, -32766}, {0.0, 0},         {std::nan(""), 0},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(clamp_to_short(in), out) << in;
}

}  // namespace
