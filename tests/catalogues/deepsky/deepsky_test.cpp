// The variable-star and deep-sky layer, the deep-sky symbols, the NGC 2000
// layer and the nebula outlines, on data written by datagen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogues/deepsky/ngc2000_nebula_layers.h"
#include "catalogues/deepsky/variable_deepsky_layer.h"
#include "catalogues/sky/region_loaders.h"
#include "datagen/deepsky_writer.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/drawing/device.h"
#include "engine/drawing/palette.h"
#include "engine/files/settings.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "tests/catalogues/gsc_fixture.h"

namespace {

// Multiplying by this turns degrees into radians; the positions and offsets below are written in
// degrees and scaled with it.
constexpr double kDeg = angles::RADIANS_PER_DEGREE;
// The field's centre: true RA 84 degrees, Dec -5 degrees.
constexpr double kRa = 84.0 * kDeg, kDec = -5.0 * kDeg;
// Orion's constellation number.
const uint8_t kOrion = uint8_t(std::strstr(CONSTELLATION_ABBREVS, "Ori") - CONSTELLATION_ABBREVS) / 3 + 1;

// Fixture with a 400 by 300 chart centred on kRa, kDec at 3000 pixels per radian, so half a degree
// is about 26 pixels. The chart works in reversed right ascension, while the helpers and datagen
// records take the true one. Tests lend the chart a raster context of their own through device->dc
// and must take it back, because that context is a local variable.
class DeepSkyTest : public gsc_testing::GscChartTest {
 protected:
  // The base SetUp runs first because the lines after it work on its chart. data_edition is a
  // global that the tests overwrite, so its value is kept before any test body runs.
  void SetUp() override {
    GscChartTest::SetUp();
    saved_edition_ = data_edition;
    // Grey ramp: entry 0 is black and entry 15 is 240 times 0x010101, that is 0xF0F0F0. Pixels
    // drawn in colour 15 therefore differ from the black ground, which is all that lit() looks at.
    for (int i = 0; i < PALETTE_SIZE; ++i) DISPLAY_PALETTE[i] = 0x010101u * uint32_t(i * 16 % 256);
    // The field takes the reversed right ascension: 360 - 84 = 276 degrees.
    set_up_field(angles::TWO_PI - kRa, kDec, 400, 300);
    chart_->projection.scale = 3000.0;
    chart_->zoom_step = 10;
    chart_->line_width_unit = 1;
    chart_->galaxy_size_values_2 = {2, 1};
    // Every class is switched on, so a test that wants one hidden has to say so. Limits are in
    // tenths of a magnitude: 150 is 15.0.
    for (int c = 0; c < CLASS_COUNT; ++c) {
      chart_->class_display.mode_words[c] = 1;
      chart_->class_display.mag_limits[c] = 150;
      chart_->class_display.first_colours[c] = 15;
    }
    // Called after the scale has been replaced, so that the projection is set up for 3000 and not
    // for the value set_up_field left.
    init_projection(&chart_->projection);
    set_view_vectors(chart_);
  }
  // Undoes what outlives a test: the pointer to a raster context that may already be gone, and the
  // global edition, settings and texts. The base TearDown comes last because the lines before it
  // still use chart_.
  void TearDown() override {
    chart_->device->dc = nullptr;
    load_var_type_table(1);
    data_edition = saved_edition_;
    get_setting(nullptr);
    get_text_ptr(-1);
    GscChartTest::TearDown();
  }

