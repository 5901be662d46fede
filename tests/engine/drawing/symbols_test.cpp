#include "engine/drawing/symbols.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/drawing/chart_marks.h"
#include "engine/files/settings.h"
#include "platform/drawing/recording_context.h"
#include "tests/engine/mark_fixture.h"

namespace {

using namespace mark_testing;
using platform::RecordingContext;

class SymbolTest : public MarkTest {
 protected:
  // Draws a symbol in palette colour 3 at the middle of a fresh white
  // 160 x 160 raster, at one pixel per symbol unit.
  void draw_at_middle(RasterContext& dc, SymbolString text) {
    attach(&dc);
    set_colour(&dev_, 3);
    EXPECT_EQ(draw_symbol(chart_.get(), text, 80, 80, 0.0, 0.0), 0);
  }
  // Whether any pixel within `reach` pixels of (x, y) (in x and y) is marked.
  static bool near_mark(const RasterContext& dc, int x, int y, int reach = 1) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (dc.get_pixel(x + dx, y + dy) != WHITE) return true;
    return false;
  }
  // The (x, y) of each move_to and line_to of a recording.
  static std::vector<std::pair<int, int>> path_points(const RecordingContext& rec) {
    std::vector<std::pair<int, int>> out;
    for (const std::string& call : rec.calls()) {
      std::istringstream in(call);
      std::string verb;
      int x = 0, y = 0;
      in >> verb >> x >> y;
      if (verb == "move_to" || verb == "line_to") out.push_back({x, y});
    }
    return out;
  }
};

// ---------------------------------------------------------------- built-in symbols

struct BuiltinCase {
  const char* key;
  std::vector<std::pair<int, int>> on;   // pixels drawn
  std::vector<std::pair<int, int>> off;  // pixels left white
  Colour colour;                         // colour of the first pixel drawn
};

TEST_F(SymbolTest, EachBuiltInSymbolDrawsItsShape) {
  const BuiltinCase cases[] = {
      // A cross with a gap of 8 units around the middle; line ends left out.
      {"PICK_SYMBOL",
       {{88, 80}, {111, 80}, {72, 80}, {49, 80}, {80, 88}, {80, 111}, {80, 72}, {80, 49}},
       {{80, 80}, {87, 80}, {112, 80}, {73, 80}, {48, 80}, {80, 112}, {80, 48}},
       TEST_PALETTE[3]},
      {"XHAIR_SYMBOL", {{100, 80}, {80, 60}}, {{80, 80}, {84, 80}}, TEST_PALETTE[3]},
      // Cross of 72 units and a circle of 48, in colour 5.
      {"SCOPE_SYM",
       {{8, 80}, {151, 80}, {80, 8}, {80, 151}, {128, 80}},
       {{80, 152}, {100, 100}, {60, 60}},
       TEST_PALETTE[5]},
      // Triangle with its apex below the position.
      {"SATELLITE_SYM", {{80, 80}, {80, 92}, {67, 74}, {93, 74}}, {{80, 71}, {90, 90}, {80, 97}}, TEST_PALETTE[3]},
      {"CAPITAL_SYM", {{94, 80}, {66, 80}, {80, 94}, {90, 90}}, {{95, 80}, {92, 92}, {80, 96}}, TEST_PALETTE[5]},
      {"CITY_SYM", {{89, 80}, {71, 80}, {87, 87}}, {{90, 80}, {88, 88}, {80, 91}}, TEST_PALETTE[5]},
      // Circle of 32 units with a full cross through the middle.
      {"GLOB_CLUS_SYM",
       {{80, 80}, {112, 80}, {49, 80}, {80, 112}, {80, 49}},
       {{90, 95}, {85, 85}, {70, 75}},
       TEST_PALETTE[3]},
      // Outline square of side 64 units.
      {"DIFF_NEB_SYM",
       {{48, 48}, {112, 48}, {112, 112}, {48, 112}, {80, 48}, {112, 80}},
       {{80, 80}, {113, 80}, {47, 80}},
       TEST_PALETTE[3]},
  };
  for (const BuiltinCase& c : cases) {
    SCOPED_TRACE(c.key);
    RasterContext dc(160, 160, WHITE);
    draw_at_middle(dc, get_symbol_text(c.key));
    save_picture(dc, std::string("symbol_") + c.key);
    for (auto [x, y] : c.on) EXPECT_NE(dc.get_pixel(x, y), WHITE) << x << "," << y;
    for (auto [x, y] : c.off) EXPECT_EQ(dc.get_pixel(x, y), WHITE) << x << "," << y;
    EXPECT_EQ(dc.get_pixel(c.on[0].first, c.on[0].second), c.colour);
  }
}

