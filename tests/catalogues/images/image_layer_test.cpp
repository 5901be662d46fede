// The image layer and the survey plates: images of datagen files drawn at
// the pixels their corners and plate solutions give, the display range,
// the expanded-plate cache, compressed plates expanded by the plate expander,
// damaged image files, the plate lists, the extractor request through our
// own get_dss and the purge of what it made.
#include "catalogues/images/image_layer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogues/images/compressed_plates.h"
#include "catalogues/images/fits_files.h"
#include "catalogues/sky/sky_tiles.h"
#include "catalogues/images/survey_plates.h"
#include "datagen/image_writer.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "platform/system/process.h"
#include "tests/engine/layer_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using datagen::ImageCorner;

std::vector<std::string> messages;
void record_message(const char*, const char* text) { messages.emplace_back(text); }

constexpr double kRa = 80.0, kDec = 10.0;  // true RA and dec of the chart centre, degrees
constexpr double kHalf = 0.4;              // half the side of the test images, degrees

class ImageLayerTest : public layer_testing::LayerChartTest {
 protected:
  void SetUp() override {
    LayerChartTest::SetUp();
    set_up_field(angles::TWO_PI - kRa * angles::RADIANS_PER_DEGREE, kDec * angles::RADIANS_PER_DEGREE, 200, 200);
    chart_->projection.scale = 6000.0;
    init_projection(&chart_->projection);
    chart_->image_cache_size = 3;
    chart_->image_invert = 0;
    chart_->device->colour_mode = 0;
    outline_colour_ = DISPLAY_PALETTE[15];
    data_ = work_.file("data");
    fs::create_directories(data_);
    set_data_dir_list(data_);
  }
  void TearDown() override {
    touch_image_cache(0, nullptr);
    DISPLAY_PALETTE[15] = outline_colour_;
    set_data_dir_list("");
    LayerChartTest::TearDown();
  }

  // The corners of a square image about the chart centre (corner 2 the
  // first pixel of the first stored row: south-east).
  static void square(ImageCorner c[4]) {
    const double h = kHalf / std::cos(kDec * angles::RADIANS_PER_DEGREE);
    c[0] = {kRa + h, kDec + kHalf};
    c[1] = {kRa - h, kDec + kHalf};
    c[2] = {kRa + h, kDec - kHalf};
    c[3] = {kRa - h, kDec - kHalf};
  }
  static std::string line(unsigned low, unsigned high, int w, int h, long offset, int type, const std::string& name,
                          bool user = false) {
    ImageCorner c[4];
    square(c);
    return datagen::image_list_line(c, low, high, w, h, offset, type, name, user);
  }
  // The chart pixel (rows from the top) of a true RA and dec in degrees.
  std::pair<int, int> at(double ra, double dec) const {
    int x = 0, y = 0;
    EXPECT_TRUE(layer_testing::screen_pixel(chart_, angles::TWO_PI - ra * angles::RADIANS_PER_DEGREE,
                                            dec * angles::RADIANS_PER_DEGREE, &x, &y));
    return {x, y};
  }
  int draw_list(platform::RasterContext& dc, const char* list, int use_range = 0) {
    reset_pen_state();
    chart_->device->dc = &dc;
    const int r = draw_image_list(chart_, list, use_range);
    chart_->device->dc = nullptr;
    return r;
  }
  int draw_line(platform::RasterContext& dc, std::string text, const char* list = "images.dat") {
    reset_pen_state();
    chart_->device->dc = &dc;
    const int r = draw_one_image(chart_, text.data(), 0, list);
    chart_->device->dc = nullptr;
    return r;
  }
  static int grey(const platform::RasterContext& dc, std::pair<int, int> p) {
    return int(dc.get_pixel(p.first, p.second) & 0xFF);
  }
  std::pair<int, int> centre() const { return {chart_->width / 2, chart_->height / 2}; }

  std::string data_;
  uint32_t outline_colour_ = 0;
};

std::vector<uint16_t> uniform(int w, int h, uint16_t v) { return std::vector<uint16_t>(size_t(w) * h, v); }

std::string le_bytes(const std::vector<uint16_t>& v) {
  std::string s;
  for (uint16_t x : v) {
    s += char(x & 0xFF);
    s += char(x >> 8);
  }
  return s;
}

// ---------------------------------------------------------------- plate solutions

TEST(PlateSolution, TheSurveyModelGivesTheHandWorkedPositions) {
  PlateSolution s{};
  s.amdx[0] = 67.2, s.amdx[1] = 0.05, s.amdx[2] = -10.0, s.amdx[3] = 0.001, s.amdx[6] = 0.0002, s.amdx[7] = 1e-5;
  s.amdx[12] = 1e-8;
  s.amdy[0] = 67.2, s.amdy[1] = -0.04, s.amdy[2] = 5.0, s.amdy[4] = 0.002, s.amdy[10] = 2e-5;
  s.amdx[13] = s.amdy[13] = 99.0;  // beyond the model's 13 terms: not used
  s.ppo[2] = s.ppo[5] = 127000.0;
  s.x_pixel_size = s.y_pixel_size = PLATE_DEFAULT_PIXEL_SIZE;
  s.centre_ra = (5 + 35 / 60.0 + 17.3 / 3600.0) * angles::RADIANS_PER_HOUR;
  s.centre_dec = -(5 + 23 / 60.0 + 28 / 3600.0) * angles::RADIANS_PER_DEGREE;
  // Worked by hand from the model: x_mm, y_mm from PPO3 and PPO6, xi and
  // eta from the 13-term polynomials, then alpha = alpha0 + atan2(xi /
  // cos d0, 1 - eta tan d0) and delta = atan(cos(alpha - alpha0) (eta +
  // tan d0) / (1 - eta tan d0)).
  struct Case {
    double x, y, ra, dec;
  } cases[] = {{3000, 6000, 1.4797000001820915, -0.08599197854518793},
               {5000, 5000, 1.4631115713128922, -0.09425674082329336},
               {9000, 1000, 1.4278651692465856, -0.12709712435277346}};
  for (const Case& c : cases) {
    double ra = 0, dec = 0;
    plate_pixel_to_radec(&s, c.x, c.y, &ra, &dec);
    EXPECT_NEAR(ra, c.ra, 1e-12) << c.x << "," << c.y;
    EXPECT_NEAR(dec, c.dec, 1e-12) << c.x << "," << c.y;
  }
}

