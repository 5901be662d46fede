// The legend panel: its boxes, the item under a point, the zoom of a
// dragged box, the texts of a position and the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/grids/grid_markings.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/pipeline/legend.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/sky/zoom.h"
#include "engine/text/remarks.h"
#include "engine/text/text_formats.h"
#include "platform/drawing/recording_context.h"
#include "tests/engine/chart_fixture.h"
#include "tests/engine/mark_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace mark_testing;

class LegendTest : public MarkTest {
 protected:
  void SetUp() override {
    MarkTest::SetUp();
    set_size(400, 300);
    chart_->display_flags = MARKING_LEGEND;
    for (size_t i = 0; i < chart_->zoom_widths.size(); ++i) chart_->zoom_widths[i] = 1296000000 >> i;
    chart_->zoom_level = 3.0;
    chart_->projection.scale = scale_at_zoom(chart_.get(), 3.0);
    chart_->line_width_unit = 4;
  }
  std::vector<LegendBox> boxes() {
    LegendBox b[MAX_LEGEND_BOXES];
    const int n = get_legend_boxes(chart_.get(), b);
    return std::vector<LegendBox>(b, b + n);
  }
  static std::vector<int> items(const std::vector<LegendBox>& list) {
    std::vector<int> out;
    for (const LegendBox& b : list) out.push_back(b.item);
    return out;
  }
  static const LegendBox& find(const std::vector<LegendBox>& list, int item) {
    static const LegendBox none{};
    for (const LegendBox& b : list)
      if (b.item == item) return b;
    ADD_FAILURE() << "no box " << item;
    return none;
  }
  static constexpr int cw = 8;
  static constexpr int ch = 16;
};

TEST_F(LegendTest, LegendOffHasNoBoxesAndNoItems) {
  chart_->display_flags = 0;
  chart_->legend_flags = LEGEND_DATE | LEGEND_SITE;
  EXPECT_TRUE(boxes().empty());
  int32_t rect[4] = {1, 2, 3, 4};
  EXPECT_EQ(get_legend_item_at(chart_.get(), 5, 295, rect), 0);
  EXPECT_EQ(rect[0] | rect[1] | rect[2] | rect[3], 0);
  PsCapture ps;
  RasterContext dc(400, 300, WHITE);
  attach(&dc);
  EXPECT_EQ(draw_chart_legend(chart_.get(), nullptr, -1.0), 0);
  EXPECT_TRUE(marked(dc, WHITE).empty());
}

TEST_F(LegendTest, ColumnAStacksUpwardInItsOrder) {
  chart_->legend_flags = LEGEND_DATE | LEGEND_ZONE_NAME | LEGEND_FIELD | LEGEND_POSITION | LEGEND_SITE |
                         LEGEND_HORIZON | LEGEND_NO_MAG_SCALE | LEGEND_NO_COMPASS | LEGEND_NO_SAMPLES;
  std::strcpy(chart_->zone_name, "UT");
  const auto list = boxes();
  EXPECT_EQ(items(list), (std::vector<int>{276, 277, 41, 38, 274, 5, 62, 25, 24}));
  // Column A is 21 characters wide, or as wide as its site line needs.
  char site_line[64];
  const double site[2] = {chart_->site_longitude, chart_->site_latitude};
  format_lon_lat(site_line, sizeof site_line, site, chart_->format_flags_2, 5.817764173314432e-05);
  ASSERT_GT(std::strlen(site_line), 21u) << site_line;
  const LegendBox& date = find(list, 276);
  const int a = date.right;
  EXPECT_EQ(a, int(std::strlen(site_line) + 1) * cw + 1) << site_line;
  chart_->legend_flags &= ~LEGEND_SITE;
  EXPECT_EQ(find(boxes(), 276).right, 21 * cw + 1) << "without the site line";
  chart_->legend_flags |= LEGEND_SITE;
  EXPECT_EQ(date.left, 0);
  EXPECT_EQ(date.bottom, 300 - 2);
  EXPECT_EQ(date.top, 300 - 2 - ch);
  // The zone name: (2 + 2) characters right of the date.
  const LegendBox& zone = find(list, 277);
  EXPECT_EQ(zone.left, a);
  EXPECT_EQ(zone.right - zone.left, 4 * cw);
  EXPECT_EQ(zone.top, date.top);
  EXPECT_EQ(find(list, 41).bottom, date.top);
  // The position: two lines, the click areas beside them.
  const LegendBox& position = find(list, 274);
  EXPECT_EQ(position.bottom - position.top, 2 * ch);
  EXPECT_EQ(position.right, 12 * cw + 1);
  EXPECT_EQ(find(list, 5).left, 12 * cw + 1);
  EXPECT_EQ(find(list, 5).bottom, find(list, 62).top);
  EXPECT_EQ(find(list, 25).right, 12 * cw);
  EXPECT_EQ(find(list, 24).left, 12 * cw);
  EXPECT_EQ(find(list, 25).bottom, position.top);

  // A geocentric chart's horizon item is 8.
  chart_->geocentric = 1;
  EXPECT_EQ(find(boxes(), 8).item, 8);
  // Earth-map mode: no site, no click areas beside the position.
  chart_->geocentric = 0;
  chart_->earth_map_mode = 1;
  chart_->legend_flags = LEGEND_SITE | LEGEND_POSITION | LEGEND_ATLAS_26;
  EXPECT_EQ(items(boxes()), (std::vector<int>{274}));
}