TEST_F(SymbolTest, CirclesOfTheBuiltInSymbolsLieAtTheirRadius) {
  for (const char* key : {"SCOPE_SYM", "GLOB_CLUS_SYM"}) {
    SCOPED_TRACE(key);
    const int r = std::strcmp(key, "SCOPE_SYM") == 0 ? 48 : 32;
    RasterContext dc(160, 160, WHITE);
    draw_at_middle(dc, get_symbol_text(key));
    const int d = int(std::lround(r / std::sqrt(2.0)));
    for (auto [sx, sy] : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}})
      EXPECT_TRUE(near_mark(dc, 80 + sx * d, 80 + sy * d));
  }
}

TEST_F(SymbolTest, DottedSymbolsDrawFewerPixelsAndRestoreTheLineStyle) {
  // The open cluster and the dark nebula are the dotted forms of a circle
  // and of the diffuse nebula's square.
  const std::pair<const char*, const char*> pairs[] = {
      {"OPEN_CLUS_SYM", "e0,0,32;"}, {"OPEN_CLUS_NEB_SYM", "e0,0,32;"}, {"DARK_NEB_SYM", "b32;"}};
  for (auto [key, solid] : pairs) {
    SCOPED_TRACE(key);
    RasterContext dotted(160, 160, WHITE), full(160, 160, WHITE);
    draw_at_middle(full, solid);
    draw_at_middle(dotted, get_symbol_text(key));
    save_picture(dotted, std::string("symbol_") + key);
    EXPECT_EQ(dev_.line_style, 0);
    const PixelSet dots = marked(dotted, WHITE), line = marked(full, WHITE);
    EXPECT_GT(dots.size(), line.size() / 10);
    EXPECT_LT(dots.size(), line.size());
    EXPECT_EQ(dotted.get_pixel(80, 80), WHITE);
    // Every dot lies on or near the solid outline (the dotted circle joins
    // points of its own).
    for (auto [x, y] : dots) EXPECT_TRUE(near_mark(full, x, y, 2)) << x << "," << y;
  }
}

TEST_F(SymbolTest, SymbolsThatAreDrawnDirectlyHaveNoBuiltInText) {
  for (const char* key : {"PLANET_NEB_SYM", "GALAXY_SYM", "GALAXY_CLUS_SYM", "NOT_A_SYMBOL"})
    EXPECT_EQ(get_symbol_text(key), nullptr) << key;
  EXPECT_STREQ(get_symbol_text("OPEN_CLUS_NEB_SYM"), "s2;e0,0,32;");
}

// ---------------------------------------------------------------- symbol settings

TEST_F(SymbolTest, ASettingReplacesTheBuiltInPickMark) {
  write_data("text/zorva.dat", "PICK_SYMBOL=b10;\r\nGALAXY_SYM=e0,0,20;\r\nXHAIR_SYMBOL=\r\n");
  EXPECT_STREQ(get_symbol_text("PICK_SYMBOL"), "b10;");
  EXPECT_STREQ(get_symbol_text("GALAXY_SYM"), "e0,0,20;");
  EXPECT_STREQ(get_symbol_text("XHAIR_SYMBOL"), CROSS_MARK_SYMBOL);  // an empty value keeps the built-in

  RasterContext dc(160, 160, WHITE);
  attach(&dc);
  chart_->element_colours[16] = 3;
  chart_->found.found_x = 40;
  chart_->found.found_y = 160 - 50;  // counted from the bottom
  draw_cursor_symbol(chart_.get(), -1, -2);
  save_picture(dc, "symbol_setting_PICK_SYMBOL");
  // A square of side 20 around (40, 50), drawn in XOR over white.
  const Colour xored = WHITE ^ TEST_PALETTE[3];
  for (auto [x, y] : {std::pair{30, 40}, {50, 40}, {50, 60}, {30, 60}, {40, 40}, {30, 50}})
    EXPECT_EQ(dc.get_pixel(x, y), xored);
  EXPECT_EQ(dc.get_pixel(40, 50), WHITE);
  EXPECT_EQ(dev_.xor_mode, 0);
  // The second call erases it.
  draw_cursor_symbol(chart_.get(), -1, -2);
  EXPECT_TRUE(marked(dc, WHITE).empty());
}