TEST(PlateSolution, APlateCentredOnThePoleGivesFinitePositions) {
  // 3600" per mm: one millimetre north of the middle is a tangent-plane
  // offset of 1 degree, atan(pi / 180) from the pole, on the far side of
  // the pole from the plate's RA.
  PlateSolution s = datagen::linear_plate(30.0, 90.0, 3600.0, 100, 100);
  const double y = (s.ppo[5] + 1000.0) / s.y_pixel_size;
  double ra = 0, dec = 0;
  plate_pixel_to_radec(&s, 50, y, &ra, &dec);
  EXPECT_NEAR(dec * angles::DEGREES_PER_RADIAN,
              90.0 - std::atan(angles::RADIANS_PER_DEGREE) * angles::DEGREES_PER_RADIAN, 1e-9);
  EXPECT_NEAR(ra * angles::DEGREES_PER_RADIAN, 210.0, 1e-9);
}

class PlateHeaderTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir_;
  testing_support::ScopedCurrentDir here_{dir_.path()};
};

TEST_F(PlateHeaderTest, ACompleteHeaderIsReadAndItsPlateIsAdded) {
  const PlateSolution plate = datagen::linear_plate(83.8, -5.4, 1300.0, 64, 48, 100, 200);
  std::vector<std::string> cards = datagen::plate_cards(plate);
  ASSERT_TRUE(datagen::write_fits("p.fit", 64, 48, uniform(64, 48, 5000), cards));
  PlateSolution s;
  EXPECT_EQ(read_plate_header(&s, "p.fit"), 0);
  EXPECT_NEAR(s.centre_ra * angles::DEGREES_PER_RADIAN, 83.8, 1e-9);
  EXPECT_NEAR(s.centre_dec * angles::DEGREES_PER_RADIAN, -5.4, 1e-9) << "the sign card comes first";
  EXPECT_EQ(s.dec_sign, -1);
  EXPECT_EQ(s.naxis1, 64);
  EXPECT_EQ(s.naxis2, 48);
  EXPECT_EQ(s.cnpix1, 100);
  EXPECT_EQ(s.cnpix2, 200);
  EXPECT_EQ(s.card_count, 7 + 59 - 2 + 1);  // standard cards, plate cards, END
  EXPECT_DOUBLE_EQ(s.amdx[0], 1300.0);

  double centre[2];
  ASSERT_EQ(add_plate_to_realsky_index("p.fit", 1, centre), 0);
  EXPECT_NEAR(centre[0] * angles::DEGREES_PER_RADIAN, 83.8, 1e-6);
  EXPECT_NEAR(centre[1] * angles::DEGREES_PER_RADIAN, -5.4, 1e-6);
  const auto lines = testing_support::read_lines(dir_.file("realsky.dat"));
  ASSERT_EQ(lines.size(), 1u);
  const std::string& l = lines[0];
  EXPECT_EQ(l[IMAGE_FLAG_COLUMN], 'd');
  EXPECT_EQ(l.substr(REALSKY_NAME_COLUMN), "p.fit");
  EXPECT_EQ(l.substr(IMAGE_RANGE_COLUMN, REALSKY_NAME_COLUMN - IMAGE_RANGE_COLUMN),
            "  1000 11000     64    48      5760 1 ");
  // Corner 2 is the first pixel (CNPIX1, CNPIX2).
  double ra2 = 0, dec2 = 0;
  plate_pixel_to_radec(&s, 100, 200, &ra2, &dec2);
  char corner[32];
  std::snprintf(corner, sizeof corner, "%8.4lf %8.4lf", ra2 * angles::DEGREES_PER_RADIAN,
                dec2 * angles::DEGREES_PER_RADIAN);
  EXPECT_EQ(l.substr(2 * IMAGE_CORNER_WIDTH + 1, 17), corner);
}