// With texts in the real font the rows are the font's lines and the columns
// its figures: the boxes grow with a font larger than the bitmap cells.
TEST_F(LegendTest, RowsAndBoxesFollowTheRealFont) {
  chart_->legend_flags = LEGEND_DATE | LEGEND_POSITION;
  chart_->drawn_overlay_bits = 0x1 | 0x2 | 0x4 | 0x8 | 0x10;
  OutputDevice* dev = chart_->device;
  dev->real_font = 1;
  dev->char_text_height = 2 * ch;
  dev->char_avg_width = 2 * cw;
  auto list = boxes();
  const LegendBox& date = find(list, 276);
  EXPECT_EQ(date.bottom - date.top, 2 * ch + 1);
  EXPECT_GE(date.right - date.left, 21 * (2 * cw * 5 / 4));
  // Five kinds of deep-sky symbol, a text line each.
  EXPECT_GE(find(list, 4).bottom - find(list, 4).top, 5 * (2 * ch + 1));
  dev->real_font = 0;
}

TEST_F(LegendTest, ColumnBAndTheCompass) {
  chart_->legend_flags = LEGEND_DATE;
  chart_->drawn_overlay_bits = 0x1 | 0x8 | 0x4000 | 0x1000;
  auto list = boxes();
  EXPECT_EQ(items(list), (std::vector<int>{276, 35, 4, -4, -6, 64, 279}));
  const LegendBox& date = find(list, 276);
  const LegendBox& scale = find(list, 35);
  EXPECT_EQ(scale.bottom, date.top - 1);
  EXPECT_EQ(scale.bottom - scale.top, 5 * ch + 2);
  EXPECT_EQ(scale.right, 13 * cw + 1);
  // One row per symbol kind, as high as its symbol (8 + 4 for kind 0, 8 + 6
  // for kind 3) and never lower than the line of its text.
  EXPECT_EQ(find(list, 4).bottom - find(list, 4).top, std::max(ch, ch / 2 + 4) + std::max(ch, ch / 2 + 6));
  const LegendBox& lines = find(list, 64);
  EXPECT_EQ(lines.bottom, find(list, -4).bottom);
  EXPECT_EQ(lines.top, find(list, -6).top);
  const LegendBox& compass = find(list, 279);
  EXPECT_EQ(compass.left, 13 * cw + 1 + cw / 2);
  EXPECT_EQ(compass.right - compass.left, 6 * cw);
  EXPECT_EQ(compass.bottom, date.top - 1);
  EXPECT_EQ(compass.bottom - compass.top, 3 * (ch + 1));

  // A click on a line sample is the sample, not the box around them.
  const LegendBox& sample = find(list, -6);
  int32_t rect[4];
  EXPECT_EQ(get_legend_item_at(chart_.get(), sample.left + 3, sample.top + 3, rect), -6);
  EXPECT_EQ(rect[0], sample.left + 1);
  EXPECT_EQ(rect[1], sample.top + 1);
  EXPECT_EQ(rect[2], sample.right - 1);
  EXPECT_EQ(rect[3], sample.bottom - 1);
  // Edges count; outside every box is 0.
  EXPECT_EQ(get_legend_item_at(chart_.get(), date.right, date.bottom, nullptr), 276);
  EXPECT_EQ(get_legend_item_at(chart_.get(), 399, 10, rect), 0);

  // Side by side: column B from the bottom, column A moved right of it.
  chart_->legend_value_2 = 1;
  list = boxes();
  EXPECT_EQ(find(list, 35).bottom, 300 - 2);
  EXPECT_EQ(find(list, 276).left, 13 * cw + 1);
}

