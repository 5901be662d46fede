// Pixel rows on colour, two-colour, printing and PostScript devices.
#include "engine/drawing/pixel_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "platform/drawing/raster_context.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Colour;
using platform::RasterContext;

constexpr Colour kBlack = 0x000000, kWhite = 0xFFFFFF;

class PixelRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&dev_, 0, sizeof dev_);
    dev_.colour_count = 1 << 24;
    dev_.dc = &dc_;
    dc_.set_text_colour(kBlack);
    dc_.set_background_colour(kWhite);
    root_.make_folder("work");
    cwd_ = std::make_unique<testing_support::ScopedCurrentDir>(root_.file("work"));
    set_data_dir_list(root_.file("data"));
  }
  void TearDown() override {
    get_setting(nullptr);
    set_data_dir_list("");
    cwd_.reset();
  }
  // The dither setting, through the settings file of the working folder.
  void set_matrix_dither(bool on) {
    const char* text = on ? "MATRIX_DITHER=1\n" : "NOTHING=\n";
    get_setting(nullptr);
    root_.write("data/text/zorva.dat", text);
    root_.write("work/zorva.dat", text);
  }
  // A row of n equal grey pixels at (x, y).
  void grey_row(int x, int y, int n, uint8_t level) {
    std::vector<uint8_t> row(static_cast<size_t>(n), level);
    draw_grey_row(&dev_, x, y, n, row.data());
  }
  // The row's pixels as a string of 'W' (white) and 'B' (black).
  std::string pattern(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += dc_.get_pixel(x + i, y) == kWhite ? 'W' : 'B';
    return s;
  }

  testing_support::TempDir root_;
  std::unique_ptr<testing_support::ScopedCurrentDir> cwd_;
  RasterContext dc_{16, 16, 0x808080};
  OutputDevice dev_;
};

TEST_F(PixelRowTest, ColourRowLandsAsItIsAndInvertsTwiceToNothing) {
  uint8_t rgb[6] = {0x10, 0x20, 0x30, 0xFF, 0x00, 0x80};
  draw_pixel_row(&dev_, 3, 4, 2, rgb);
  EXPECT_EQ(dc_.get_pixel(3, 4), 0x302010u);
  EXPECT_EQ(dc_.get_pixel(4, 4), 0x8000FFu);
  EXPECT_EQ(dc_.get_pixel(5, 4), 0x808080u) << "nothing beyond the row";
  EXPECT_EQ(dev_.true_colour, 1);

  dev_.text_mode = 1;  // XOR drawing
  for (int k = 0; k < 2; ++k) {
    uint8_t again[6] = {0x10, 0x20, 0x30, 0xFF, 0x00, 0x80};
    draw_pixel_row(&dev_, 3, 5, 2, again);
    if (k == 0) {
      EXPECT_EQ(dc_.get_pixel(3, 5), 0x302010u ^ 0x808080u);
    }
  }
  EXPECT_EQ(dc_.get_pixel(3, 5), 0x808080u);
  EXPECT_EQ(dc_.get_pixel(4, 5), 0x808080u);
}

TEST_F(PixelRowTest, NightVisionShowsWhiteAsPureRed) {
  dev_.colour_mode = 2;
  grey_row(0, 0, 3, 255);
  EXPECT_EQ(dc_.get_pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(dc_.get_pixel(2, 0), 0x0000FFu);
}

TEST_F(PixelRowTest, PostScriptAndEmptyRowsDrawNothing) {
  std::FILE* ps = std::tmpfile();
  ASSERT_NE(ps, nullptr);
  dev_.ps_file = ps;
  grey_row(0, 0, 4, 255);
  uint8_t rgb[3] = {255, 255, 255};
  draw_pixel_row(&dev_, 0, 1, 1, rgb);
  EXPECT_EQ(std::ftell(ps), 0L);
  std::fclose(ps);
  dev_.ps_file = nullptr;
  draw_pixel_row(&dev_, 0, 2, 0, rgb);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) EXPECT_EQ(dc_.get_pixel(x, y), 0x808080u);
}