TEST_F(SymbolTest, TheCrossHairStandsAtTheCentreOrAtTheGivenPoint) {
  RasterContext dc(160, 160, WHITE);
  attach(&dc);
  chart_->element_colours[16] = 5;
  draw_cursor_symbol(chart_.get(), -1, -1);
  EXPECT_EQ(dc.get_pixel(100, 80), WHITE ^ TEST_PALETTE[5]);
  EXPECT_EQ(dc.get_pixel(80, 80), WHITE);
  draw_cursor_symbol(chart_.get(), -1, -1);
  draw_cursor_symbol(chart_.get(), 30, 120);
  EXPECT_EQ(dc.get_pixel(50, 120), WHITE ^ TEST_PALETTE[5]);
  EXPECT_EQ(dc.get_pixel(30, 100), WHITE ^ TEST_PALETTE[5]);
  // In colour mode bit 0 the XOR colour is palette 0.
  draw_cursor_symbol(chart_.get(), 30, 120);
  dev_.colour_mode = 1;
  draw_cursor_symbol(chart_.get(), -1, -1);
  EXPECT_EQ(dc.get_pixel(100, 80), WHITE ^ TEST_PALETTE[0]);
}

// The shipped chart has a line width of 0 and a black cursor colour: the
// marks still reach 32 pixels from their point (their units are pixels),
// and black, which XOR leaves as it is, gives way to the foreground colour.
TEST_F(SymbolTest, TheMarksShowAtTheirSizeWithoutALineWidthAndInBlack) {
  use_projection(1.0, 0.3, 2000.0);
  chart_->line_width_unit = 0;
  DISPLAY_PALETTE[9] = 0x000000;
  chart_->element_colours[16] = 9;
  dev_.foreground_index = 15;
  RasterContext dc(160, 160, BLACK);
  attach(&dc);
  draw_cursor_symbol(chart_.get(), -1, -1);
  for (auto [x, y] : {std::pair{80 + 9, 80}, {80 + 31, 80}, {80 - 31, 80}, {80, 80 + 31}, {80, 80 - 20}})
    EXPECT_EQ(dc.get_pixel(x, y), TEST_PALETTE[15]) << x << "," << y;
  EXPECT_EQ(dc.get_pixel(80 + 4, 80), BLACK) << "the gap round the point";
  EXPECT_EQ(dc.get_pixel(80 + 40, 80), BLACK);
  draw_cursor_symbol(chart_.get(), -1, -1);
  EXPECT_TRUE(marked(dc, BLACK).empty());
}

TEST_F(SymbolTest, ThePickMarkOfAnObjectOffTheChartIsDrawnThereAndErasedAgain) {
  RasterContext dc(160, 160, WHITE);
  attach(&dc);
  chart_->element_colours[16] = 3;
  chart_->found.found_x = 170;  // just beyond the right edge: the left arm shows
  chart_->found.found_y = 80;
  draw_cursor_symbol(chart_.get(), -1, -2);
  EXPECT_NE(dc.get_pixel(150, 80), WHITE);
  draw_cursor_symbol(chart_.get(), -1, -2);
  EXPECT_TRUE(marked(dc, WHITE).empty());
}

TEST_F(SymbolTest, PrintingDrawsTheMarkWithoutXor) {
  RecordingContext rec;
  attach(&rec);
  dev_.output_kind = 1;
  chart_->element_colours[16] = 3;
  draw_cursor_symbol(chart_.get(), -1, -1);
  EXPECT_EQ(rec.count("raster_op"), 0);
  EXPECT_EQ(rec.count("line_to"), 4);
}