// The compass draws nothing into another box of the panel: every pixel
// that it changes lies in its own box, in each layout of the columns.
TEST_F(LegendTest, TheCompassStandsClearOfThePanel) {
  const struct {
    const char* layout;
    int32_t flags;
    int32_t value_2;
    uint32_t overlays;
    int real_font;
  } cases[] = {
      {"column B above column A", LEGEND_DATE | LEGEND_POSITION | LEGEND_SITE, 0, 0x1 | 0x4000, 0},
      {"side by side", LEGEND_DATE | LEGEND_POSITION | LEGEND_SITE, 1, 0x1 | 0x4000, 0},
      {"no column B", LEGEND_DATE | LEGEND_SITE | LEGEND_NO_MAG_SCALE | LEGEND_NO_SAMPLES, 0, 0, 0},
      {"real font, at the top right", LEGEND_DATE | LEGEND_FIELD | LEGEND_POSITION, 4 | 8, 0x4000, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    chart_->legend_value_2 = c.value_2;
    chart_->drawn_overlay_bits = c.overlays;
    dev_.real_font = c.real_font;
    dev_.char_text_height = 15;
    dev_.char_avg_width = 7;
    dev_.background_colour = 0x400000;
    dev_.foreground_colour = 0xFFFFFF;
    auto draw = [&](int32_t flags) {
      chart_->legend_flags = flags;
      auto dc = std::make_unique<RasterContext>(400, 300, 0x000000);
      attach(dc.get());
      dc->set_background_colour(0x400000);
      draw_chart_legend(chart_.get(), nullptr, -1.0);
      return dc;
    };
    // The first drawing on the device sets up its state (colours, text
    // mode) for those after it: both compared drawings come after it.
    draw(c.flags | LEGEND_NO_COMPASS);
    const auto without = draw(c.flags | LEGEND_NO_COMPASS);
    const auto with = draw(c.flags);
    const auto list = boxes();
    const LegendBox& compass = find(list, LEGEND_ITEM_COMPASS);
    int changed = 0, inside_others = 0;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        if (with->get_pixel(x, y) == without->get_pixel(x, y)) continue;
        ++changed;
        for (const LegendBox& b : list)
          if (b.item != LEGEND_ITEM_COMPASS && x >= b.left && x <= b.right && y >= b.top && y <= b.bottom)
            ++inside_others;
      }
    }
    EXPECT_GT(changed, 6 * cw) << "the compass is drawn";
    EXPECT_EQ(inside_others, 0) << "compass " << compass.left << "," << compass.top << " - " << compass.right << ","
                                << compass.bottom;
  }
  dev_.real_font = 0;
}

// The compass points as the chart does: inversion bit 1 (a negative scale)
// turns the chart round, bit 2 (the RA direction mirrored) mirrors it left
// to right, both together mirror it top to bottom.
TEST_F(LegendTest, TheCompassFollowsTheInversion) {
  chart_->legend_flags = LEGEND_NO_MAG_SCALE | LEGEND_NO_SAMPLES;
  chart_->projection.rotation = 0.0;
  const struct {
    int inversion;
    int north_dy;  // -1 up, +1 down
    int east_dx;   // -1 left, +1 right
  } cases[] = {{0, -1, -1}, {1, +1, +1}, {2, -1, +1}, {3, +1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inversion);
    chart_->inversion = c.inversion;
    const LegendBox compass = find(boxes(), 279);
    platform::RecordingContext rec;
    attach(&rec);
    draw_chart_legend(chart_.get(), nullptr, -1.0);
    // The letters stand at the arm ends, less half a cell.
    const int cx = (compass.left + compass.right) / 2 - cw / 2;
    const int cy = (compass.top + compass.bottom) / 2 - ch / 2;
    int north[2] = {-1, -1}, east[2] = {-1, -1};
    for (const std::string& call : rec.calls()) {
      int x, y;
      char letter;
      if (std::sscanf(call.c_str(), "text %d %d %c", &x, &y, &letter) != 3) continue;
      if (letter == 'N') north[0] = x, north[1] = y;
      if (letter == 'E') east[0] = x, east[1] = y;
    }
    ASSERT_GE(north[0], 0);
    ASSERT_GE(east[0], 0);
    EXPECT_EQ(north[0], cx) << "north on the vertical";
    EXPECT_EQ((north[1] > cy) - (north[1] < cy), c.north_dy);
    EXPECT_EQ((east[0] > cx) - (east[0] < cx), c.east_dx);
    EXPECT_EQ(east[1], cy) << "east on the horizontal";
  }
}

