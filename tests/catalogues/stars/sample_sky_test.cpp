// Charts of the sample data set that the build makes from kstars-data.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalogues/sky/gsc_regions.h"
#include "catalogues/stars/tycho_layer.h"
#include "engine/chart/chart.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/pipeline/redraw.h"
#include "engine/sky/projection.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "tests/catalogues/gsc_fixture.h"
#include "tests/catalogues/sample_chart_fixture.h"
#include "tests/support/ghostscript.h"
#include "tools/sample-data/sample_stars.h"

namespace {

const std::filesystem::path kPictureDir = ZORVA_PICTURE_DIR;

struct OrionStar {
  const char* name;
  double ra, dec;  // J2000 place of the kstars list, degrees
  double v;
};

double hms(int h, int m, double s) { return 15.0 * (h + m / 60.0 + s / 3600.0); }
double dms(int sign, int d, int m, double s) { return sign * (d + m / 60.0 + s / 3600.0); }

// Brightest first.
const OrionStar kOrion[] = {
    {"Rigel", hms(5, 14, 32.27), dms(-1, 8, 12, 5.9), 0.18},
    {"Betelgeuse", hms(5, 55, 10.31), dms(1, 7, 24, 25.4), 0.45},
    {"Alnilam", hms(5, 36, 12.81), dms(-1, 1, 12, 6.9), 1.69},
    {"Alnitak", hms(5, 40, 45.52), dms(-1, 1, 56, 33.3), 1.74},
    {"Mintaka", hms(5, 32, 0.40), dms(-1, 0, 17, 56.7), 2.25},
};

class SampleSkyTest : public sample_testing::SampleOrionChartTest {
 protected:
  std::pair<int, int> pixel_of(const OrionStar& s) const {
    const double radec[2] = {angles::TWO_PI - s.ra * angles::RADIANS_PER_DEGREE, s.dec * angles::RADIANS_PER_DEGREE};
    double xy[2];
    EXPECT_EQ(project_point(&chart_->projection, xy, radec), 0);
    return {int(std::trunc(xy[0])), int(std::trunc(chart_->height - xy[1]))};
  }
};

TEST_F(SampleSkyTest, OrionIsDrawnWhereTheProjectionPutsItsStars) {
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  chart_->device->dc = &dc;
  ASSERT_EQ(redraw_chart(chart_), 0);
  chart_->device->dc = nullptr;
  std::filesystem::create_directories(kPictureDir);
  const std::string picture = (kPictureDir / "sample_orion.png").string();
  EXPECT_TRUE(dc.image()->save(QString::fromStdString(picture), "PNG")) << picture;

  const uint32_t background = dc.get_pixel(0, 0);
  std::vector<int> areas;
  for (const OrionStar& s : kOrion) {
    SCOPED_TRACE(s.name);
    const auto [x, y] = pixel_of(s);
    ASSERT_TRUE(x >= 8 && x < chart_->width - 8 && y >= 8 && y < chart_->height - 8);
    EXPECT_NE(dc.get_pixel(x, y), background) << "the disc covers the star's pixel";
    // The disc's area: the lit pixels within 7 of the star (the neighbours
    // of the belt stars lie farther away).
    int area = 0;
    for (int dy = -7; dy <= 7; ++dy)
      for (int dx = -7; dx <= 7; ++dx)
        if (dx * dx + dy * dy <= 49) area += dc.get_pixel(x + dx, y + dy) != background;
    areas.push_back(area);
  }
  for (size_t i = 1; i < areas.size(); ++i) EXPECT_GE(areas[i - 1], areas[i]) << kOrion[i].name;
  EXPECT_GT(areas[1], areas[4]) << "Betelgeuse is larger than Mintaka";
  EXPECT_GT(areas[4], 0);
}

// Orion with its stars' names and Bayer letters, as a screen picture and as
// a PostScript page rendered by gs; both are saved for a person to look at.
TEST_F(SampleSkyTest, OrionIsLabelledOnScreenAndOnPaper) {
  chart_->display_flags |= LABEL_BAYER | LABEL_COMMON_NAME;
  chart_->element_colours[ELEMENT_STAR_NAME] = 15;
  std::filesystem::create_directories(kPictureDir);

  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  OutputDevice* dev = chart_->device;
  // The chart was made before the data folder was the sample's.
  if (!dev->font_bitmap) dev->font_bitmap = load_bitmap_font("bitfont");
  ASSERT_NE(dev->font_bitmap, nullptr);
  dev->dc = &dc;
  draw_text(dev, "", 0, 0, TEXT_MEASURE_FONT);
  ASSERT_GT(dev->char_avg_width, 0);
  ASSERT_EQ(redraw_chart(chart_), 0);
  dev->dc = nullptr;
  const std::string picture = (kPictureDir / "sample_orion_labels.png").string();
  EXPECT_TRUE(dc.image()->save(QString::fromStdString(picture), "PNG")) << picture;

  // Text lies to the right of Betelgeuse and Rigel (their labels' first
  // positions), in the label colour, which no star disc has.
  const uint32_t label_colour = DISPLAY_PALETTE[15];
  for (const OrionStar& s : {kOrion[0], kOrion[1]}) {
    SCOPED_TRACE(s.name);
    const auto [x, y] = pixel_of(s);
    int text = 0;
    for (int dy = -30; dy <= 30; ++dy)
      for (int dx = -60; dx <= 90; ++dx) text += dc.get_pixel(x + dx, y + dy) == label_colour;
    EXPECT_GT(text, 20);
  }

  // The same chart as a PostScript page.
  const std::string page = (kPictureDir / "sample_orion_labels.ps").string();
  std::FILE* fp = std::fopen(page.c_str(), "w");
  ASSERT_TRUE(fp);
  PsSavedState saved{};
  const int32_t width = chart_->width, height = chart_->height;
  // 640 x 480 pixels become 6400 x 4800 units of 1/600 inch.
  // (The new size takes the scale of the zoom level; the test's own scale
  // is set again after it.)
  const double scale = chart_->projection.scale;
  set_chart_pixel_size(chart_, width * 10, height * 10);
  chart_->projection.scale = scale * 10.0;
  init_projection(&chart_->projection);
  begin_ps_page(dev, fp, {width * 10, height * 10, 0, 0, 1}, &saved);
  ASSERT_EQ(redraw_chart(chart_), 0);
  end_ps_page(dev, saved);
  std::fclose(fp);
  set_chart_pixel_size(chart_, width, height);
  chart_->projection.scale = scale;
  init_projection(&chart_->projection);
  std::FILE* in = std::fopen(page.c_str(), "r");
  ASSERT_TRUE(in);
  std::string text;
  for (int ch; (ch = std::fgetc(in)) != EOF;) text += char(ch);
  std::fclose(in);
  EXPECT_NE(text.find("(Betelgeuse) show"), std::string::npos);
  EXPECT_NE(text.find("(Rigel) show"), std::string::npos);
  const std::string png = (kPictureDir / "sample_orion_labels_page.png").string();
  ASSERT_TRUE(
      testing_support::render_with_ghostscript(page, png, 72, "pnggray", {"-sPAPERSIZE=letter", "-dFIXEDMEDIA"}));
  const QImage paper(QString::fromStdString(png));
  ASSERT_FALSE(paper.isNull());
  long ink = 0;
  for (int y = 0; y < paper.height(); ++y)
    for (int x = 0; x < paper.width(); ++x) ink += qGray(paper.pixel(x, y)) < 128;
  EXPECT_GT(ink, 500) << "stars and labels on the page";
}

// Bayer letters alone: Betelgeuse gets its letter beside it, which is not
// there without a label flag.
TEST_F(SampleSkyTest, BayerLetterLabelsBetelgeuse) {
  constexpr uint32_t kLabels = LABEL_SAO | LABEL_BAYER | LABEL_FLAMSTEED | LABEL_HD | LABEL_HIP | LABEL_BRIGHT_STAR |
                               LABEL_PPM | LABEL_STAR_NUMBER | LABEL_COMMON_NAME;
  chart_->element_colours[ELEMENT_STAR_NAME] = 15;
  OutputDevice* dev = chart_->device;
  if (!dev->font_bitmap) dev->font_bitmap = load_bitmap_font("bitfont");
  ASSERT_NE(dev->font_bitmap, nullptr);
  auto label_pixels = [&](uint32_t labels) {
    chart_->display_flags = (chart_->display_flags & ~kLabels) | labels;
    platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
    dev->dc = &dc;
    draw_text(dev, "", 0, 0, TEXT_MEASURE_FONT);
    EXPECT_EQ(redraw_chart(chart_), 0);
    dev->dc = nullptr;
    const uint32_t label_colour = DISPLAY_PALETTE[15];
    const auto [x, y] = pixel_of(kOrion[1]);
    int text = 0;
    for (int dy = -20; dy <= 20; ++dy)
      for (int dx = -40; dx <= 40; ++dx) text += dc.get_pixel(x + dx, y + dy) == label_colour;
    return text;
  };
  const int none = label_pixels(0);
  EXPECT_GT(label_pixels(LABEL_BAYER), none + 5) << none;
}

TEST_F(SampleSkyTest, IdentifyFindsBetelgeuseByName) {
  const auto [x, y] = pixel_of(kOrion[1]);
  chart_->identify_pass = 1;
  chart_->lower_bound = 0.0;
  chart_->found.click_x = int16_t(x + 2);
  chart_->found.click_y = int16_t(chart_->height - y - 1);
  draw_chart_layers(chart_);
  chart_->identify_pass = 0;
  const FoundObject& f = chart_->found;
  ASSERT_EQ(f.type, FOUND_TYCHO_STAR);
  EXPECT_STREQ(f.text + TYCHO_STAR_NAME_OFFSET, "Betelgeuse");
  EXPECT_EQ(f.magnitude, 45);
  EXPECT_STREQ(f.catalogue_code, "Ori");
  EXPECT_EQ(f.messier, 1);     // alpha
  EXPECT_EQ(f.ids[2], 39801);  // HD, from the binary star files
  EXPECT_STREQ(f.text + TYCHO_STAR_SPECTRAL_OFFSET, "M2");
  // The stored J1991.25 place and its motion in whole mas/yr bring the star
  // back to its J2000 place within a few mas.
  EXPECT_NEAR(f.ra, angles::TWO_PI - kOrion[1].ra * angles::RADIANS_PER_DEGREE, 5e-8);
  EXPECT_NEAR(f.dec, kOrion[1].dec * angles::RADIANS_PER_DEGREE, 5e-8);
  // The star can be found again by its Tycho identifier.
  TychoStar s;
  ASSERT_EQ(find_tycho_star(f.aux[0], f.aux[1], 0, &s), 0);
  EXPECT_STREQ(s.name, "Betelgeuse");
}

}  // namespace