  // The pixel (rows from the top) of a true RA and Dec.
  bool pixel(double ra, double dec, int* x, int* y) const {
    // The true right ascension is reversed here, so callers pass kRa plus an offset. A result of 0
    // from project_to_pixel means that x and y are set.
    const double radec[2] = {angles::TWO_PI - ra, dec};
    return project_to_pixel(chart_, radec, x, y) == 0;
  }
  void box(PackedRaDec* lo, PackedRaDec* hi) const {
    const ProjectionInfo& p = chart_->projection;
    const double low[2] = {p.ra_max, p.dec_min}, high[2] = {p.ra_min, p.dec_max};
    // The low corner pairs the largest RA with the smallest Dec and the high corner the reverse;
    // lmp_layer has to build its box in the same way for drawing and picking to cover the same
    // field.
    pack_ra_dec(lo, low);
    pack_ra_dec(hi, high);
  }
  int draw_objects(platform::RasterContext* dc) {
    chart_->device->dc = dc;
    // Follows each change of the device's context, so that no pen state remembered from the
    // previous context is relied on.
    reset_pen_state();
    PackedRaDec lo, hi;
    box(&lo, &hi);
    const int result = draw_lmp_objects(chart_, &lo, &hi, 1);
    // The context belongs to the caller and may go out of scope before the chart is used again, as
    // in the identify calls that follow a drawing.
    chart_->device->dc = nullptr;
    return result;
  }
  // The found object of a click at pixel (x, y) (rows from the top), or
  // type 0.
  FoundObject identify(int x, int y, int (*layer)(ChartInfo*)) {
    // While this is 1 the layer looks for the object at the click and fills chart_->found. It is
    // set back to 0 below, so that a later draw_objects draws.
    chart_->identify_pass = 1;
    chart_->found = FoundObject{};
    chart_->found.click_x = int16_t(x);
    // Clicks count rows from the bottom: row 100 from the top of the 300-row chart becomes 200.
    chart_->found.click_y = int16_t(chart_->height - y);
    // A start value far larger than the chart's size in pixels, set anew for each call so that an
    // earlier pick cannot outdo this one.
    chart_->best_distance = 10000.0;
    chart_->lower_bound = -1.0;
    layer(chart_);
    chart_->identify_pass = 0;
    return chart_->found;
  }
  // Static, so that it converts to the plain function pointer identify() takes; it gives the
  // box-taking draw_lmp_objects the same signature as draw_rngc_objects.
  static int lmp_layer(ChartInfo* chart) {
    const ProjectionInfo& p = chart->projection;
    const double low[2] = {p.ra_max, p.dec_min}, high[2] = {p.ra_min, p.dec_max};
    PackedRaDec lo, hi;
    pack_ra_dec(&lo, low);
    pack_ra_dec(&hi, high);
    return draw_lmp_objects(chart, &lo, &hi, 1);
  }
  // Binary mode keeps the \r\n line ends and raw record bytes as given. The stream is a temporary,
  // closed at the end of its statement, so the file is complete on return.
  void write_file(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(work_.path()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Drops the working-folder copies of files written anew.
  void forget_copies() {
    // The files are closed before their copies are removed, so that the next layer call opens the
    // new data. Removing a copy that does not exist is no error, which lets a test call this
    // before anything was drawn.
    close_region_files();
    for (const char* name : {"gscdata2.idx", "sm_var.lmp", "rngc.gaz", "nebulae.dat"})
      std::filesystem::remove(std::filesystem::path(work_.path()) / name);
  }

  int saved_edition_ = 6;
};

// Relies on the contexts being created with a black ground: any other colour counts as drawn.
bool lit(const platform::RasterContext& dc, int x, int y) { return dc.get_pixel(x, y) != 0; }
// Looks at the 3 by 3 block round the pixel, which allows for rounding by one pixel. Under
// EXPECT_FALSE it is the stricter test, since all nine pixels must be dark.
bool lit_near(const platform::RasterContext& dc, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (lit(dc, x + dx, y + dy)) return true;
  return false;
}
// Counts lit pixels whose distance from the centre is within 1.5 of r, for r = 10 from 8.5 to
// 11.5. The scanned box reaches r + 2, so the whole band lies inside it. Comparing the count with
// that of a solid circle tells a dotted ring from a full one.
int ring_count(const platform::RasterContext& dc, int x, int y, double r) {
  int n = 0;
  for (int dy = -int(r) - 2; dy <= int(r) + 2; ++dy)
    for (int dx = -int(r) - 2; dx <= int(r) + 2; ++dx) {
      const double d = std::hypot(dx, dy);
      if (d >= r - 1.5 && d <= r + 1.5) n += lit(dc, x + dx, y + dy);
    }
  return n;
}
// The loop bounds are the chart's size, so the context passed in has to be 400 by 300.
int lit_count(const platform::RasterContext& dc) {
  int n = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) n += lit(dc, x, y);
  return n;
}

// ------------------------------------------------------------ symbols

struct SymbolCase {
  int type;
  // The value draw_deepsky_symbol must return for the type; 0 for the plain circle -62.
  int legend_bit;
  // Offsets are in screen pixels from the centre, with y growing downwards: {0, -10} lies above
  // it.
  std::vector<std::pair<int, int>> lit;   // offsets that show the symbol (within a pixel)
  std::vector<std::pair<int, int>> dark;  // offsets left alone
  bool dotted_ring;                       // a dotted circle of radius r
};

TEST_F(DeepSkyTest, EachSymbolIsDrawnAtItsSize) {
  const int r = 10;
  const SymbolCase cases[] = {
      {DEEPSKY_OPEN_CLUSTER, 1, {}, {{0, 0}, {0, 14}, {14, 0}}, true},
      {DEEPSKY_CLUSTER_WITH_NEBULA, 32, {{0, 0}, {5, 0}, {0, -5}}, {{5, 5}, {14, 0}}, true},
      {DEEPSKY_GLOBULAR_CLUSTER, 2, {{0, 0}, {-9, 0}, {0, -9}, {7, 7}}, {{4, 4}, {13, 0}}, false},
      {DEEPSKY_DIFFUSE_NEBULA, 4, {{-10, 0}, {0, -10}, {10, 3}, {-4, 10}}, {{0, 0}, {5, 5}, {13, 0}}, false},
      {DEEPSKY_PLANETARY_NEBULA, 8, {{0, 10}, {15, 0}, {-15, 0}, {0, 15}, {0, -15}}, {{0, 0}, {4, 4}, {21, 0}}, false},
      // Axis ratio 1/2 of the galaxy size values: 10 across, 5 up.
      {DEEPSKY_GALAXY, 16, {{10, 0}, {-10, 0}, {0, 5}, {0, -5}}, {{0, 0}, {0, 8}, {0, -8}}, false},
      {DEEPSKY_GALAXY_CLUSTER, 64, {{0, -10}, {9, -3}, {-9, -3}, {6, 8}}, {{0, 0}, {0, 10}, {0, -13}}, false},
      {DEEPSKY_DARK_NEBULA, 128, {}, {{0, 0}, {5, 5}, {14, 0}}, false},
      {-62, 0, {{10, 0}, {0, 10}, {-7, -7}}, {{0, 0}, {13, 0}}, false},
  };
  // Type -62 draws a full circle, and its pixel count is the yardstick for the dotted rings. The
  // assertion on it stops the test if nothing was drawn, as the later upper bound would then mean
  // nothing.
  platform::RasterContext reference(400, 300, 0x000000);
  chart_->device->dc = &reference;
  reset_pen_state();
  draw_deepsky_symbol(chart_, -62, 200, 150, r);
  const int solid = ring_count(reference, 200, 150, r);
  ASSERT_GT(solid, 40);
  for (const SymbolCase& c : cases) {
    SCOPED_TRACE(c.type);
    platform::RasterContext dc(400, 300, 0x000000);
    chart_->device->dc = &dc;
    reset_pen_state();
    EXPECT_EQ(draw_deepsky_symbol(chart_, c.type, 200, 150, r), c.legend_bit);
    for (auto [dx, dy] : c.lit) EXPECT_TRUE(lit_near(dc, 200 + dx, 150 + dy)) << dx << "," << dy;
    for (auto [dx, dy] : c.dark) EXPECT_FALSE(lit(dc, 200 + dx, 150 + dy)) << dx << "," << dy;
    if (c.dotted_ring) {
      const int ring = ring_count(dc, 200, 150, r);
      EXPECT_GT(ring, 8);
      // Dotted means at most about four fifths of the full circle: with 60 solid pixels the ring
      // must stay under 48. The lower bound of 8 above rules out an empty ring.
      EXPECT_LT(ring, solid * 4 / 5) << "dotted";
    }
    if (c.type == DEEPSKY_DARK_NEBULA) {
      int edge = 0;
      // Row 140 is the top edge of a square of half-side 10 round row 150, 21 pixels long. Between
      // 4 and 17 of them lit means an edge that is there but has gaps.
      for (int d = -10; d <= 10; ++d) edge += lit(dc, 200 + d, 140);
      EXPECT_GT(edge, 3);
      EXPECT_LT(edge, 18) << "a dotted square";
    }
  }
}

TEST_F(DeepSkyTest, SymbolSettingReplacesTheBuiltInSymbol) {
  write_file("zorva.dat", "DIFF_NEB_SYM=e0,0,32;\r\n");
  // Comes after the file is written, so that the next lookup reads the new setting.
  get_setting(nullptr);
  platform::RasterContext dc(400, 300, 0x000000);
  chart_->device->dc = &dc;
  reset_pen_state();
  draw_deepsky_symbol(chart_, DEEPSKY_DIFFUSE_NEBULA, 200, 150, 10);
  EXPECT_TRUE(lit_near(dc, 210, 150));
  // The right-hand pixel checked above lies on the built-in square as well, so only this corner,
  // at offset (-10, -10), tells the two symbols apart.
  EXPECT_FALSE(lit(dc, 190, 140)) << "no square corner";
}

// M31: 177.8' by 69.7' at position angle 35 degrees, 80 pixels long.
TEST_F(DeepSkyTest, GalaxyEllipseLiesAtItsPositionAngle) {
  const int a = 17780, b = 6970, pa = 25;  // 25/256 of a turn = 35.2 degrees
  // The axes are in hundredths of an arcminute and the long factor is that unit in radians. 17780
  // units are 0.0517 radians, so a scale of about 1547 makes the major axis 80 pixels long.
  chart_->projection.scale = 80.0 / (2.9088820866572157e-06 * a);
  platform::RasterContext dc(400, 300, 0x000000);
  chart_->device->dc = &dc;
  reset_pen_state();
  draw_galaxy_ellipse(chart_, 200, 150, a, b, pa);
  // Position angles count 256 to a turn, so one unit is pi / 128: 25 gives 0.614 radians.
  const double t = pa * angles::PI / 128.0;
  // Half axes in pixels: 40 and 40 * 6970 / 17780 = 15.7. The ends checked below are then near
  // (223, 183) and (177, 117) for the major axis and (213, 141) for the minor one.
  const double major = 40.0, minor = 40.0 * b / a;
  // North up and east to the left: the major axis runs up-left to down-right.
  EXPECT_TRUE(lit_near(dc, 200 + int(std::lround(std::sin(t) * major)), 150 + int(std::lround(std::cos(t) * major))));
  EXPECT_TRUE(lit_near(dc, 200 - int(std::lround(std::sin(t) * major)), 150 - int(std::lround(std::cos(t) * major))));
  EXPECT_TRUE(lit_near(dc, 200 + int(std::lround(std::cos(t) * minor)), 150 - int(std::lround(std::sin(t) * minor))));
  // The mirror image of the axis and the minor axis beyond its end stay dark.
  EXPECT_FALSE(lit_near(dc, 200 - int(std::lround(std::sin(t) * major)), 150 + int(std::lround(std::cos(t) * major))));
  // 30 pixels out along the minor axis is nearly twice its half length of 15.7, so a circle of the
  // major axis's size would come closer to failing here than the ellipse does.
  EXPECT_FALSE(lit_near(dc, 200 + int(std::lround(std::cos(t) * 30)), 150 - int(std::lround(std::sin(t) * 30))));
  // The ellipse is an outline: its centre stays dark.
  EXPECT_FALSE(lit(dc, 200, 150));

  // Too small for an ellipse: the galaxy symbol of half a line unit.
  platform::RasterContext small(400, 300, 0x000000);
  chart_->device->dc = &small;
  reset_pen_state();
  // Now the major axis is 3 pixels long. The limit of 12 lit pixels leaves room for a tiny symbol
  // but not for the earlier ellipse.
  chart_->projection.scale = 3.0 / (2.9088820866572157e-06 * a);
  draw_galaxy_ellipse(chart_, 200, 150, a, b, pa);
  EXPECT_LT(lit_count(small), 12);
}

// ------------------------------------------------------------ names and codes

TEST(DeepSkyNames, ObjectCodesName) {
  // a, b and flags are the raw fields of an entry; how they are read depends on the code, so the
  // same number can name different objects.
  struct Case {
    int code;
    unsigned a, b;
    int flags;
    const char* name;
    int type, ngc, ic;
    char suffix;
  };
  // The offset in b depends on the code: 8274 under code 33 is 7840 + 434, hence IC 434, and 11257
  // under code 30 is IC 1257, but 12264 under code 3 is NGC 2264. For code 245 the upper four bits
  // of flags select the catalogue and the lower four can supply a decimal, as the 3 in PK100+0.3.
  const Case cases[] = {
      {4, 4000, 1234, 0, "PK 012+34.2", DEEPSKY_PLANETARY_NEBULA, 0, 0, 0},
      {2, 1622, 7, 0, "LDN 1622 (7)", DEEPSKY_DARK_NEBULA, 0, 0, 0},
      {3, 954, 10000 + 2264, 0, "LBN 954", DEEPSKY_DIFFUSE_NEBULA, 2264, 0, 0},
      {30, 0, 20005, 0, "Palomar 5", DEEPSKY_GLOBULAR_CLUSTER, 0, 0, 0},
      {30, 0, 30002, 0, "Terzan 2", DEEPSKY_GLOBULAR_CLUSTER, 0, 0, 0},
      {30, 0, 10000 + 1257, 0, "", DEEPSKY_GLOBULAR_CLUSTER, 0, 1257, 0},
      {33, 0, 1976, 0, "", DEEPSKY_DIFFUSE_NEBULA, 1976, 0, 0},
      {33, 0, 7840 + 434, 0, "", DEEPSKY_DIFFUSE_NEBULA, 0, 434, 0},
      {43, 0, 5194, 0, "", DEEPSKY_GALAXY, 0, 0, 0},  // t 1 with the suffix of row 1
      {33 + 11, 0, 3, 0, "", DEEPSKY_DIFFUSE_NEBULA, 3, 0, 'A'},
      {31, 0, 100, 0, "", 0, 0, 0, 0},  // a non-existent object
      {245, 2123, 0, 7 << 4, "Ced 123b", DEEPSKY_DIFFUSE_NEBULA, 0, 0, 0},
      {245, 100, 0, 14 << 4 | 3, "PK100+0.3", DEEPSKY_DIFFUSE_NEBULA, 0, 0, 0},
      {245, 42, 0, 15 << 4, "Neb 42", DEEPSKY_DIFFUSE_NEBULA, 0, 0, 0},  // catalogue past the table
      {244, 12345, 0, 0, "", DEEPSKY_PLANETARY_NEBULA, 0, 2345, 0},
      {8, 77, 0, 0, "Zw 77", DEEPSKY_GALAXY_CLUSTER, 0, 0, 0},
      {250, 1, 1, 0, "", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    LmpObjectName n;
    lmp_object_name(&n, c.code, c.a, c.b, c.flags);
    // This row is checked against the values written here, NGC 5194 with suffix A; the ngc and
    // suffix columns of its table row are not compared.
    if (c.code == 43) {
      EXPECT_EQ(n.type, DEEPSKY_GALAXY);
      EXPECT_EQ(n.ngc, 5194);
      EXPECT_EQ(n.suffix, 'A');
      continue;
    }
    EXPECT_STREQ(n.name, c.name);
    EXPECT_EQ(n.type, c.type);
    EXPECT_EQ(n.ngc, c.ngc);
    EXPECT_EQ(n.ic, c.ic);
    EXPECT_EQ(n.suffix, c.suffix);
  }
}

TEST(DeepSkyNames, GalaxyDesignationsAndMessierNumbers) {
  char out[32];
  const struct {
    // The sign and size of n pick the catalogue: -342 is IC 342, 12885 is UGC 2885, and other
    // numbers are NGC. A Messier name also needs the matching PGC number: 4486 is M87 with 41361
    // but stays 4486 with 41362.
    int n;
    long pgc;
    const char* name;
  } cases[] = {{-342, 13826, "IC 342"}, {4486, 41361, "M87"},  {4486, 41362, "4486"}, {10000 + 2885, 0, "UGC 2885"},
               {224, 2557, "M31"},      {5866, 53933, "M102"}, {5866, 1, "5866"}};
  for (const auto& c : cases) {
    galaxy_designation(out, sizeof out, c.n, c.pgc);
    EXPECT_STREQ(out, c.name) << c.n;
  }
  EXPECT_EQ(messier_number(1976), 42);
  EXPECT_EQ(messier_number(0), 0) << "the objects without an NGC number are not found by 0";
  EXPECT_EQ(messier_number(-5), 0);
  EXPECT_EQ(ic_messier_number(4725), 25);
}

TEST(DeepSkyNames, SizeCodesAndVariableLetters) {
  EXPECT_EQ(expand_size_code(0x23), 12);
  // Codes up to 175 are worth ten each. The 80 codes above that have to reach 40000 from 1750, so
  // they must rise in far larger steps.
  EXPECT_EQ(expand_galaxy_axis(174), 1740);
  EXPECT_EQ(expand_galaxy_axis(175), 1750);
  EXPECT_EQ(expand_galaxy_axis(255), 40000);
  // The cases sit on the joints of the naming sequence: R to Z are 1 to 9, RR to ZZ are 45 pairs
  // ending at 54, and AA starts at 55. The letter J is left out, so AI (63) is followed by AK
  // (64). After QZ, 334, names are V and the number; 0 gives an empty name.
  const struct {
    int n;
    const char* letters;
  } cases[] = {{1, "R"},   {9, "Z"},   {10, "RR"}, {18, "RZ"},  {19, "SS"},    {54, "ZZ"},
               {55, "AA"}, {63, "AI"}, {64, "AK"}, {334, "QZ"}, {335, "V335"}, {0, ""}};
  char out[16];
  for (const auto& c : cases) {
    variable_star_letters(out, sizeof out, c.n);
    EXPECT_STREQ(out, c.letters) << c.n;
  }
}

// ------------------------------------------------------------ the layer

class DeepSkyLayerTest : public DeepSkyTest {
 protected:
  // The table is written before any tile is drawn. The types of the fixture's stars follow its
  // line order: EA is 1 and X is 2.
  void SetUp() override {
    DeepSkyTest::SetUp();
    // Type 1 draws at 3/9 of the way to the minimum, type 2 never.
    write_file("variable/var_type.dat", "EA      3  Algol\r\nX       x  never\r\n");
  }
  void write_tiles(const datagen::LmpTileSet& tiles) {
    // Copies go first, or the layer could go on reading the tiles of the previous edition in a
    // loop over editions.
    forget_copies();
    // An ASSERT returns from this helper only; the calling test goes on and records a further
    // failure when nothing can be drawn.
    ASSERT_TRUE(tiles.write(work_.path()));
  }
  // The list pass's file over the fixture.
  std::string list_text() {
    const std::string path = (std::filesystem::path(work_.path()) / "list.txt").string();
    chart_->list_file = std::fopen(path.c_str(), "wb");
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void; the check after it
    // does the leaving.
    EXPECT_NE(chart_->list_file, nullptr);
    if (!chart_->list_file) return "";
    // The list is written by an identify pass with list_file open; resetting both afterwards turns
    // the chart back to drawing and picking.
    chart_->identify_pass = 1;
    chart_->list_pass_count = 0;
    lmp_layer(chart_);
    chart_->identify_pass = 0;
    // Closing flushes the text, so it has to happen before the file is read back.
    std::fclose(chart_->list_file);
    chart_->list_file = nullptr;
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  datagen::LmpTileSet fixture(int edition) {
    // Six entries: two catalogued variables, an NSV star, a UGC galaxy, M 42 and a planetary
    // nebula. They stand at least half a degree apart, some 26 pixels, so that a click on one does
    // not land on its neighbour. One variable has the type that is not drawn, which leaves five
    // for the lists.
    datagen::LmpTileSet tiles(18, edition);
    tiles.add(datagen::LmpVariable{kRa + 0.5 * kDeg, kDec, 1, kOrion, 1, 60, 120});
    tiles.add(datagen::LmpVariable{kRa - 0.5 * kDeg, kDec, 2, kOrion, 2, 60, 120});
    tiles.add(datagen::LmpVariable{kRa, kDec + 0.6 * kDeg, 10361, 'Z', 0, 90, 100});
    tiles.add(datagen::LmpGalaxy{kRa, kDec - 0.6 * kDeg, 10000 + 3333, 12345, 120, 100, 50, 32, 0});
    tiles.add(datagen::LmpObject{kRa, kDec, 0, 1976, uint8_t(datagen::size_code_for(200)), 40, 33});
    tiles.add(datagen::LmpObject{kRa + 1.0 * kDeg, kDec + 0.5 * kDeg, 4000, 1234, 0x12, 120, 4});
    return tiles;
  }
};

TEST_F(DeepSkyLayerTest, DrawsAndIdentifiesEachKindOfEntry) {
  // Both editions must give the same picture and the same picks from the same entries, although
  // their tiles are written differently.
  for (int edition : {6, 8}) {
    SCOPED_TRACE(edition);
    data_edition = edition;
    write_tiles(fixture(edition));
    platform::RasterContext dc(400, 300, 0x000000);
    EXPECT_EQ(draw_objects(&dc), 0);

    int x = 0, y = 0;
    ASSERT_TRUE(pixel(kRa, kDec, &x, &y));
    // M 42's diffuse-nebula square: 20' across is 17 pixels at this scale.
    const int r = int(10.0 * expand_size_code(datagen::size_code_for(200)) * 3000.0 * 2.9088820866572157e-06 * 0.5);
    EXPECT_TRUE(lit_near(dc, x - r, y)) << r;
    // The symbol is an open square, so its left side is lit and its centre is not.
    EXPECT_FALSE(lit(dc, x, y));
    FoundObject f = identify(x, y, lmp_layer);
    EXPECT_EQ(f.type, FOUND_DEEPSKY_OBJECT);
    EXPECT_STREQ(f.text, "M 42");
    EXPECT_EQ(f.ids[1], 1976);
    EXPECT_EQ(f.aux[1], 33);
    // Found positions stay in reversed right ascension. The tolerance of 1e-4 radians is about 20
    // arcseconds, or 0.3 pixel here, room for the rounding of packed positions.
    EXPECT_NEAR(f.ra, angles::TWO_PI - kRa, 1e-4);
    EXPECT_NEAR(f.dec, kDec, 1e-4);

    // The GCVS star: maximum 6.0, minimum 12.0, type 3/9: drawn as 8.0.
    ASSERT_TRUE(pixel(kRa + 0.5 * kDeg, kDec, &x, &y));
    // The drawn magnitude is 6.0 + (12.0 - 6.0) * 3 / 9 = 8.0, within the class limit of 15.0.
    EXPECT_TRUE(lit_near(dc, x, y));
    f = identify(x, y, lmp_layer);
    EXPECT_EQ(f.type, FOUND_VARIABLE_STAR);
    EXPECT_EQ(f.number, 1);
    // The pick reports the star's maximum, 6.0, and its minimum in aux[0], not the 8.0 it was
    // drawn with.
    EXPECT_EQ(f.magnitude, 60);
    EXPECT_EQ(f.aux[0], 120);
    EXPECT_EQ(f.catalogue_code[0], kOrion);
    // The star of the never-drawn type is neither drawn nor picked.
    ASSERT_TRUE(pixel(kRa - 0.5 * kDeg, kDec, &x, &y));
    EXPECT_FALSE(lit_near(dc, x, y));
    f = identify(x, y, lmp_layer);
    // Excludes this one star instead of demanding an empty result, so another object picked near
    // the click would not fail the test.
    EXPECT_FALSE(f.type == FOUND_VARIABLE_STAR && f.number == 2);

    ASSERT_TRUE(pixel(kRa, kDec - 0.6 * kDeg, &x, &y));
    f = identify(x, y, lmp_layer);
    EXPECT_EQ(f.type, FOUND_GALAXY);
    // The entry holds 10000 + 3333, which the name gives as UGC 3333; ids[0] carries the PGC
    // number.
    EXPECT_STREQ(f.text, "UGC 3333");
    EXPECT_EQ(f.ids[0], 12345);

    ASSERT_TRUE(pixel(kRa + 1.0 * kDeg, kDec + 0.5 * kDeg, &x, &y));
    f = identify(x, y, lmp_layer);
    EXPECT_EQ(f.type, FOUND_DEEPSKY_OBJECT);
    EXPECT_STREQ(f.text, "PK 012+34.2");
  }
}

TEST_F(DeepSkyLayerTest, EditionSixPositionsLandWhereTheProjectionPutsThem) {
  data_edition = 6;
  write_tiles(fixture(6));
  int expected_x = 0, expected_y = 0;
  // An object well off the centre is used, because errors of scale or direction would not show at
  // the centre itself.
  ASSERT_TRUE(pixel(kRa + 1.0 * kDeg, kDec + 0.5 * kDeg, &expected_x, &expected_y));
  chart_->identify_pass = 1;
  const FoundObject f = identify(expected_x, expected_y, lmp_layer);
  EXPECT_EQ(f.type, FOUND_DEEPSKY_OBJECT);
  // Two pixels are about 2.3 arcminutes at this scale. found_y counts from the bottom like the
  // click, hence the subtraction from the height below.
  EXPECT_NEAR(f.found_x, expected_x, 2);
  EXPECT_NEAR(chart_->height - f.found_y, expected_y, 2);
}

TEST_F(DeepSkyLayerTest, ClassesSwitchObjectsOnAndOff) {
  data_edition = 8;
  write_tiles(fixture(8));
  // Mode 0 switches a class off; with all of them off the layer still returns 0, having drawn
  // nothing.
  for (int c = 0; c < CLASS_COUNT; ++c) chart_->class_display.mode_words[c] = 0;
  platform::RasterContext none(400, 300, 0x000000);
  EXPECT_EQ(draw_objects(&none), 0);
  EXPECT_EQ(lit_count(none), 0);
  // The Messier class alone shows M 42 (by its NGC number) and nothing else.
  chart_->class_display.mode_words[CLASS_MESSIER] = 1;
  platform::RasterContext messier(400, 300, 0x000000);
  EXPECT_EQ(draw_objects(&messier), 0);
  int x = 0, y = 0;
  ASSERT_TRUE(pixel(kRa, kDec, &x, &y));
  EXPECT_GT(lit_count(messier), 20);
  ASSERT_TRUE(pixel(kRa + 1.0 * kDeg, kDec + 0.5 * kDeg, &x, &y));
  EXPECT_FALSE(lit_near(messier, x, y));
  // A magnitude limit brighter than 4.0 with mode 2 hides it.
  chart_->class_display.mode_words[CLASS_MESSIER] = 2;
  // The fixture gives M 42 the magnitude 40, so this also settles the boundary case: an object
  // exactly at the limit is hidden.
  chart_->class_display.mag_limits[CLASS_MESSIER] = 40;
  platform::RasterContext faint(400, 300, 0x000000);
  EXPECT_EQ(draw_objects(&faint), 0);
  EXPECT_EQ(lit_count(faint), 0);
}

TEST_F(DeepSkyLayerTest, MissingAndDamagedTiles) {
  // No file: the tile is missing.
  platform::RasterContext dc(400, 300, 0x000000);
  // Runs before any tile is written; a missing tile is the one case here with a negative result.
  EXPECT_EQ(draw_objects(&dc), -3);

  // A tile that claims more entries than it holds draws the whole ones.
  data_edition = 8;
  datagen::LmpTileSet tiles = fixture(8);
  const int t = tiles.tile_of(kRa, kDec);
  // Section 2 holds the deep-sky objects and section 0 the variable stars. The count must be
  // altered before the tiles are written.
  tiles.set_count(t, 2, 5000);
  write_tiles(tiles);
  platform::RasterContext damaged(400, 300, 0x000000);
  EXPECT_EQ(draw_objects(&damaged), 0);
  int x = 0, y = 0;
  ASSERT_TRUE(pixel(kRa, kDec, &x, &y));
  // M 42 is in the section with the false count, so finding it shows that the entries really
  // present are still read.
  EXPECT_EQ(identify(x, y, lmp_layer).type, FOUND_DEEPSKY_OBJECT);

  // A variable-star count past the tile: nothing read beyond it.
  datagen::LmpTileSet stars = fixture(8);
  stars.set_count(t, 0, 60000);
  write_tiles(stars);
  platform::RasterContext cut(400, 300, 0x000000);
  EXPECT_EQ(draw_objects(&cut), 0);
}

TEST_F(DeepSkyLayerTest, AnAbortStopsTheLayer) {
  data_edition = 8;
  write_tiles(fixture(8));
  chart_->abort_callback = [](ChartInfo*) { return 1; };
  platform::RasterContext dc(400, 300, 0x000000);
  // A callback that returns 1 ends the layer early, and the result is still 0: an abort is not
  // reported as an error.
  EXPECT_EQ(draw_objects(&dc), 0);
  chart_->abort_callback = nullptr;
}

TEST_F(DeepSkyLayerTest, ListPassWritesOneLinePerObject) {
  for (int edition : {6, 8}) {
    SCOPED_TRACE(edition);
    data_edition = edition;
    write_tiles(fixture(edition));
    const std::string text = list_text();
    EXPECT_EQ(chart_->list_pass_count, 5) << text;  // all but the never-drawn star
    EXPECT_NE(text.find("M 42"), std::string::npos) << text;
    EXPECT_NE(text.find("R Ori"), std::string::npos) << text;
    // Editions before 8 hold the NSV numbers above 10360 one higher.
    EXPECT_NE(text.find(edition == 6 ? "NSV10360 " : "NSV10361 "), std::string::npos) << text;
    // The variable at 84.0 + 0.5 degrees; packing may round it to just below 84.5, so both
    // spellings pass.
    EXPECT_TRUE(text.find("84.5") != std::string::npos || text.find("84.49") != std::string::npos)
        << "the true RA: " << text;
  }
}

// The list of the objects on the chart (list value -2) is read back by its
// picker: the position in degrees at columns 0 and 11, the name from 23.
TEST_F(DeepSkyLayerTest, ChartObjectListHoldsPositionsAndNames) {
  data_edition = 8;
  write_tiles(fixture(8));
  // Selects the layout with fixed columns that is read back below, in place of the ordinary list.
  chart_->list_mag_limit = -2;
  const std::string text = list_text();
  EXPECT_EQ(chart_->list_pass_count, 5) << text;
  bool found_m42 = false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    // Asserted before the substr and compare calls, which need the line to reach the name column.
    ASSERT_GT(line.size(), 23u);
    const double ra = std::atof(line.substr(0, 11).c_str()), dec = std::atof(line.substr(11, 12).c_str());
    // The tolerances are the fixture's largest offsets with a margin: 0.6 degrees in Dec and 1.0
    // in right ascension.
    EXPECT_NEAR(dec, -5.0, 0.7);
    EXPECT_NEAR(360.0 - ra, 84.0, 1.1);  // the stored, reversed right ascension
    // Five characters are compared with a text of four, so this matches only when the line ends
    // right after M 42; a trailing blank or carriage return would make it fail.
    if (line.compare(23, 5, "M 42") == 0) {
      found_m42 = true;
      EXPECT_NEAR(360.0 - ra, 84.0, 1e-3);
      EXPECT_NEAR(dec, -5.0, 1e-3);
    }
  }
  EXPECT_TRUE(found_m42) << text;
}

// Old-layout galaxy entries name NGC and IC galaxies themselves, with their
// suffix letters and PGC numbers above 16 bits; a variable type index past
// the table reads as entry 0 (drawn at the maximum).
TEST_F(DeepSkyLayerTest, OldLayoutGalaxiesAndOddIndexes) {
  data_edition = 8;
  // The third argument, false, selects the old galaxy layout.
  datagen::LmpTileSet tiles(18, 8, false);
  tiles.add(datagen::LmpGalaxy{kRa, kDec, 4486, 41361, 86, 120, 100, 40, 0});
  // The PGC number is 131072 + 65536 + 5 = 196613, which sets both bits above the lower 16, so
  // losing either would show. The last field, 2, becomes the suffix B.
  tiles.add(datagen::LmpGalaxy{kRa + 0.5 * kDeg, kDec, -342, (1L << 17) + (1L << 16) + 5, 90, 100, 90, 0, 2});
  tiles.add(datagen::LmpVariable{kRa, kDec + 0.5 * kDeg, 7, kOrion, 250, 60, 120});
  write_tiles(tiles);
  int x = 0, y = 0;
  ASSERT_TRUE(pixel(kRa, kDec, &x, &y));
  FoundObject f = identify(x, y, lmp_layer);
  EXPECT_EQ(f.type, FOUND_GALAXY);
  EXPECT_STREQ(f.text, "M87");
  // Axis code 120 lies in the range worth ten a step, hence 1200.
  EXPECT_EQ(f.aux[0], 1200);
  ASSERT_TRUE(pixel(kRa + 0.5 * kDeg, kDec, &x, &y));
  f = identify(x, y, lmp_layer);
  EXPECT_STREQ(f.text, "IC 342B");
  EXPECT_EQ(f.ids[0], (1 << 17) + (1 << 16) + 5);
  ASSERT_TRUE(pixel(kRa, kDec + 0.5 * kDeg, &x, &y));
  f = identify(x, y, lmp_layer);
  EXPECT_EQ(f.type, FOUND_VARIABLE_STAR);
  EXPECT_EQ(f.number, 7);
  // The raw index 250 is kept in the found object even though the star is drawn by entry 0.
  EXPECT_EQ(f.aux[1], 250);
}

TEST_F(DeepSkyLayerTest, PostScriptSymbolsAreNamedProcedures) {
  data_edition = 8;
  write_tiles(fixture(8));
  const std::string path = (std::filesystem::path(work_.path()) / "page.ps").string();
  std::FILE* ps = std::fopen(path.c_str(), "wb");
  ASSERT_NE(ps, nullptr);
  chart_->device->ps_file = ps;
  chart_->device->cell_height = 12;
  // The requested radius of 1 is raised to 12 / 3 = 4, a third of the cell height, and the row is
  // turned over for the page: 300 - 50 = 250.
  EXPECT_EQ(draw_deepsky_symbol(chart_, DEEPSKY_PLANETARY_NEBULA, 100, 50, 1), 8);
  // 64 of 256 units is a quarter turn; (90 + 630) modulo 360 gives the angle 0 written before the
  // procedure's name. The row becomes 300 - 60 = 240.
  draw_galaxy_ellipse(chart_, 120, 60, 10000, 5000, 64);
  chart_->device->ps_file = nullptr;
  // Closed before the page is read back, so that all of its text is in the file; the device's
  // pointer was cleared first and is not left pointing at a closed file.
  std::fclose(ps);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The radius is at least a third of the character cell on paper.
  EXPECT_NE(text.find("100 250 4 planneb\n"), std::string::npos) << text;
  // A quarter turn: 90 + 630 degrees, modulo 360.
  EXPECT_NE(text.find(" galaxy\n"), std::string::npos) << text;
  EXPECT_NE(text.find("120 240 "), std::string::npos) << text;
  EXPECT_NE(text.find(" 0 galaxy\n"), std::string::npos) << text;
}

// ------------------------------------------------------------ NGC 2000

TEST_F(DeepSkyTest, NgcRecordsAreDrawnByTypeAndIdentified) {
  forget_copies();
  // The last decimal digit of the type code decides the symbol: 17 counts as 7 and 25 as 5. IC
  // objects carry their number on top of RNGC_IC_BASE.
  const std::vector<datagen::RngcObject> objects = {
      {1976, kRa, kDec, 3, ' ', 40},
      {2000, kRa + 1.0 * kDeg, kDec, 17, ' ', 90},  // type digit 7: never drawn
      {2001, kRa - 1.0 * kDeg, kDec, 25, ' ', 90},  // type digit 5: a galaxy
      {RNGC_IC_BASE + 434, kRa, kDec + 1.0 * kDeg, 3, ' ', 110},
  };
  ASSERT_GT(datagen::write_rngc(work_.path(), objects), 0u);
  // A wider unit makes the smallest galaxy symbol large enough to be seen at the pixel probed two
  // columns right of its centre.
  chart_->line_width_unit = 4;
  platform::RasterContext dc(400, 300, 0x000000);
  chart_->device->dc = &dc;
  reset_pen_state();
  EXPECT_EQ(draw_rngc_objects(chart_), 0);
  chart_->device->dc = nullptr;
  int x = 0, y = 0;
  ASSERT_TRUE(pixel(kRa + 1.0 * kDeg, kDec, &x, &y));
  EXPECT_FALSE(lit_near(dc, x, y));
  EXPECT_NE(identify(x, y, draw_rngc_objects).number, 2000) << "nor picked";
  ASSERT_TRUE(pixel(kRa - 1.0 * kDeg, kDec, &x, &y));
  EXPECT_TRUE(lit_near(dc, x + 2, y)) << "the smallest galaxy symbol";
  EXPECT_EQ(identify(x, y, draw_rngc_objects).number, 2001);

  ASSERT_TRUE(pixel(kRa, kDec, &x, &y));
  FoundObject f = identify(x, y, draw_rngc_objects);
  EXPECT_EQ(f.type, FOUND_NGC2000_OBJECT);
  EXPECT_EQ(f.number, 1976);
  EXPECT_EQ(f.messier, 42);
  EXPECT_EQ(f.kind, 3);
  ASSERT_TRUE(pixel(kRa, kDec + 1.0 * kDeg, &x, &y));
  f = identify(x, y, draw_rngc_objects);
  EXPECT_EQ(f.number, RNGC_IC_BASE + 434);
  EXPECT_EQ(f.messier, 0);
  // This layer writes IC names without a blank, unlike the IC 342 of galaxy_designation.
  EXPECT_STREQ(f.text, "IC434");
}

TEST_F(DeepSkyTest, NgcFileMissingOrCutShort) {
  forget_copies();
  // With neither a copy nor a source file the layer gives -1.
  EXPECT_EQ(draw_rngc_objects(chart_), -1);
  // A record cut short at the end is not read.
  std::string bytes;
  for (const auto& r : {datagen::rngc_record(100, kRa, kDec, 3, ' ', 0), datagen::rngc_record(5, kRa, kDec, 5, ' ', 0)})
    bytes.append(r.begin(), r.end());
  // Both records stand at the same place and the second loses its last 3 bytes, so the click can
  // only give 100 if the partial record is passed over.
  bytes.resize(bytes.size() - 3);
  write_file("ngc2000/rngc.gaz", bytes);
  int x = 0, y = 0;
  ASSERT_TRUE(pixel(kRa, kDec, &x, &y));
  const FoundObject f = identify(x, y, draw_rngc_objects);
  EXPECT_EQ(f.number, 100);
}

// ------------------------------------------------------------ outlines

class OutlineTest : public DeepSkyTest {
 protected:
  // Black ground and white foreground make the expected blends plain greys, and zoom level 8 is
  // inside the range where nebulae are drawn.
  void SetUp() override {
    DeepSkyTest::SetUp();
    chart_->outline_value_1 = 1;
    chart_->device->background_colour = 0x000000;
    chart_->device->foreground_colour = 0xFFFFFF;
    chart_->zoom_level = 8.0;
  }
  // A square with corners half degrees either side of the centre, listed in order round it. With
  // half = 1.0 a side lies about 52 pixels from the chart's centre, so the fill covers the pixel
  // that centre_colour() reads.
  static datagen::Nebula square(const char* name, double half, int level) {
    datagen::Nebula n{name, {}, {}};
    datagen::NebulaOutline o{level, {}};
    for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
      o.points.push_back({kRa + dx * half * kDeg, kDec + dy * half * kDeg});
    n.outlines.push_back(o);
    return n;
  }
  // Draws on a fresh black context each time and returns the pixel at the chart's centre; 0 means
  // nothing was filled there. It also expects the layer to succeed, so damaged files tested
  // through it must give 0 and not an error.
  uint32_t centre_colour() {
    platform::RasterContext dc(400, 300, 0x000000);
    chart_->device->dc = &dc;
    reset_pen_state();
    EXPECT_EQ(draw_nebula_outlines(chart_), 0);
    chart_->device->dc = nullptr;
    return dc.get_pixel(200, 150);
  }
};

TEST_F(OutlineTest, NebulaOutlineIsFilledInItsShade) {
  for (int edition : {6, 8}) {
    SCOPED_TRACE(edition);
    data_edition = edition;
    forget_copies();
    ASSERT_TRUE(datagen::write_nebulae(work_.path(), {square("Orion", 1.0, 12)}, edition));
    // Level 12 is the top of the shade scale: 31 + (247 - 31) * 12 / 12 = 247. The mask drops the
    // top byte, which a pixel read back does not carry.
    EXPECT_EQ(centre_colour(), blend_colour(0x000000, 0xFFFFFF, 247) & 0xFFFFFF);
    chart_->zoom_level = 4.9;
    EXPECT_EQ(centre_colour(), 0u) << "nebulae only from zoom level 5";
    chart_->zoom_level = 8.0;
  }
  // An outline wholly off the chart is not drawn.
  data_edition = 8;
  forget_copies();
  datagen::Nebula far = square("Far", 1.0, 12);
  // Only the right ascension is moved, by 90 degrees, which puts the whole outline outside a field
  // a few degrees wide.
  for (auto& p : far.outlines[0].points) p.first += 90.0 * kDeg;
  ASSERT_TRUE(datagen::write_nebulae(work_.path(), {far}, 8));
  EXPECT_EQ(centre_colour(), 0u);
}

TEST_F(OutlineTest, MilkyWayOnlyBelowZoomFive) {
  data_edition = 8;
  forget_copies();
  ASSERT_TRUE(datagen::write_nebulae(work_.path(), {square("Milky Way", 2.0, 6)}, 8));
  // The zoom rule is the reverse of that for nebulae: nothing at 8.0, drawn at 4.9.
  EXPECT_EQ(centre_colour(), 0u);
  chart_->zoom_level = 4.9;
  // Level 6 of 12 gives the blend 31 + 216 * 6 / 12 = 139.
  EXPECT_EQ(centre_colour(), blend_colour(0, 0xFFFFFF, 31 + (247 - 31) * 6 / 12) & 0xFFFFFF);
}

TEST_F(OutlineTest, DamagedOutlineFilesAreSkipped) {
  data_edition = 6;
  forget_copies();
  EXPECT_EQ(draw_nebula_outlines(chart_), -1);
  // A point count larger than the data, of 0, a count of entries past the
  // file and a name that is not a plain file name: nothing drawn, no read
  // past the file.
  datagen::Nebula big = square("Big", 1.0, 12);
  ASSERT_TRUE(datagen::write_nebulae(work_.path(), {big}, 6));
  {
    std::fstream f(std::filesystem::path(work_.path()) / "nebulae" / "nebulae.dat",
                   std::ios::in | std::ios::out | std::ios::binary);
    // The file starts with a 4-byte count of entries; after the single index entry comes the
    // outline, beginning with its 2-byte point count.
    f.seekp(4 + NEBULA_INDEX_BYTES);
    const char n[2] = {char(0xFF), char(0x7F)};  // 32767 points
    f.write(n, 2);
  }
  EXPECT_EQ(centre_colour(), 0u);
  // The source file is about to be changed, so the working copy made by the previous drawing has
  // to go or it would be read again.
  forget_copies();
  {
    std::fstream f(std::filesystem::path(work_.path()) / "nebulae" / "nebulae.dat",
                   std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4 + NEBULA_INDEX_BYTES);
    const char n[2] = {0, 0};
    f.write(n, 2);
    f.seekp(0);
    // Low byte first: 0xE8 + 3 * 256 = 1000.
    const char count[4] = {char(0xE8), 3, 0, 0};  // 1000 entries
    f.write(count, 4);
  }
  EXPECT_EQ(centre_colour(), 0u);

  data_edition = 8;
  forget_copies();
  ASSERT_TRUE(datagen::write_nebulae(work_.path(), {square("Orion", 1.0, 12)}, 8));
  {
    std::fstream f(std::filesystem::path(work_.path()) / "nebulae" / "nebulae.dat",
                   std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4 + 24);
    // sizeof takes in the closing zero, so the new name ends properly and is turned down for its
    // path alone.
    const char name[] = "..\\Orion";
    f.write(name, sizeof name);
  }
  // Puts a valid outline file one folder up, where the altered name points. Without it the dark
  // centre could just mean that no such file exists.
  std::filesystem::copy_file(std::filesystem::path(work_.path()) / "nebulae" / "Orion.neb",
                             std::filesystem::path(work_.path()) / "Orion.neb");
  EXPECT_EQ(centre_colour(), 0u) << "a name with a path is not opened";
  forget_copies();
  {
    std::fstream f(std::filesystem::path(work_.path()) / "nebulae" / "nebulae.dat",
                   std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4 + 24);
    // Fills all 32 bytes of the name, leaving no zero to end it.
    const std::string full(32, 'O');
    f.write(full.data(), 32);
  }
  EXPECT_EQ(centre_colour(), 0u) << "a name without its end";
}

TEST_F(OutlineTest, LongOutlinesAreCutToTheBuffer) {
  data_edition = 8;
  forget_copies();
  datagen::Nebula n{"Ring", {}, {}};
  datagen::NebulaOutline o{12, {}};
  // 500 points more than the buffer takes. They form a circle of one degree round the centre, so
  // the part that is kept still encloses the centre pixel as long as it is more than half the
  // circle.
  const int points = OUTLINE_POINT_LIMIT + 500;
  for (int i = 0; i < points; ++i) {
    const double t = angles::TWO_PI * i / points;
    o.points.push_back({kRa + std::cos(t) * kDeg, kDec + std::sin(t) * kDeg});
  }
  n.outlines.push_back(o);
  ASSERT_TRUE(datagen::write_nebulae(work_.path(), {n}, 8));
  EXPECT_NE(centre_colour(), 0u);
}

TEST(OutlineHelpers, SimplifyAndSmooth) {
  ChartInfo chart{};
  chart.width = 100;
  chart.height = 100;
  platform::Point left[5] = {{-10, 10}, {-20, 20}, {-30, 30}, {-40, 40}, {-50, 50}};
  // All five points lie left of the chart, so the run shrinks in place to its first and last
  // point; the last, x = -50, moves into slot 1.
  EXPECT_EQ(simplify_outline(&chart, 5, left), 2);
  EXPECT_EQ(left[1].x, -50);
  platform::Point mixed[4] = {{50, 50}, {-10, 50}, {-10, -10}, {50, -10}};
  // No three neighbouring points share an outside side here, so there is nothing in between to
  // drop and all four stay.
  EXPECT_EQ(simplify_outline(&chart, 4, mixed), 4);
  EXPECT_EQ(simplify_outline(&chart, 1, mixed), 1);
  platform::Point p[3] = {{0, 0}, {10, 0}, {10, 10}};
  // Each point moves to the midpoint between it and the next, and the last one pairs with the
  // first as it was before smoothing: (10, 10) and (0, 0) give (5, 5). With the first point's new
  // value (5, 0) the x would come out at 7.
  smooth_outline(3, p);
  EXPECT_EQ(p[0].x, 5);
  EXPECT_EQ(p[1].y, 5);
  EXPECT_EQ(p[2].x, 5);
  EXPECT_EQ(p[2].y, 5);
  // Bits 1 and 2 stand for left and right of the chart, 4 and 8 for a y below 0 and beyond the
  // height; a corner sets one of each pair.
  EXPECT_EQ(outline_outcode(&chart, {-1, 101}), 1 | 8);
  EXPECT_EQ(outline_outcode(&chart, {101, -1}), 2 | 4);
}

}  // namespace