TEST_F(PlateHeaderTest, HeadersThatAreIncompleteOrUnendedAreRefused) {
  const PlateSolution plate = datagen::linear_plate(10.0, 20.0, 1300.0, 16, 16);
  const std::vector<std::string> full = datagen::plate_cards(plate);
  auto without = [&](const char* key, const char* instead) {
    std::vector<std::string> cards;
    for (const std::string& c : full) {
      if (c.compare(0, 8, std::string(key) + std::string(8 - std::strlen(key), ' ')) == 0) {
        if (instead) cards.push_back(fits_number_card(instead, 1.0));
      } else {
        cards.push_back(c);
      }
    }
    return cards;
  };
  struct Case {
    const char* what;
    std::vector<std::string> cards;
    int result;
  } cases[] = {
      {"no PPO6", without("PPO6", nullptr), 1},
      {"PPO7 for PPO6", without("PPO6", "PPO7"), 1},
      {"AMDX21 for AMDX20", without("AMDX20", "AMDX21"), 1},
      {"no pixel sizes", without("YPIXELSZ", nullptr), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(datagen::write_fits("h.fit", 16, 16, uniform(16, 16, 1), c.cards));
    PlateSolution s;
    EXPECT_EQ(read_plate_header(&s, "h.fit"), c.result);
    EXPECT_NE(add_plate_to_realsky_index("h.fit", 0, nullptr), 0);
  }
  EXPECT_FALSE(fs::exists(dir_.file("realsky.dat"))) << "no incomplete plate is added";

  // 199 cards without END; and no file.
  std::string cards;
  for (int i = 0; i < 199; ++i) cards += fits_integer_card("COMMENT", i);
  cards += std::string(80, ' ').replace(0, 3, "END");
  dir_.write("long.fit", cards);
  PlateSolution s;
  EXPECT_EQ(read_plate_header(&s, "long.fit"), -3);
  EXPECT_EQ(read_plate_header(&s, "none.fit"), -1);
}

TEST_F(PlateHeaderTest, TheDataOffsetIsWholeHeaderBlocks) {
  const PlateSolution plate = datagen::linear_plate(10.0, 20.0, 1300.0, 16, 16);
  // 7 standard cards and 57 of the plate: 64, with END 65; filled up to
  // 72 (two whole blocks) and 73.
  for (const auto& [cards, offset] : {std::pair{72, 5760L}, std::pair{73, 8640L}}) {
    std::vector<std::string> c = datagen::plate_cards(plate);
    while (int(c.size()) + 7 + 1 < cards) c.push_back(fits_text_card("COMMENT", "filler"));
    ASSERT_TRUE(datagen::write_fits("o.fit", 16, 16, uniform(16, 16, 1), c));
    fs::remove(dir_.file("realsky.dat"));
    ASSERT_EQ(add_plate_to_realsky_index("o.fit", 0, nullptr), 0);
    const auto lines = testing_support::read_lines(dir_.file("realsky.dat"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(std::atol(lines[0].substr(101, 10).c_str()), offset) << cards << " cards";
    EXPECT_EQ(lines[0][IMAGE_FLAG_COLUMN], ' ');
  }
}

// ---------------------------------------------------------------- drawing

TEST_F(ImageLayerTest, APlateIsDrawnWhereItsSolutionPlacesItsPixels) {
  // A 64 x 64 plate of 0.6 degrees, black but for a bright 8 x 8 square.
  const int n = 64;
  const double scale = 0.6 * 3600.0 / n * 1000.0 / PLATE_DEFAULT_PIXEL_SIZE;
  const PlateSolution plate = datagen::linear_plate(kRa, kDec, scale, n, n, 500, 700);
  std::vector<uint16_t> pixels = uniform(n, n, 1000);
  for (int y = 10; y < 18; ++y)
    for (int x = 40; x < 48; ++x) pixels[size_t(y) * n + x] = 11000;
  ASSERT_TRUE(datagen::write_fits(work_.file("plate.fit"), n, n, pixels, datagen::plate_cards(plate)));
  ASSERT_EQ(add_plate_to_realsky_index("plate.fit", 0, nullptr), 0);

  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  ASSERT_EQ(draw_list(dc, "realsky.dat"), 0);
  // The bright pixels' centroid lies where the solution puts the square's
  // middle, plate pixel (544, 714).
  double ra = 0, dec = 0;
  plate_pixel_to_radec(&plate, 544, 714, &ra, &dec);
  const auto expected = at(ra * angles::DEGREES_PER_RADIAN, dec * angles::DEGREES_PER_RADIAN);
  double sx = 0, sy = 0;
  int lit = 0;
  for (int y = 0; y < chart_->height; ++y)
    for (int x = 0; x < chart_->width; ++x)
      if ((dc.get_pixel(x, y) & 0xFF) == 255) {
        sx += x;
        sy += y;
        ++lit;
      }
  ASSERT_GT(lit, 20);
  EXPECT_NEAR(sx / lit, expected.first + 0.5, 1.0);
  EXPECT_NEAR(sy / lit, expected.second + 0.5, 1.0);
  EXPECT_LT(lit, 8 * 8 * 4 * 4) << "only the square is bright";
  // The plate's other pixels are black, and outside it nothing is drawn.
  plate_pixel_to_radec(&plate, 510, 750, &ra, &dec);
  EXPECT_EQ(grey(dc, at(ra * angles::DEGREES_PER_RADIAN, dec * angles::DEGREES_PER_RADIAN)), 0);
}

TEST_F(ImageLayerTest, PixelValuesMapThroughTheDisplayRange) {
  const int w = 16, h = 16;
  std::vector<uint16_t> ramp(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ramp[size_t(y) * w + x] = uint16_t((x < 12 ? 5000 : 9000) + 50 * x);
  struct Case {
    const char* what;
    std::string bytes;  // the image file
    unsigned low, high;
    int type;
    long offset;
    int use_range;  // the chart's limits 1000..11000 instead
    int invert_setting;
    int expected;
  };
  auto fits = [&](const std::vector<uint16_t>& v, bool bzero) {
    datagen::write_fits(work_.file("tmp.fit"), w, h, v, {}, bzero);
    return testing_support::read_file(work_.file("tmp.fit"));
  };
  std::vector<uint8_t> indexes(size_t(w) * h, 77);
  const Case cases[] = {
      {"6000 of 1000..11000 is 128", fits(uniform(w, h, 6000), true), 1000, 11000, 1, 2880, 0, 0, 128},
      {"BZERO: raw 0x8000 is 0", fits(uniform(w, h, 0), true), 0, 100, 1, 2880, 0, 0, 0},
      {"without BZERO raw 0x8000 is 32768", fits(uniform(w, h, 0x8000), false), 0, 100, 1, 2880, 0, 0, 255},
      {"high below low inverts", fits(uniform(w, h, 6000), true), 11000, 1000, 1, 2880, 0, 0, 127},
      {"the inversion setting inverts", fits(uniform(w, h, 6000), true), 1000, 11000, 1, 2880, 0, 1, 127},
      {"both invert twice", fits(uniform(w, h, 6000), true), 11000, 1000, 1, 2880, 0, 1, 128},
      {"the chart's range", fits(uniform(w, h, 6000), true), 0, 65535, 1, 2880, 1, 0, 128},
      {"little-endian raw pixels", "xy" + le_bytes(uniform(w, h, 6000)), 1000, 11000, 0, 2, 0, 0, 128},
      {"delta rows stored plain", datagen::delta_rows(w, h, uniform(w, h, 6000), true), 1000, 11000, 3, 0, 0, 0, 128},
      {"delta rows with steps", datagen::delta_rows(w, h, ramp, false), 1000, 11000, 3, 0, 0, 0, 128},
      {"a GIF shows its indexes", datagen::gif_bytes(w, h, indexes), 1000, 11000, 1, 0, 0, 0, 77},
  };
  chart_->image_limits = {1000, 11000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    work_.write("img.dat", c.bytes);
    work_.write("list.dat", line(c.low, c.high, w, h, c.offset, c.type, "img.dat") + "\n");
    chart_->image_invert = c.invert_setting;
    platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
    ASSERT_EQ(draw_list(dc, "list.dat", c.use_range), 0);
    if (c.type == 3 && c.bytes.find('\x80') != std::string::npos) {
      // The ramp of small steps and one large one: the centre column lies
      // between pixels 7 and 8 (5350 and 5400, bytes 111 and 112).
      EXPECT_NEAR(grey(dc, centre()), 111, 2);
    } else {
      EXPECT_EQ(grey(dc, centre()), c.expected);
    }
  }
}

TEST_F(ImageLayerTest, AGifKeepsItsTopRowAtTheTop) {
  // Top half bright, bottom half dark; a GIF's first row is its top one.
  const int w = 20, h = 20;
  std::vector<uint8_t> indexes(size_t(w) * h, 0);
  for (size_t i = 0; i < indexes.size() / 2; ++i) indexes[i] = 200;
  work_.write("sky.gif", datagen::gif_bytes(w, h, indexes));
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  ASSERT_EQ(draw_line(dc, line(0, 1, w, h, 0, 1, "sky.gif")), 0);
  EXPECT_EQ(grey(dc, at(kRa, kDec + kHalf / 2)), 200);
  EXPECT_EQ(grey(dc, at(kRa, kDec - kHalf / 2)), 0);
}

// A GIF of a few colours, as drawing programs save them, keeps its indexes
// 0..3: drawn as they are they would all be black. Each pixel is the grey of
// its colour table entry; with the grey table of survey GIFs that is the
// index itself (the case above).
TEST_F(ImageLayerTest, AGifOfAFewColoursShowsTheGreysOfItsColours) {
  const int w = 20, h = 20;
  std::vector<uint8_t> indexes(size_t(w) * h, 1);
  for (size_t i = 0; i < indexes.size() / 2; ++i) indexes[i] = 2;
  const std::vector<uint32_t> colours = {0x000000, 0x3366CC, 0xC8C8C8, 0xFFFFFF};
  work_.write("few.gif", datagen::gif_bytes(w, h, indexes, 8, colours));
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  ASSERT_EQ(draw_line(dc, line(0, 1, w, h, 0, 1, "few.gif")), 0);
  EXPECT_EQ(grey(dc, at(kRa, kDec + kHalf / 2)), 200);
  // 0.299 x 0x33 + 0.587 x 0x66 + 0.114 x 0xCC = 98.4
  EXPECT_EQ(grey(dc, at(kRa, kDec - kHalf / 2)), 98);
}

TEST_F(ImageLayerTest, DamagedImageFilesLeaveOnlyTheOutline) {
  const int w = 16, h = 16;
  std::vector<uint8_t> indexes(size_t(w) * h, 200);
  std::string gif = datagen::gif_bytes(w, h, indexes);
  auto fits_of = [&](int fw, int fh) {
    datagen::write_fits(work_.file("tmp.fit"), fw, fh, uniform(fw, fh, 9000), {}, true);
    return testing_support::read_file(work_.file("tmp.fit"));
  };
  std::string truncated = fits_of(w, h).substr(0, 2880 + 100);
  struct Case {
    const char* what;
    std::string bytes;
    int type;
    long offset;
    int result;
  } cases[] = {
      {"FITS wider than its line", fits_of(w + 1, h), 1, 2880, -2},
      {"FITS cut short", truncated, 1, 2880, -2},
      {"data offset beyond the file", fits_of(w, h), 1, 100000, -2},
      {"unknown pixel type", fits_of(w, h), 2, 2880, -2},
      {"GIF of another size", datagen::gif_bytes(w, h + 2, std::vector<uint8_t>(size_t(w) * (h + 2), 200)), 1, 0, -2},
      {"GIF with code size 1", datagen::gif_bytes(w, h, indexes, 1), 1, 0, -2},
      {"GIF that is not one", "GIF89a\x10", 1, 0, -2},
      {"delta row longer than the row", std::string("\xFF\x7F") + std::string(100, '\x01'), 3, 0, 0},
  };
  messages.clear();
  register_message_box(record_message);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    work_.write("bad.img", c.bytes);
    forget_checked_working_copies();
    messages.clear();
    platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
    EXPECT_EQ(draw_line(dc, line(1000, 11000, w, h, c.offset, c.type, "bad.img")), c.result);
    EXPECT_EQ(draw_line(dc, line(1000, 11000, w, h, c.offset, c.type, "bad.img")), c.result);
    EXPECT_EQ(grey(dc, centre()), 0) << "no pixels drawn";
    // An image drawn as its outline is said once, with its name and list.
    ASSERT_EQ(messages.size(), c.result == -2 ? 1u : 0u);
    if (c.result == -2) {
      EXPECT_EQ(messages[0].find("The file bad.img is not read: "), 0u) << messages[0];
    }
  }
  // So is a folder or a device in the image's place.
  work_.make_folder("folder.fit");
  for (const char* name : {"folder.fit", "/dev/zero"}) {
    SCOPED_TRACE(name);
    messages.clear();
    platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
    EXPECT_EQ(draw_line(dc, line(1000, 11000, w, h, 0, 1, name)), -2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(name), std::string::npos) << messages[0];
  }
  register_message_box(nullptr);
  // A missing file: the outline in colour 15, and -2.
  DISPLAY_PALETTE[15] = 0xFFFFFF;
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  EXPECT_EQ(draw_line(dc, line(1000, 11000, w, h, 0, 1, "missing.fit")), -2);
  ImageListLine img{};
  const std::string text = line(1000, 11000, w, h, 0, 1, "missing.fit");
  ASSERT_EQ(parse_image_line(chart_, &img, text.c_str()), 0);
  const int mx = int((img.pixel[0][0] + img.pixel[1][0]) / 2), my = int(img.pixel[0][1]);
  int lit = 0;
  for (int dy = -1; dy <= 1; ++dy) lit += dc.get_pixel(mx, my + dy) != 0;
  EXPECT_GT(lit, 0);
  EXPECT_EQ(grey(dc, centre()), 0);
}

TEST_F(ImageLayerTest, LinesThatDoNotParseAreSkipped) {
  std::string good = line(1000, 11000, 4, 4, 0, 1, "x.fit");
  std::string no_blank = good;
  no_blank[0] = 'x';
  std::string bad_point = good;
  bad_point[IMAGE_CORNER_WIDTH + 4] = ',';
  std::string no_name = good.substr(0, REALSKY_NAME_COLUMN);
  ImageListLine img{};
  EXPECT_EQ(parse_image_line(chart_, &img, good.c_str()), 0);
  EXPECT_STREQ(img.name, "x.fit");
  EXPECT_EQ(img.width, 4);
  for (const std::string& l : {no_blank, bad_point, no_name, std::string(" 12")})
    EXPECT_EQ(parse_image_line(chart_, &img, l.c_str()), -1) << l;
  // In a list they are passed over without an outline.
  work_.write("list.dat", "# a comment\n" + no_blank + "\n" + bad_point + "\n");
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  EXPECT_EQ(draw_list(dc, "list.dat"), 0);
  for (int y = 0; y < chart_->height; ++y)
    for (int x = 0; x < chart_->width; ++x) ASSERT_EQ(dc.get_pixel(x, y), 0u);
  EXPECT_EQ(draw_list(dc, "nolist.dat"), -1);

  // An empty display range is passed over too (the file itself would
  // draw).
  datagen::write_fits(work_.file("ok.fit"), 16, 16, uniform(16, 16, 6000));
  ASSERT_EQ(draw_line(dc, line(1000, 11000, 16, 16, 2880, 1, "ok.fit")), 0);
  ASSERT_EQ(grey(dc, centre()), 128);
  platform::RasterContext clean(chart_->width, chart_->height, 0x000000);
  EXPECT_EQ(draw_line(clean, line(5000, 5000, 16, 16, 2880, 1, "ok.fit")), 0);
  EXPECT_EQ(grey(clean, centre()), 0);
}

// A line whose size or data offset no image can have, or whose numbers do
// not fit their fields, or that asks for more bytes than its file holds:
// the outline stands for the image, nothing else is drawn, and the user is
// told once which file and why.
TEST_F(ImageLayerTest, AbsurdSizesAndOffsetsLeaveTheOutlineAndSaySo) {
  const int w = 16, h = 16;
  datagen::write_fits(work_.file("ok.fit"), w, h, uniform(w, h, 6000));
  work_.write("raw.img", le_bytes(uniform(w, h, 6000)));
  work_.write("delta.img", datagen::delta_rows(w, h, uniform(w, h, 6000), true));
  // The line of the square image with the numbers after the corners (low
  // and high display value, width, height, data offset, pixel type) and the
  // name as given.
  const auto with_numbers = [&](const std::string& numbers) {
    return line(1000, 11000, w, h, 0, 1, "x").substr(0, IMAGE_RANGE_COLUMN) + numbers;
  };
  // The messages in the words of the language file.
  fs::create_directories(data_ + "/text");
  fs::copy_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat", data_ + "/text/strings.dat");
  get_text_ptr(-1);
  const struct {
    const char* what;
    std::string numbers;
    const char* file;
    std::optional<std::string> reason;  // what the message says after the file's name
  } cases[] = {
      {"no width", "1000 11000 0 16 2880 1 ok.fit", "ok.fit", format_text(2304, "%s %ld %ld %ld", "images.dat", 0L, 16L, 2880L)},
      {"a negative width", "1000 11000 -16 16 2880 1 ok.fit", "ok.fit",
       format_text(2304, "%s %ld %ld %ld", "images.dat", -16L, 16L, 2880L)},
      {"no height", "1000 11000 16 0 2880 1 ok.fit", "ok.fit", format_text(2304, "%s %ld %ld %ld", "images.dat", 16L, 0L, 2880L)},
      {"wider than a block", "1000 11000 120001 1 2880 1 ok.fit", "ok.fit",
       format_text(2304, "%s %ld %ld %ld", "images.dat", 120001L, 1L, 2880L)},
      {"a negative data offset", "1000 11000 16 16 -2880 1 ok.fit", "ok.fit",
       format_text(2304, "%s %ld %ld %ld", "images.dat", 16L, 16L, -2880L)},
      // A scan would read 4294967312 as 16 and draw the image.
      {"a width beyond 32 bits", "1000 11000 4294967312 16 2880 1 ok.fit", "ok.fit", format_text(2303, "%s", "images.dat")},
      {"a data offset beyond 64 bits", "1000 11000 16 16 99999999999999999999 1 ok.fit", "ok.fit",
       format_text(2303, "%s", "images.dat")},
      {"a negative display value", "-1 11000 16 16 2880 1 ok.fit", "ok.fit", format_text(2303, "%s", "images.dat")},
      {"display values beyond 32 bits", "4294967296 4294967296 16 16 2880 1 ok.fit", "ok.fit",
       format_text(2303, "%s", "images.dat")},
      {"raw pixels from beyond the end", "1000 11000 16 16 100000 0 raw.img", "raw.img",
       format_text(2305, "%s %ld %ld %ld", "images.dat", 512L, 100000L, 512L)},
      {"more raw rows than the file holds", "1000 11000 16 1000 0 0 raw.img", "raw.img",
       format_text(2305, "%s %ld %ld %ld", "images.dat", 32000L, 0L, 512L)},
      {"delta rows from beyond the end", "1000 11000 16 16 100000 3 delta.img", "delta.img",
       format_text(2305, "%s %ld %ld %ld", "images.dat", 64L, 100000L, 544L)},
      {"more delta rows than the file can hold", "1000 11000 16 1000 0 3 delta.img", "delta.img",
       format_text(2305, "%s %ld %ld %ld", "images.dat", 4000L, 0L, 544L)},
  };
  ASSERT_EQ(testing_support::read_file(work_.file("delta.img")).size(), 544u) << "16 plain rows of 2 + 32 bytes";
  DISPLAY_PALETTE[15] = 0xFFFFFF;
  register_message_box(record_message);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    forget_checked_working_copies();
    messages.clear();
    const std::string text = with_numbers(c.numbers);
    platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
    EXPECT_EQ(draw_line(dc, text), -2);
    EXPECT_EQ(draw_line(dc, text), -2);
    EXPECT_EQ(grey(dc, centre()), 0) << "no pixels drawn";
    // The outline along the top edge.
    ImageListLine img{};
    ASSERT_EQ(parse_image_line(chart_, &img, text.c_str()), 0);
    const int mx = int((img.pixel[0][0] + img.pixel[1][0]) / 2), my = int(img.pixel[0][1]);
    int lit = 0;
    for (int dy = -1; dy <= 1; ++dy) lit += dc.get_pixel(mx, my + dy) != 0;
    EXPECT_GT(lit, 0) << "the outline";
    EXPECT_EQ(messages.size(), 1u) << "told once";
    ASSERT_TRUE(c.reason.has_value());
    if (messages.empty()) continue;
    EXPECT_EQ(messages[0], format_text(TEXT_FILE_REFUSED_WITH_REASON, "%s %s", c.file, c.reason->c_str()));
  }
  register_message_box(nullptr);
  get_text_ptr(-1);
}

TEST_F(ImageLayerTest, AnIdentifyPassFindsTheImageAtACorner) {
  const std::string text = line(900, 12000, 16, 16, 2880, 1, "pic.fit");
  work_.write("images.dat", "# first line\n" + text + "\n");
  ImageListLine img{};
  ASSERT_EQ(parse_image_line(chart_, &img, text.c_str()), 0);
  chart_->identify_pass = 1;
  chart_->lower_bound = -1.0;
  chart_->best_distance = 10000.0;
  chart_->found = FoundObject{};
  chart_->found.click_x = int16_t(img.pixel[3][0]);
  chart_->found.click_y = int16_t(chart_->height - int(img.pixel[3][1]));
  EXPECT_EQ(draw_image_list(chart_, "images.dat", 0), 0);
  chart_->identify_pass = 0;
  const FoundObject& f = chart_->found;
  EXPECT_EQ(f.type, FOUND_IMAGE);
  EXPECT_STREQ(f.text, "pic.fit");
  EXPECT_STREQ(f.text + std::strlen(f.text) + 1, "images.dat");
  EXPECT_EQ(f.aux[0], 16);
  EXPECT_EQ(f.aux[1], 16);
  EXPECT_EQ(f.aux[2], 1) << "the line index counts the comment";
  EXPECT_EQ(f.aux[3], 900);
  EXPECT_EQ(f.number, 12000);
}

// ---------------------------------------------------------------- the cache and compressed plates

TEST_F(ImageLayerTest, TheCacheDeletesTheOldestExpandedPlateOnly) {
  for (const char* n : {"0000000a", "0000000b", "0000000c", "0000000d"}) work_.write(std::string(n) + ".fit", "x");
  work_.write("userplat.fit", "the user's");
  // A damaged cache list: the name that is not of the cache's form goes.
  work_.write(IMAGE_CACHE_FILE, "userplat0000000c");
  touch_image_cache(3, "0000000b");
  touch_image_cache(3, "0000000a");
  touch_image_cache(3, "userplat");  // never a cache entry
  touch_image_cache(3, "0000000d");
  EXPECT_FALSE(fs::exists(work_.file("0000000c.fit")));
  for (const char* n : {"0000000a", "0000000b", "0000000d", "userplat"})
    EXPECT_TRUE(fs::exists(work_.file(std::string(n) + ".fit"))) << n;
  touch_image_cache(3, nullptr);
  EXPECT_EQ(work_.read(IMAGE_CACHE_FILE), "0000000d0000000a0000000b");
  // Read back on the next use; touching a listed name moves it forward.
  touch_image_cache(3, "0000000b");
  touch_image_cache(3, nullptr);
  EXPECT_EQ(work_.read(IMAGE_CACHE_FILE), "0000000b0000000d0000000a");
}

TEST_F(ImageLayerTest, ACompressedPlateIsExpandedOnceAndDrawn) {
  const int w = 24, h = 20;
  std::vector<uint16_t> pixels(size_t(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t(6000 + (i % 7) * 3);
  const std::string plate = datagen::hcompress_plate(w, h, pixels);
  ASSERT_FALSE(plate.empty());
  std::string damaged = plate;
  damaged[0] = 'x';
  const auto entries = datagen::write_lump(data_ + "/images/imgda005.lmp", {plate, plate, damaged});
  ASSERT_EQ(entries.size(), 3u);
  ASSERT_EQ(entries[1].offset, 1024);

  char name[64];
  std::snprintf(name, sizeof name, "#5:%ld,%ld", entries[1].offset, entries[1].length);
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  ASSERT_EQ(draw_line(dc, line(1000, 11000, w, h, 2880, 1, name)), 0);
  EXPECT_EQ(grey(dc, centre()), 128);
  ASSERT_TRUE(fs::exists(work_.file("05000001.fit")));
  // The expanded file holds the plate's pixels exactly.
  const std::string fit = work_.read("05000001.fit");
  ASSERT_GE(fit.size(), 2880u + pixels.size() * 2);
  for (size_t i = 0; i < pixels.size(); i += 37) {
    const uint16_t raw = uint16_t((uint8_t(fit[2880 + 2 * i]) << 8) | uint8_t(fit[2880 + 2 * i + 1]));
    EXPECT_EQ(raw ^ 0x8000, pixels[i]);
  }
  touch_image_cache(3, nullptr);
  EXPECT_EQ(work_.read(IMAGE_CACHE_FILE), "05000001");

  // A stream that is not one, and one that runs past its lump: no ".fit"
  // is left, the outline stands for the image, and the user is told once
  // which plate it is, however often the chart is drawn.
  fs::create_directories(data_ + "/text");
  fs::copy_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat", data_ + "/text/strings.dat");
  get_text_ptr(-1);
  messages.clear();
  register_message_box(record_message);
  std::snprintf(name, sizeof name, "#5:%ld,%ld", entries[2].offset, entries[2].length);
  EXPECT_EQ(draw_line(dc, line(1000, 11000, w, h, 2880, 1, name)), -2);
  EXPECT_EQ(draw_line(dc, line(1000, 11000, w, h, 2880, 1, name)), -2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], *format_text(2560, "%ld %s", entries[2].offset, "images\\imgda005.lmp"));
  std::snprintf(name, sizeof name, "#5:%ld,%ld", entries[0].offset, 1000000L);
  EXPECT_EQ(draw_line(dc, line(1000, 11000, w, h, 2880, 1, name)), -2);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[1].find("byte 0 of images\\imgda005.lmp"), std::string::npos) << messages[1];
  register_message_box(nullptr);
  get_text_ptr(-1);
  EXPECT_EQ(draw_line(dc, line(1000, 11000, w, h, 2880, 1, "#6:0,100")), -2) << "no such lump";
  for (const auto& e : fs::directory_iterator(work_.path())) {
    const std::string f = e.path().filename().string();
    EXPECT_TRUE(f == "05000001.fit" || f.find(".fit") == std::string::npos) << f;
  }
}

// Plates of several shapes (odd sides, one row, one column) and contents
// (flat, smooth, noise over the whole 16-bit range): our decoder gives back
// exactly what the compressor was handed.
TEST(HCompressedStream, ExpandsWhatTheCompressorWrote) {
  struct Case {
    int width, height;
    int kind;  // 0 flat, 1 smooth, 2 noise
  } cases[] = {{8, 8, 0}, {24, 20, 1}, {64, 33, 2}, {33, 64, 2}, {1, 7, 2}, {7, 1, 2},
               {17, 3, 1}, {5, 5, 2}, {2, 2, 2}, {100, 61, 2}};
  uint32_t seed = 12345;
  for (const Case& c : cases) {
    std::vector<uint16_t> pixels(size_t(c.width) * size_t(c.height));
    for (size_t i = 0; i < pixels.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      pixels[i] = c.kind == 0 ? 500 : c.kind == 1 ? uint16_t(3000 + 11 * (i % size_t(c.width)) + 7 * (i / size_t(c.width)))
                                                 : uint16_t(seed >> 16);
    }
    const std::string stream = datagen::hcompress_plate(c.width, c.height, pixels);
    ASSERT_FALSE(stream.empty());
    std::vector<uint16_t> out;
    int w = 0, h = 0;
    ASSERT_EQ(expand_hcompressed(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), out, &w, &h), 0)
        << c.width << " x " << c.height;
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(out, pixels) << c.width << " x " << c.height;
  }
}

TEST(HCompressedStream, DamagedStreamsAreRefusedWithinTheirBytes) {
  std::vector<uint16_t> pixels(64 * 33);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t(2000 + (i * 7919) % 4001);
  const std::string good = datagen::hcompress_plate(64, 33, pixels);
  std::vector<uint16_t> out;
  int w = 0, h = 0;
  auto expand = [&](const std::string& s) {
    return expand_hcompressed(reinterpret_cast<const uint8_t*>(s.data()), s.size(), out, &w, &h);
  };
  ASSERT_EQ(expand(good), 0);
  std::string huge = good;
  huge[2] = 0x7F;  // a side of two thousand million
  std::string zero = good;
  std::memset(zero.data() + 2, 0, 4);
  std::string planes = good;
  planes[22] = char(40);  // more bit planes than a 32-bit value has
  for (const std::string& s : {huge, zero, planes, std::string("\xDD\x99"), good.substr(0, 24)})
    EXPECT_EQ(expand(s), -1);
  // A stream cut anywhere ends before its last bit.
  for (size_t cut = 25; cut < good.size(); cut += 7) EXPECT_EQ(expand(good.substr(0, cut)), -1) << cut;
  // Every one-byte change of the bit planes is expanded or refused, never
  // read beyond the stream (the sanitizer tree sees to that).
  int refused = 0;
  for (size_t at = 25; at < good.size(); ++at) {
    std::string changed = good;
    changed[at] = char(changed[at] ^ 0x5A);
    refused += expand(changed) != 0;
  }
  EXPECT_GT(refused, 0);
}

// ---------------------------------------------------------------- cycling

TEST_F(ImageLayerTest, CyclingMovesTheFirstImageOnTheChartToTheEnd) {
  ImageCorner far[4] = {{200, 10}, {199, 10}, {200, 9}, {199, 9}};
  const std::string a = line(1, 2, 4, 4, 0, 1, "a.fit", true);
  const std::string off = datagen::image_list_line(far, 1, 2, 4, 4, 0, 1, "off.fit");
  const std::string b = line(1, 2, 4, 4, 0, 1, "b.fit");
  work_.write("images.dat", "# list\r\n" + a + "\r\n" + off + "\r\n" + b + "\r\n");
  EXPECT_EQ(cycle_image_list(chart_, "images.dat"), 2);
  EXPECT_EQ(work_.read("images.dat"), "# list\r\n" + off + "\r\n" + b + "\r\n" + a + "\r\n")
      << "the user's 'd' stays with its line";
  // One image on the chart: the list stays as it is.
  work_.write("one.dat", a + "\n" + off + "\n");
  EXPECT_EQ(cycle_image_list(chart_, "one.dat"), 1);
  EXPECT_EQ(work_.read("one.dat"), a + "\n" + off + "\n");
  EXPECT_EQ(cycle_image_list(chart_, "none.dat"), -1);
  EXPECT_EQ(cycle_image_list(chart_, "../images.dat"), -1);
}

// ---------------------------------------------------------------- survey plates

TEST(SurveyPlates, TheSouthernSetLiesBelowTheBoundary) {
  struct Case {
    double ra_hours, dec, south;
  } cases[] = {{0, -13.6, 0}, {0, -13.8, 1}, {12, -15.2, 0}, {12, -15.4, 1}, {6, -14.4, 0}, {6, -14.6, 1}};
  for (const Case& c : cases) {
    const double p[2] = {-c.ra_hours * angles::RADIANS_PER_HOUR, c.dec * angles::RADIANS_PER_DEGREE};
    EXPECT_EQ(is_south_plate(p), c.south) << c.ra_hours << " " << c.dec;
  }
}

class SurveyPlateTest : public ImageLayerTest {};

TEST_F(SurveyPlateTest, TheNearestPlateWithinItsReachIsFound) {
  // Plates about 10h +20: 4.4999 degrees north, 2 degrees south-east, a
  // comment record nearer than either, and 4.5001 degrees west.
  std::string list = datagen::plate_list_record(10.0, 24.4999, 101) + datagen::plate_list_record(10.1, 18.5, 102);
  std::string comment = datagen::plate_list_record(10.0, 20.0, 103);
  comment[0] = '#';
  list += comment + datagen::plate_list_record(10.0, 15.4999, 104);
  ASSERT_TRUE(datagen::write_bytes(data_ + "/realsky/hi_comp.lis", list));
  const double p[2] = {angles::TWO_PI - 10.0 * angles::RADIANS_PER_HOUR, 20.0 * angles::RADIANS_PER_DEGREE};
  char record[PLATE_RECORD_SIZE + 1];
  double centre[2];
  EXPECT_EQ(find_realsky_plate(record, p, centre), 102);
  EXPECT_EQ(std::string(record), list.substr(PLATE_RECORD_SIZE, PLATE_RECORD_SIZE));
  EXPECT_NEAR(centre[0], angles::TWO_PI - (10.1 - 0.0) * angles::RADIANS_PER_HOUR, 1e-5);
  EXPECT_NEAR(centre[1], 18.5 * angles::RADIANS_PER_DEGREE, 1e-5);

  // Only plates beyond 4.5 degrees: none.
  ASSERT_TRUE(datagen::write_bytes(data_ + "/realsky/hi_comp.lis", datagen::plate_list_record(10.0, 24.5001, 7)));
  fs::remove(work_.file("hi_comp.lis"));
  EXPECT_EQ(find_realsky_plate(nullptr, p, nullptr), -2);
  const double south[2] = {1.0, -40.0 * angles::RADIANS_PER_DEGREE};
  EXPECT_EQ(find_realsky_plate(nullptr, south, nullptr), -1) << "no southern list";
}

TEST_F(SurveyPlateTest, ARequestRunsTheExtractorWhichAddsItsPlate) {
  chart_->data_drive = 'G';
  work_.write(DSS_ENVIRONMENT_FILE, "PLATES=E:\\realsky\\hi_comp.lis\r\nOUT=C:\\dss\\a:b\r\n");
  const double p[2] = {angles::TWO_PI - 83.8 * angles::RADIANS_PER_DEGREE, -25.5 * angles::RADIANS_PER_DEGREE};
  ASSERT_EQ(request_dss_image(chart_, p, "", 12.0, 9.0), 0);
  EXPECT_EQ(work_.read(DSS_ENVIRONMENT_FILE), "PLATES=G:\\realsky\\hi_coms.lis\r\nOUT=G:\\dss\\a:b\r\n")
      << "drive letters and the plate set; no other character of a path";
  const std::string request = work_.read(DSS_REQUEST_FILE);
  EXPECT_EQ(request.substr(0, 5), "0001 ");
  EXPECT_EQ(request.substr(31, 15), "  12.00    9.00");
  EXPECT_EQ(request.find_first_not_of("0123456789-. "), std::string::npos) << request;

  // The extractor's plate comes back through realsky.dat.
  const std::string list = work_.file(REALSKY_LIST);
  for (int i = 0; i < 200 && !(fs::exists(list) && fs::file_size(list) > 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto lines = testing_support::read_lines(list);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_GT(lines[0].size(), size_t(REALSKY_NAME_COLUMN));
  EXPECT_EQ(lines[0].substr(REALSKY_NAME_COLUMN), "dss001.fit");
  PlateSolution s;
  ASSERT_EQ(read_plate_header(&s, work_.file("dss001.fit").c_str()), 0);
  EXPECT_NEAR(s.centre_ra * angles::DEGREES_PER_RADIAN, 83.8, 0.01);
  EXPECT_NEAR(s.centre_dec * angles::DEGREES_PER_RADIAN, -25.5, 0.01);
  EXPECT_EQ(s.naxis1, int(12 * 60 / 1.7));

  // The counter wraps after 999; a size of 0 by 0 keeps the last one.
  std::string next = request;
  next.replace(1, 3, "999");
  work_.write(DSS_REQUEST_FILE, next);
  fs::remove(list);
  ASSERT_EQ(request_dss_image(chart_, p, " -1", 0.0, 0.0), 0);
  const std::string again = work_.read(DSS_REQUEST_FILE);
  EXPECT_EQ(again.substr(0, 4), "0000");
  EXPECT_EQ(again.substr(31, 15), "  12.00    9.00");
  EXPECT_EQ(work_.read(DSS_ENVIRONMENT_FILE).substr(7, 1), "1") << "option -1 names drive 1";
  for (int i = 0; i < 200 && !(fs::exists(list) && fs::file_size(list) > 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(work_.file("dss000.fit")));

  fs::remove(work_.file(DSS_ENVIRONMENT_FILE));
  fs::remove(work_.file(DSS_REQUEST_FILE));
  EXPECT_EQ(request_dss_image(chart_, p, "", 1.0, 1.0), -1);
  EXPECT_FALSE(fs::exists(work_.file(DSS_REQUEST_FILE))) << "nothing is written without environ.dat";
}

// The extractor itself refuses a field wider than the sky or not a number
// (which it once turned into a side in pixels past the range of an int),
// writing nothing; the widest field it takes gives its largest plate.
TEST_F(SurveyPlateTest, TheExtractorRefusesAFieldBeyondTheSky) {
  const std::optional<std::string> extractor = platform::find_program("get_dss");
  ASSERT_TRUE(extractor.has_value());
  const std::string head = "0007 05 35 12.00  -05 23 00.0  ";
  const struct {
    const char* size;
    int status;
  } cases[] = {
      {"1e300 9.00", 1}, {"9.00 1e300", 1}, {"inf 9.00", 1}, {"nan 9.00", 1}, {"10800.01 9", 1},
      {"-5 9.00", 1},    {"10800 10800", 0},
  };
  platform::ProgramOptions wait;
  wait.wait = true;
  wait.timeout_ms = 20000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    fs::remove(work_.file("dss007.fit"));
    work_.write(DSS_REQUEST_FILE, head + c.size + std::string(20, ' ') + "\r\n");
    const platform::ProgramResult ran = platform::start_program({*extractor}, wait);
    ASSERT_TRUE(ran.ended);
    EXPECT_EQ(ran.signal, 0);
    EXPECT_EQ(ran.exit_status, c.status);
    EXPECT_EQ(fs::exists(work_.file("dss007.fit")), c.status == 0);
  }
  PlateSolution s;
  ASSERT_EQ(read_plate_header(&s, work_.file("dss007.fit").c_str()), 0);
  EXPECT_EQ(s.naxis1, 1024);
}

TEST_F(SurveyPlateTest, APurgeDeletesOnlyTheExtractedImages) {
  for (const char* f : {"x1.fit", "mine.fit", "keep.fit"}) work_.write(f, "x");
  fs::create_directories(work_.file("sub"));
  work_.write("sub/deep.fit", "x");
  work_.write("realsky.dat", line(1, 2, 4, 4, 0, 1, "x1.fit") + "\n" + line(1, 2, 4, 4, 0, 1, "mine.fit", true) + "\n" +
                                 line(1, 2, 4, 4, 0, 1, "sub\\deep.fit") + "\n" +
                                 line(1, 2, 4, 4, 0, 1, "../keep.fit") + "\n");
  EXPECT_EQ(purge_realsky_cache(), 0);
  EXPECT_FALSE(fs::exists(work_.file("x1.fit")));
  EXPECT_FALSE(fs::exists(work_.file("realsky.dat")));
  EXPECT_TRUE(fs::exists(work_.file("mine.fit"))) << "a plate marked 'd' is the user's";
  EXPECT_TRUE(fs::exists(work_.file("sub/deep.fit")));
  EXPECT_TRUE(fs::exists(work_.file("keep.fit")));
  EXPECT_EQ(purge_realsky_cache(), -1);
}

TEST_F(ImageLayerTest, TheSurveyTilesDrawTheirListsWithTheChartRange) {
  // The tile of the 10-band tiling that holds the chart centre.
  PackedRaDec lo, hi;
  const double c[2] = {chart_->projection.centre_ra, chart_->projection.centre_dec};
  pack_ra_dec(&lo, c);
  hi = lo;
  int16_t tile = -1;
  ASSERT_EQ(list_sky_tiles(&lo, &hi, 10, &tile, nullptr), 1);
  datagen::write_fits(work_.file("t.fit"), 8, 8, uniform(8, 8, 6000));
  char idx[64];
  std::snprintf(idx, sizeof idx, "/images/imgda%03d.idx", int(tile));
  ASSERT_TRUE(datagen::write_bytes(data_ + idx, line(0, 65535, 8, 8, 2880, 1, "t.fit") + "\n"));
  chart_->image_limits = {1000, 11000};
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  reset_pen_state();
  chart_->device->dc = &dc;
  EXPECT_EQ(draw_image_tiles(chart_, &lo, &hi), 0);
  chart_->device->dc = nullptr;
  EXPECT_EQ(grey(dc, centre()), 128);
  EXPECT_TRUE(fs::exists(work_.file(std::string(idx).substr(8)))) << "the tile list is copied to the working folder";
}

}  // namespace