// ---------------------------------------------------------------- the interpreter

struct TextCase {
  const char* text;
  int line_width_unit;
  std::vector<std::pair<int, int>> on;
  std::vector<std::pair<int, int>> off;
  int marked_count;  // -1: not checked
};

TEST_F(SymbolTest, CommandsFieldsAndSkipping) {
  const TextCase cases[] = {
      {"", 64, {}, {}, 0},
      // The blank stands in command position: the line is skipped.
      {"m8,0; l32,0", 64, {}, {}, 0},
      // A filled square from (+5, +5) to (-5, -5) units, right and bottom left out.
      {"B5;", 64, {{75, 75}, {84, 84}, {75, 84}}, {{85, 80}, {80, 85}, {74, 80}}, 100},
      {"B-5,-4,5,4;", 64, {{75, 76}, {84, 83}}, {{80, 84}, {80, 75}}, 80},
      {"b32;", 64, {{48, 48}, {112, 112}}, {{80, 80}}, 256},
      // A trailing command without ';' is executed.
      {"m0,0;l10,0", 64, {{80, 80}, {89, 80}}, {{90, 80}}, 10},
      // A letter that is no command is skipped up to its ';'.
      {"m-10,0;l10,0;x9,9;m0,-10;l0,10", 64, {{70, 80}, {80, 70}, {80, 89}}, {{90, 80}, {80, 90}}, 39},
      {"9m0,0;", 64, {}, {}, 0},
      // At S = 1 (line-width unit 2) offsets below 32 units are zero.
      {"m0,0;l31,0;l32,0", 2, {{80, 80}}, {{81, 80}}, 1},
      {"E0,0,10;", 64, {{89, 80}, {80, 71}}, {{90, 80}}, -1},
      {"E20,-20,0;", 64, {{100, 60}}, {}, 1},
      // A count above the points present draws the points there are.
      {"f60;0,0;10,0;10,10;", 64, {{88, 82}, {85, 81}}, {{82, 88}, {91, 85}}, -1},
      {"f0;0,0;10,0;10,10;", 64, {}, {}, 0},
      // A point field that cannot be read ends the polygon.
      {"f4;0,0;20,0;20,20;x;", 64, {{95, 85}}, {{85, 95}}, -1},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    chart_->line_width_unit = c.line_width_unit;
    RasterContext dc(160, 160, WHITE);
    draw_at_middle(dc, c.text);
    for (auto [x, y] : c.on) EXPECT_NE(dc.get_pixel(x, y), WHITE) << x << "," << y;
    for (auto [x, y] : c.off) EXPECT_EQ(dc.get_pixel(x, y), WHITE) << x << "," << y;
    if (c.marked_count >= 0) {
      EXPECT_EQ(int(marked(dc, WHITE).size()), c.marked_count);
    }
  }
}

TEST_F(SymbolTest, ThePolygonStoreHoldsFiftyPoints) {
  // 60 point fields: the first 50 make the polygon, the rest are skipped
  // as fields that are no command.
  std::string text = "f60";
  for (int i = 0; i < 60; ++i) text += ";" + std::to_string(i % 2 ? 20 : -20) + "," + std::to_string(i);
  RecordingContext rec;
  attach(&rec);
  draw_symbol(chart_.get(), text.c_str(), 80, 80, 0.0, 0.0);
  EXPECT_EQ(rec.count("polygon 50 "), 1);
  EXPECT_EQ(rec.count("move_to"), 0);
}

TEST_F(SymbolTest, ColourIsLeftAndLineStyleRestored) {
  RasterContext dc(160, 160, WHITE);
  attach(&dc);
  dev_.line_style = 1;
  draw_symbol(chart_.get(), "", 80, 80, 0.0, 0.0);
  EXPECT_EQ(dev_.line_style, 1);
  draw_symbol(chart_.get(), "s0;c5;m0,0;l10,0;", 80, 80, 0.0, 0.0);
  EXPECT_EQ(dev_.line_style, 1);
  EXPECT_EQ(dev_.colour_index, 5);
  // Drawn solid while s0 held.
  for (int x = 80; x < 90; ++x) EXPECT_EQ(dc.get_pixel(x, 80), TEST_PALETTE[5]) << x;
}