// With the shipped texts every text of column B ends inside its box: the
// column is widened for "Planetary nebula" (16 characters after a
// three-column symbol).  The recording measures 8 pixels a byte.
TEST_F(LegendTest, ColumnBHoldsItsLongestSampleText) {
  write_data("text/strings.dat", testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat"));
  get_text_ptr(-1);
  chart_->legend_flags = LEGEND_NO_COMPASS;
  chart_->drawn_overlay_bits = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x2000;
  const auto list = boxes();
  const LegendBox& symbols = find(list, LEGEND_ITEM_SYMBOLS);
  EXPECT_EQ(find(list, LEGEND_ITEM_MAG_SCALE).right, symbols.right);
  platform::RecordingContext rec;
  attach(&rec);
  draw_chart_legend(chart_.get(), nullptr, -1.0);
  int checked = 0;
  for (const std::string& call : rec.calls()) {
    int x = 0, y = 0, used = 0;
    if (std::sscanf(call.c_str(), "text %d %d %n", &x, &y, &used) < 2 || used == 0) continue;
    if (y < symbols.top || y >= symbols.bottom) continue;
    const int end = x + 8 * int(call.size() - size_t(used));
    EXPECT_LE(end, symbols.right) << call;
    ++checked;
  }
  EXPECT_EQ(checked, 5) << "one text a deep-sky kind";
  get_text_ptr(-1);
}

// The magnitude scale shows the eight magnitudes up to the chart's limit,
// and at a deep zoom's limit no fainter than the deepest catalogue goes.
TEST_F(LegendTest, TheMagnitudeScaleStopsAtTheFaintestCatalogueStars) {
  chart_->legend_flags = LEGEND_NO_COMPASS | LEGEND_NO_SAMPLES;
  const struct {
    int32_t limit;  // tenths
    std::vector<int> shown;
  } cases[] = {{65, {-1, 0, 1, 2, 3, 4, 5, 6}}, {300, {14, 15, 16, 17, 18, 19, 20, 21}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    chart_->star_mag_limit = c.limit;
    const LegendBox scale = find(boxes(), LEGEND_ITEM_MAG_SCALE);
    platform::RecordingContext rec;
    attach(&rec);
    draw_chart_legend(chart_.get(), nullptr, -1.0);
    std::vector<int> shown;
    for (const std::string& call : rec.calls()) {
      int x = 0, y = 0, mag = 0;
      if (std::sscanf(call.c_str(), "text %d %d %d", &x, &y, &mag) != 3) continue;
      if (y < scale.top || y >= scale.bottom || x < scale.left || x >= scale.right) continue;
      shown.push_back(mag);
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, c.shown);
  }
}

// With the shipped texts a geocentric chart's site line reads "Geocentric",
// the menu item's label without its key mark, and the legend's line sample
// of the overlays names what it stands for.
TEST_F(LegendTest, TheSiteLineAndTheLineSampleReadAsWords) {
  write_data("text/strings.dat", testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat"));
  get_text_ptr(-1);
  chart_->legend_flags = LEGEND_SITE | LEGEND_NO_MAG_SCALE | LEGEND_NO_COMPASS;
  chart_->geocentric = 1;
  chart_->drawn_overlay_bits = 0x2000;
  platform::RecordingContext rec;
  attach(&rec);
  draw_chart_legend(chart_.get(), nullptr, -1.0);
  std::vector<std::string> texts;
  for (const std::string& call : rec.calls()) {
    int x = 0, y = 0, used = 0;
    if (std::sscanf(call.c_str(), "text %d %d %n", &x, &y, &used) >= 2 && used > 0) texts.push_back(call.substr(used));
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Geocentric"), texts.end()) << testing::PrintToString(texts);
  for (const std::string& text : texts) {
    EXPECT_EQ(text.find('&'), std::string::npos) << text;
    EXPECT_FALSE(text.starts_with("Lines ")) << text << ": a number for a name";
  }
  get_text_ptr(-1);
}

TEST_F(LegendTest, AlignmentMovesTheWholePanel) {
  set_size(800, 600);
  chart_->legend_flags = LEGEND_DATE | LEGEND_POSITION;
  const auto plain = boxes();
  chart_->legend_value_2 = 4 | 8;
  const auto moved = boxes();
  ASSERT_EQ(plain.size(), moved.size());
  int right = 0, top = 600;
  for (const LegendBox& b : moved) {
    right = std::max(right, int(b.right));
    top = std::min(top, int(b.top));
  }
  EXPECT_EQ(right, 799);
  EXPECT_EQ(top, 1);
  const int dx = moved[0].left - plain[0].left;
  const int dy = moved[0].top - plain[0].top;
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(moved[i].left - plain[i].left, dx);
    EXPECT_EQ(moved[i].bottom - plain[i].bottom, dy);
  }
  chart_->legend_value_2 = 2;
  const auto centred = boxes();
  int c_right = 0;
  for (const LegendBox& b : centred) c_right = std::max(c_right, int(b.right));
  EXPECT_NEAR(centred[0].left, 799 - c_right, 1);
}

TEST_F(LegendTest, ZoomToADraggedBox) {
  // Half the chart's width dragged from the centre: twice the scale.
  const int32_t box[4] = {200, 150, 300, 150};
  int32_t rect[4];
  chart_->whole_zoom_levels = 0;
  const double level = zoom_to_box(chart_.get(), box, rect);
  EXPECT_NEAR(scale_at_zoom(chart_.get(), level), 2.0 * chart_->projection.scale, 1e-6 * chart_->projection.scale);
  // What the new level shows: a box of half-sizes 400 x 0.5 / 2 and
  // 300 x 0.5 / 2 around the point.
  EXPECT_EQ(rect[0], 200 + 100);
  EXPECT_EQ(rect[1], 150 + 75);
  EXPECT_EQ(rect[2], 200 - 100);
  EXPECT_EQ(rect[3], 150 - 75);

  // Whole levels: the level is rounded and the rectangle follows it.
  chart_->whole_zoom_levels = 1;
  const double whole = zoom_to_box(chart_.get(), box, rect);
  EXPECT_EQ(whole, std::floor(level + 0.5));

  // A click without a drag keeps the level and divides by nothing.
  const int32_t click[4] = {120, 80, 120, 80};
  EXPECT_EQ(zoom_to_box(chart_.get(), click, rect), chart_->zoom_level);
  EXPECT_EQ(rect[2], 400);
  EXPECT_EQ(rect[3], 300);
}

TEST_F(LegendTest, PositionTextsCarryTheEquinox) {
  chart_->legend_flags = LEGEND_POSITION;
  chart_->default_epoch_kind = 'J';
  chart_->default_epoch = 2000.0;
  chart_->format_flags_1 = 2 << RA_STYLE_SHIFT | ANGLE_SECONDS;
  const double position[2] = {angles::TWO_PI - 1.0, 0.3};
  char texts[LEGEND_TEXT_COUNT][LEGEND_TEXT_SIZE];
  format_legend_texts(chart_.get(), position, texts, -1.0);
  EXPECT_EQ(std::string(texts[0]).substr(12), " J2000.0") << texts[0];
  EXPECT_EQ(std::strlen(texts[1]), 21u) << texts[1];
  EXPECT_EQ(texts[1][20], ' ');
  EXPECT_EQ(std::strlen(texts[2]), 29u);
  chart_->default_epoch_kind = 'D';
  format_legend_texts(chart_.get(), position, texts, -1.0);
  EXPECT_EQ(std::strlen(texts[0]), 12u) << texts[0];

  // Closer in, the RA takes more figures: it stays whole, and the equinox
  // stands a blank after it.
  const struct {
    double pixels_per_radian;
    size_t ra_chars;  // the RA in hours, minutes and seconds, with its unit marks
  } closer[] = {{1e3, 9}, {1e6, 13}, {1e7, 14}, {1e9, 14}};
  for (const auto& c : closer) {
    SCOPED_TRACE(c.pixels_per_radian);
    chart_->projection.scale = c.pixels_per_radian;
    for (const char kind : {'D', 'J'}) {
      chart_->default_epoch_kind = kind;
      format_legend_texts(chart_.get(), position, texts, -1.0);
      std::string ra = texts[0];
      if (kind == 'J') {
        ASSERT_TRUE(ra.ends_with(" J2000.0")) << ra;
        ra.resize(ra.size() - 8);
      }
      EXPECT_EQ(ra.size(), std::max<size_t>(c.ra_chars, 12)) << texts[0];
      ra.erase(ra.find_last_not_of(' ') + 1);
      EXPECT_EQ(ra.size(), c.ra_chars) << texts[0];
      EXPECT_EQ(ra.back(), 's') << texts[0];
    }
  }

  char buf[64];
  const double place[2] = {angles::TWO_PI - 0.5, 0.25};  // longitude past pi is west
  format_lon_lat(buf, sizeof buf, place, 0, 1e-3);
  char lon[40], lat[40];
  format_lat_lon(lon, sizeof lon, -0.5 * angles::DEGREES_PER_RADIAN, 0, 1e-3, 0);
  format_lat_lon(lat, sizeof lat, 0.25 * angles::DEGREES_PER_RADIAN, 0, 1e-3, 1);
  EXPECT_EQ(std::string(buf), std::string(lon) + " " + lat);
}

double atlas_hours = -1.0;
int record_atlas_page(double hours, double /*dec*/) {
  atlas_hours = hours;
  return 17;
}

TEST_F(LegendTest, AtlasPageOfRaZeroIsInsideTheDay) {
  const InfoTextServiceTable saved = INFO_TEXT_SERVICES;
  INFO_TEXT_SERVICES.atlas_page_516 = record_atlas_page;
  chart_->legend_flags = LEGEND_ATLAS_516 | LEGEND_NO_MAG_SCALE | LEGEND_NO_COMPASS;
  platform::RecordingContext rec;
  attach(&rec);
  const double position[2] = {0.0, 0.2};
  draw_chart_legend(chart_.get(), position, -1.0);
  EXPECT_EQ(atlas_hours, 0.0);
  const double six_hours[2] = {angles::TWO_PI * 0.75, 0.2};
  draw_chart_legend(chart_.get(), six_hours, -1.0);
  EXPECT_NEAR(atlas_hours, 6.0, 1e-9);
  INFO_TEXT_SERVICES = saved;
}

// The legend drawn again for a position (each animation step) clears the
// date's box before it writes the new date, so that the old one does not
// show through it.
TEST_F(LegendTest, ARedrawnLegendClearsTheDateBeforeTheNewDate) {
  chart_->legend_flags = LEGEND_DATE | LEGEND_NO_MAG_SCALE | LEGEND_NO_COMPASS;
  chart_->jd = 2451545.0;
  const LegendBox date = find(boxes(), LEGEND_ITEM_DATE);
  platform::RecordingContext rec;
  attach(&rec);
  const double position[2] = {1.0, 0.2};
  draw_chart_legend(chart_.get(), position, -1.0);
  const std::string fill = "fill_rect " + std::to_string(date.left) + " " + std::to_string(date.top) + " " +
                           std::to_string(date.right + 1) + " " + std::to_string(date.bottom + 1);
  size_t filled = rec.calls().size(), written = rec.calls().size();
  for (size_t i = 0; i < rec.calls().size(); ++i) {
    if (filled == rec.calls().size() && rec.calls()[i].rfind(fill, 0) == 0) filled = i;
    if (written == rec.calls().size() && rec.calls()[i].rfind("text ", 0) == 0) written = i;
  }
  ASSERT_LT(filled, rec.calls().size()) << "the date's box is cleared";
  EXPECT_LT(filled, written) << "before the date is written";
}

// The position's texts run on over the click areas beside their box: a
// legend drawn again for a position clears those too before it writes
// them, or the tail of a longer old text shows through the new one.
TEST_F(LegendTest, ARedrawnLegendClearsThePositionLinesBeforeTheNewPosition) {
  chart_->legend_flags = LEGEND_POSITION | LEGEND_NO_MAG_SCALE | LEGEND_NO_COMPASS;
  const auto list = boxes();
  platform::RecordingContext rec;
  attach(&rec);
  const double position[2] = {1.0, 0.2};
  draw_chart_legend(chart_.get(), position, -1.0);
  size_t written = rec.calls().size();
  for (size_t i = 0; i < rec.calls().size() && written == rec.calls().size(); ++i)
    if (rec.calls()[i].rfind("text ", 0) == 0) written = i;
  ASSERT_LT(written, rec.calls().size());
  for (int item : {LEGEND_ITEM_POSITION, LEGEND_ITEM_POSITION_UPPER, LEGEND_ITEM_POSITION_LOWER}) {
    SCOPED_TRACE(item);
    const LegendBox& b = find(list, item);
    const std::string fill = "fill_rect " + std::to_string(b.left) + " " + std::to_string(b.top) + " " +
                             std::to_string(b.right + 1) + " " + std::to_string(b.bottom + 1);
    size_t filled = rec.calls().size();
    for (size_t i = 0; i < rec.calls().size() && filled == rec.calls().size(); ++i)
      if (rec.calls()[i].rfind(fill, 0) == 0) filled = i;
    EXPECT_LT(filled, written) << "cleared before the position is written";
  }
}

TEST_F(LegendTest, MagnitudeScaleAndPicture) {
  chart_->legend_flags = LEGEND_DATE | LEGEND_FIELD | LEGEND_POSITION | LEGEND_SITE;
  chart_->star_mag_limit = 115;
  chart_->jd = 2451545.0;
  chart_->site_latitude = 0.9;
  chart_->drawn_overlay_bits = 0x1 | 0x10 | 0x4000;
  chart_->element_colours[5] = 2;
  platform::RecordingContext rec;
  attach(&rec);
  draw_chart_legend(chart_.get(), nullptr, -1.0);
  // Rows from the bottom up: 7, 6, 5, 4 on the left, 11 .. 8 on the right.
  std::vector<std::string> numbers;
  for (const std::string& call : rec.calls()) {
    if (call.rfind("text", 0) != 0) continue;
    const std::string shown = call.substr(call.rfind(' ') + 1);
    if (!shown.empty() && std::all_of(shown.begin(), shown.end(), ::isdigit)) numbers.push_back(shown);
  }
  const std::vector<std::string> expected = {"7", "11", "6", "10", "5", "9", "4", "8"};
  EXPECT_TRUE(std::search(numbers.begin(), numbers.end(), expected.begin(), expected.end()) != numbers.end())
      << ::testing::PrintToString(numbers);

  RasterContext dc(400, 300, 0x000000);
  attach(&dc);
  dc.set_background_colour(0x400000);
  dev_.background_colour = 0x400000;
  dev_.foreground_colour = 0xFFFFFF;
  draw_chart_legend(chart_.get(), nullptr, -1.0);
  save_picture(dc, "legend_panel");
  // The panel's boxes are filled with the background colour.
  const auto panel = boxes();
  const LegendBox& compass = find(panel, 279);
  EXPECT_EQ(dc.get_pixel(compass.left + 2, compass.top + 2), 0x400000u);
  EXPECT_EQ(dc.get_pixel(399, 0), 0x000000u);
}

}  // namespace

namespace {

using namespace mark_testing;

int moon_surface(ChartInfo* /*chart*/, double /*x*/, double /*y*/, double out[2]) {
  out[0] = 0.5;
  out[1] = -0.2;
  return BODY_MOON;
}
int moon_chart(double /*lon*/, double /*lat*/, char* out, size_t size) {
  std::snprintf(out, size, "%s", "Moon chart 23 of the big atlas");
  return 0;
}
int eclipse_kind = 4;
double asked_place[2];
int fake_circumstances(const BesselianElements* /*elements*/, const double place[2], double* out) {
  asked_place[0] = place[0];
  asked_place[1] = place[1];
  out[ECLIPSE_GREATEST] = 2451545.25;
  out[ECLIPSE_FIRST_CONTACT] = 2451545.2;
  out[ECLIPSE_SECOND_CONTACT] = 2451545.25;
  out[ECLIPSE_THIRD_CONTACT] = 2451545.25 + 150.0 / 86400.0;
  return eclipse_kind;
}
std::vector<int> symbol_types;
int record_symbol(ChartInfo* /*chart*/, int type, int /*x*/, int /*y*/, int /*r*/) {
  symbol_types.push_back(type);
  return 0;
}

class LegendServicesTest : public LegendTest {
 protected:
  void SetUp() override {
    LegendTest::SetUp();
    saved_texts_ = INFO_TEXT_SERVICES;
    saved_catalogues_ = CATALOGUE_SERVICES;
  }
  void TearDown() override {
    INFO_TEXT_SERVICES = saved_texts_;
    CATALOGUE_SERVICES = saved_catalogues_;
    LegendTest::TearDown();
  }
  InfoTextServiceTable saved_texts_;
  CatalogueServiceTable saved_catalogues_;
};

TEST_F(LegendServicesTest, APositionOnTheMoonShowsItsPlaceAndAtlasChart) {
  INFO_TEXT_SERVICES.get_planet_surface_loc = moon_surface;
  INFO_TEXT_SERVICES.moon_atlas_chart = moon_chart;
  chart_->projection.centre_ra = 1.0;
  chart_->projection.centre_dec = 0.2;
  init_projection(&chart_->projection);
  const double position[2] = {1.0, 0.2};
  char texts[LEGEND_TEXT_COUNT][LEGEND_TEXT_SIZE];
  format_legend_texts(chart_.get(), position, texts, -1.0);
  // The surface place (0.5, -0.2 radians) and the atlas chart, each named.
  EXPECT_STREQ(texts[0], "lon 28.65, lat -11.46 deg");
  EXPECT_STREQ(texts[1], "atlas Moon chart 23 of the ");
}

TEST_F(LegendServicesTest, TheEclipseAtAPlaceOfTheEarthMap) {
  static BesselianElements elements{};
  INFO_TEXT_SERVICES.get_eclipse_circumstances = fake_circumstances;
  chart_->earth_map_mode = 1;
  chart_->eclipse_elements = &elements;
  const double position[2] = {0.3, 0.4};
  char texts[LEGEND_TEXT_COUNT][LEGEND_TEXT_SIZE];
  // Central: from the second to the third contact, 150 s.
  eclipse_kind = 4;
  format_legend_texts(chart_.get(), position, texts, -1.0);
  EXPECT_EQ(std::string(texts[1]).substr(std::strlen(texts[1]) - 6), "  150s") << texts[1];
  // The map's position is an east longitude: it is shown as one, and the
  // eclipse code is asked for the place with its longitude west positive.
  char shown[64];
  format_lon_lat(shown, sizeof shown, position, chart_->format_flags_2, 4.84813681109536e-06);
  EXPECT_STREQ(texts[0], shown);
  EXPECT_NE(std::strchr(texts[0], 'E'), nullptr) << texts[0];
  EXPECT_DOUBLE_EQ(asked_place[0], -0.3);
  EXPECT_DOUBLE_EQ(asked_place[1], 0.4);
  // Partial: from the first to its last contact, 72 min.
  eclipse_kind = 2;
  format_legend_texts(chart_.get(), position, texts, -1.0);
  EXPECT_EQ(std::string(texts[1]).substr(std::strlen(texts[1]) - 6), " 4320s") << texts[1];
  chart_->eclipse_elements = nullptr;
  format_legend_texts(chart_.get(), position, texts, -1.0);
  EXPECT_STREQ(texts[1], "      ");
}

TEST_F(LegendServicesTest, SymbolSamplesOfTheDrawnKinds) {
  CATALOGUE_SERVICES.draw_deepsky_symbol = record_symbol;
  symbol_types.clear();
  chart_->legend_flags = LEGEND_NO_MAG_SCALE | LEGEND_NO_COMPASS;
  chart_->drawn_overlay_bits = 0x1 | 0x8 | 0x40 | 0x80;
  platform::RecordingContext rec;
  attach(&rec);
  draw_chart_legend(chart_.get(), nullptr, -1.0);
  EXPECT_EQ(symbol_types, (std::vector<int>{-76, -70, -1, -3}));
}

}  // namespace

namespace {

class LegendEntryTest : public ChartTest {};

TEST_F(LegendEntryTest, HandleEntriesOfTheLegendAndTheZoomBox) {
  const int h = new_chart();
  ASSERT_GE(h, 0);
  ChartInfo* chart = CHART_TABLE[h];
  set_chart_pixel_size(h, 400, 300);
  chart->display_flags = MARKING_LEGEND;
  chart->legend_flags = LEGEND_DATE;
  int32_t rect[4];
  EXPECT_EQ(get_legend_item_at(h, 3, 290, rect), LEGEND_ITEM_DATE);
  EXPECT_EQ(rect[3], 300 - 3);
  EXPECT_EQ(get_legend_item_at(h, 390, 5, nullptr), 0);
  EXPECT_EQ(get_legend_item_at(-1, 3, 290, rect), -1);
  EXPECT_EQ(get_legend_item_at(MAX_CHARTS, 3, 290, rect), -1);

  const int32_t box[4] = {200, 150, 300, 150};
  const double level = zoom_to_box(h, box, rect);
  EXPECT_GT(level, chart->zoom_level);
  // Whole levels (the new chart's default): a rectangle about the centre.
  EXPECT_EQ(level, std::floor(level));
  EXPECT_EQ(rect[0] - 200, 200 - rect[2]);
  EXPECT_EQ(rect[1] - 150, 150 - rect[3]);
  EXPECT_EQ(zoom_to_box(-1, box, rect), -1.0);
  EXPECT_EQ(run_command_string(-1, "gp3"), -1);
  EXPECT_EQ(run_command_string(MAX_CHARTS + 5, "gp3"), -1);
}

}  // namespace