TEST_F(PixelRowTest, ErrorDiffusionOnATwoColourDeviceByHand) {
  dev_.colour_count = 2;
  set_matrix_dither(false);
  // A quarter grey (64 a channel, sum 192) in a 4 x 4 block from (1, 0).
  // Each row starts with the error (bayer_threshold(1, y) >> 8) - 765:
  // thresholds 192, 64, 224, 96 for rows 0..3, and every pixel adds 192,
  // turning white (and giving back 765) once the error reaches 0.
  const char* expected[4] = {"BBWB", "BBBW", "BBWB", "BBBW"};
  for (int y = 0; y < 4; ++y) {
    grey_row(1, y, 4, 64);
    EXPECT_EQ(pattern(1, y, 4), expected[y]) << "row " << y;
  }
  EXPECT_EQ(dc_.get_pixel(0, 0), 0x808080u) << "the row starts at its x";
  EXPECT_EQ(dc_.get_pixel(5, 0), 0x808080u) << "and ends after n pixels";
  // Sum 765 is white throughout, 0 black, and 382 comes out about half white
  // beginning with a black pixel.
  grey_row(0, 8, 16, 255);
  EXPECT_EQ(pattern(0, 8, 16), std::string(16, 'W'));
  grey_row(0, 9, 16, 0);
  EXPECT_EQ(pattern(0, 9, 16), std::string(16, 'B'));
  std::vector<uint8_t> half(48);
  for (int i = 0; i < 16; ++i) half[3 * i] = 128, half[3 * i + 1] = 127, half[3 * i + 2] = 127;
  draw_pixel_row(&dev_, 0, 10, 16, half.data());
  const std::string row = pattern(0, 10, 16);
  EXPECT_EQ(row[0], 'B');
  const auto whites = std::count(row.begin(), row.end(), 'W');
  EXPECT_GE(whites, 7);
  EXPECT_LE(whites, 9);
}

TEST_F(PixelRowTest, OrderedDitherOnATwoColourDeviceByHand) {
  dev_.colour_count = 2;
  set_matrix_dither(true);
  // Grey 90 (sum 270, 270 / 6 = 45) is white where the 8 x 8 matrix entry
  // is below 45.  Columns 1..4 of rows 0..3 hold 32 8 40 2 / 16 56 24 50 /
  // 44 4 36 14 / 28 52 20 62.
  const char* expected[4] = {"WWWW", "WBWB", "WWWW", "WBWB"};
  for (int y = 0; y < 4; ++y) {
    grey_row(1, y, 4, 90);
    EXPECT_EQ(pattern(1, y, 4), expected[y]) << "row " << y;
  }
  // Mid-grey (384 / 6 = 64) lies above every entry.
  grey_row(0, 6, 16, 128);
  EXPECT_EQ(pattern(0, 6, 16), std::string(16, 'W'));
  // A row starting left of the device takes the matrix by the low three
  // bits of each pixel's coordinates: x -3 .. 4 on row 7, whose columns
  // 0..4 hold 63 31 55 23 61.
  std::vector<uint8_t> row(8, 90);
  draw_grey_row(&dev_, -3, 7, 8, row.data());
  EXPECT_EQ(pattern(0, 7, 5), "BWBWB");
  // Above the device nothing is drawn and nothing read outside the matrix.
  draw_grey_row(&dev_, -3, -9, 8, row.data());
}

TEST_F(PixelRowTest, PrintingInColourCarriesTheError) {
  dev_.output_kind = 1;
  uint8_t rgb[9] = {200, 10, 0, 200, 10, 0, 200, 10, 0};
  draw_pixel_row(&dev_, 0, 0, 3, rgb);
  // The raster sets every colour exactly: nothing to carry.
  EXPECT_EQ(dc_.get_pixel(0, 0), 0x000AC8u);
  EXPECT_EQ(dc_.get_pixel(2, 0), 0x000AC8u);
}

}  // namespace