TEST_F(SymbolTest, TheSymbolScalesWithTheChartAndTheDevice) {
  // S = |scale| x size = 16 pixels: 32 units are 16 pixels.
  chart_->projection.scale = -1000.0;
  chart_->line_width_unit = 0;
  RasterContext dc(160, 160, WHITE);
  attach(&dc);
  set_colour(&dev_, 3);
  draw_symbol(chart_.get(), "E0,0,32;", 80, 80, 0.016, 0.0);
  EXPECT_NE(dc.get_pixel(95, 80), WHITE);
  EXPECT_EQ(dc.get_pixel(96, 80), WHITE);
  EXPECT_NE(dc.get_pixel(80, 64), WHITE);
  EXPECT_EQ(dc.get_pixel(80, 63), WHITE);

  // On PostScript S is at least a third of the cell height (48 / 3 = 16).
  PsCapture ps;
  dev_.ps_file = ps.file();
  dev_.cell_height = 48;
  chart_->line_width_unit = 0;
  draw_symbol(chart_.get(), "m0,0;l32,-64", 80, 70, 0.0, 0.0);
  EXPECT_EQ(ps.text(), "80 90 moveto\n96 122 lineto\n");
  dev_.ps_file = nullptr;
}

TEST_F(SymbolTest, SkyBoxesSpanTheirSizesInRaAndDec) {
  // Near the centre of a stereographic chart at dec 0 an angle of t
  // radians spans about t x scale pixels.
  use_projection(1.0, 0.0, 2000.0);
  struct Case {
    const char* text;
    double half_x, half_y;  // expected half sizes, pixels
  } cases[] = {
      {"R0,0,0;", 20.0, 10.0},     // 2 x size by 2 x size2
      {"r0,0,0;", 10.0, 5.0},      // size by size2
      {"R0,1,0.5;", 34.9, 17.45},  // degrees given: half sizes 1 and 0.5 degree
      {"r45,1,0.5", 17.45, 8.73},  // full sizes; the angle is not used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingContext rec;
    attach(&rec);
    draw_symbol(chart_.get(), c.text, 80, 80, 0.01, 0.005);
    const auto points = path_points(rec);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0], points[4]);
    EXPECT_EQ(rec.calls()[0].rfind("move_to", 0), 0u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(std::abs(points[size_t(i)].first - 80), c.half_x, 1.0) << i;
      EXPECT_NEAR(std::abs(points[size_t(i)].second - 80), c.half_y, 1.0) << i;
    }
    // The four corners are four different points.
    EXPECT_EQ(PixelSet(points.begin(), points.end()).size(), 4u);
  }
}

TEST_F(SymbolTest, OffsetPointsMatchAnIndependentSphericalOffset) {
  // astropy 5.2.1 SkyCoord.directional_offset_by(pa, dist), radians.
  struct Case {
    double ra, dec, dist, pa, ra1, dec1;
  } cases[] = {
      {1.0, 0.5, 0.1, 0.3, 1.035638973380, 0.595266469548},
      {4.0, -1.2, 0.05, 2.5, 4.091892251613, -1.238768398668},
      {0.2, 0.0, 0.3, -1.0, 6.228538626447, 0.160356607459},
      {0.5, 1.5, 0.02, 1.25, 0.786445592390, 1.503576007657},  // near the poles
      {2.0, -1.5, 0.03, 4.0, 1.582295419001, -1.514807715309},
  };
  for (const Case& c : cases) {
    double out[2];
    const double centre[2] = {c.ra, c.dec};
    sky_offset_point(out, centre, c.dist, c.pa);
    EXPECT_NEAR(std::remainder(out[0] - c.ra1, angles::TWO_PI), 0.0, 1e-9);
    EXPECT_NEAR(out[1], c.dec1, 1e-9);
  }
}

}  // namespace
