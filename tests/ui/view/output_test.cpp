// The view's output: bitmap files of the drawn chart and printed pages.
#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "platform/files/paths.h"
#include "platform/files/working_folder.h"
#include "tests/support/ghostscript.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/shell_fixture.h"
#include "ui/view/chart_bitmap_file.h"

namespace {

using shell_testing::ShellTest;

uint32_t u32_at(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}
uint32_t u16_at(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}

// A picture with a different colour in every pixel (as far as the format
// holds them).
QImage pattern(int width, int height, QImage::Format format) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(40 * x % 256, 90 * y % 256, (x * 7 + y * 50) % 256));
  if (format == QImage::Format_Indexed8) {
    QImage indexed(width, height, QImage::Format_Indexed8);
    indexed.setColorCount(3);
    indexed.setColor(0, qRgb(0, 0, 0));
    indexed.setColor(1, qRgb(255, 0, 0));
    indexed.setColor(2, qRgb(10, 200, 30));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) indexed.setPixel(x, y, (x + y) % 3);
    return indexed;
  }
  if (format == QImage::Format_Mono) {
    QImage mono(width, height, QImage::Format_Mono);
    mono.setColor(0, qRgb(0, 0, 0));
    mono.setColor(1, qRgb(255, 255, 255));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) mono.setPixel(x, y, (x * 3 + y) % 2);
    return mono;
  }
  return image.convertToFormat(format);
}

// ---------------------------------------------------------------- the bitmap file

TEST(BitmapFile, TheLayoutFollowsTheBitmapsDepth) {
  const struct {
    QImage::Format format;
    int width, height;
    uint32_t bits;    // of the file
    uint32_t offset;  // of the pixel rows
    uint32_t row_bytes;
  } cases[] = {
      {QImage::Format_RGB32, 5, 3, 32, 54, 20},         {QImage::Format_RGB32, 1, 2, 32, 54, 4},
      {QImage::Format_BGR888, 5, 2, 24, 54, 16},        {QImage::Format_RGB555, 1, 3, 24, 54, 4},
      {QImage::Format_RGB555, 6, 2, 24, 54, 20},        {QImage::Format_RGB16, 3, 2, 24, 54, 12},
      {QImage::Format_Indexed8, 3, 2, 8, 54 + 1024, 4}, {QImage::Format_Mono, 9, 2, 1, 54 + 8, 4},
  };
  testing_support::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    const QImage image = pattern(c.width, c.height, c.format);
    const std::string file = dir.file("chart.bmp");
    ASSERT_EQ(WriteBmp(image, file.c_str()), 0);
    const std::string b = testing_support::read_file(file);
    const uint32_t image_size = c.row_bytes * c.height;
    ASSERT_EQ(b.size(), c.offset + image_size);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(u32_at(b, 2), b.size());
    EXPECT_EQ(u32_at(b, 6), 0u);
    EXPECT_EQ(u32_at(b, 10), c.offset);
    EXPECT_EQ(u32_at(b, 14), 40u);
    EXPECT_EQ(u32_at(b, 18), static_cast<uint32_t>(c.width));
    EXPECT_EQ(u32_at(b, 22), static_cast<uint32_t>(c.height));
    EXPECT_EQ(u16_at(b, 26), 1u);
    EXPECT_EQ(u16_at(b, 28), c.bits);
    EXPECT_EQ(u32_at(b, 30), 0u);
    EXPECT_EQ(u32_at(b, 34), image_size) << "the image size is that of the rows written";

    QImage back(QString::fromStdString(file));
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back.size(), image.size());
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        QRgb want = image.pixel(x, y);
        if (c.format == QImage::Format_RGB555 || c.format == QImage::Format_RGB16) {
          // Five bits a channel, shifted up by three.
          const QRgb five = image.convertToFormat(QImage::Format_RGB555).pixel(x, y);
          want = qRgb(qRed(five) & 0xF8, qGreen(five) & 0xF8, qBlue(five) & 0xF8);
        }
        EXPECT_EQ(back.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
      }
    }
  }
}

TEST(BitmapFile, SixteenBitPixelsAreWidenedChannelByChannel) {
  QImage image(2, 1, QImage::Format_RGB555);
  auto* row = reinterpret_cast<uint16_t*>(image.scanLine(0));
  row[0] = 0x7FFF;                         // white
  row[1] = (3u << 10) | (17u << 5) | 30u;  // red 3, green 17, blue 30
  testing_support::TempDir dir;
  const std::string file = dir.file("sixteen.bmp");
  ASSERT_EQ(WriteBmp(image, file.c_str()), 0);
  const std::string b = testing_support::read_file(file);
  ASSERT_EQ(b.size(), 54u + 8u);
  const std::string expected(
      "\xF8\xF8\xF8"
      "\xF0\x88\x18"
      "\0\0",
      8);  // blue, green, red
  EXPECT_EQ(b.substr(54), expected);
}

TEST(BitmapFile, AFileThatCannotBeMadeIsReported) {
  testing_support::TempDir dir;
  const std::string file = dir.file("no such folder/chart.bmp");
  EXPECT_EQ(WriteBmp(pattern(4, 4, QImage::Format_RGB32), file.c_str()), -1);
  EXPECT_FALSE(platform::path_exists(file));
  EXPECT_EQ(WriteBmp(QImage(), dir.file("empty.bmp").c_str()), -1);
}

TEST_F(ShellTest, TheDrawnChartBecomesABitmapFile) {
  // At night: by day the white border is darkened to read on the sky.
  ASSERT_TRUE(start("-tJ2461394.45"));
  ASSERT_TRUE(wait_for_drawing());
  set_chart_param_int(chart(), PARAM_DISPLAY_FLAGS, chart_param_int(chart(), PARAM_DISPLAY_FLAGS) | MARKING_BORDER);
  static_cast<int32_t*>(chart_param_ptr(chart(), PARAM_ELEMENT_COLOURS))[ELEMENT_BORDER] = 15;
  view()->Invalidate();
  ASSERT_TRUE(wait_for_drawing());
  const QImage shown = view()->image().copy();

  QImage canvas = shown.copy();
  platform::RasterContext dc(&canvas);
  const std::string file = work_file("chart.bmp");
  EXPECT_EQ(view()->DrawChart(&dc, 0, 0, file.c_str()), 0);
  EXPECT_EQ(canvas, shown) << "writing the file leaves the window alone";
  QImage back(QString::fromStdString(file));
  ASSERT_EQ(back.size(), shown.size());
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
  // The border in white round the chart.
  EXPECT_EQ(back.pixel(0, back.height() / 2) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(back.pixel(back.width() / 2, back.height() - 1) & 0xFFFFFF, 0xFFFFFFu);

  EXPECT_EQ(view()->DrawChart(&dc, 0, 0, work_file("none/chart.bmp").c_str()), -1);
  EXPECT_FALSE(view()->busy());
}

// Bright stars of the sample data (J2000 places of its kstars list).
struct KnownStar {
  const char* name;
  double ra_hours, dec_degrees;
};
const KnownStar kOrionStars[] = {
    {"Rigel", 5 + 14 / 60.0 + 32.27 / 3600.0, -(8 + 12 / 60.0 + 5.9 / 3600.0)},
    {"Betelgeuse", 5 + 55 / 60.0 + 10.31 / 3600.0, 7 + 24 / 60.0 + 25.4 / 3600.0},
    {"Bellatrix", 5 + 25 / 60.0 + 7.86 / 3600.0, 6 + 20 / 60.0 + 58.9 / 3600.0},
};

TEST_F(ShellTest, ABitmapFileOfOrionHoldsItsStarsWhereTheChartPutsThem) {
  ASSERT_TRUE(platform::path_exists(platform::default_data_folder() + "/hipp/lg_tycho.lmp"))
      << "the sample data set is missing: build the sample_data target";
  // Orion at J2000, celestial north up, about 22 degrees across.
  ASSERT_TRUE(start("-tJ2451545.0"));
  ASSERT_TRUE(wait_for_drawing());
  hide_overlays();  // the stars alone
  set_chart_param_int(chart(), PARAM_ZENITH_MODE, 0);
  // Seen from the Earth's centre: no ground and no horizon grid over the stars.
  set_chart_param_int(chart(), PARAM_GEOCENTRIC, 1);
  set_chart_param_double(chart(), PARAM_ZOOM_LEVEL, 4.0);
  const double centre[2] = {-84.0 * angles::RADIANS_PER_DEGREE, 0.0};
  ASSERT_EQ(set_chart_centre(chart(), centre, 1), 0);
  view()->Invalidate();
  ASSERT_TRUE(wait_for_drawing());

  QImage canvas = view()->image().copy();
  platform::RasterContext dc(&canvas);
  const std::string file = work_file("orion.bmp");
  ASSERT_EQ(view()->DrawChart(&dc, 0, 0, file.c_str()), 0);
  const QImage back = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(back.size(), view()->size());
  const QRgb background = back.pixel(0, 0) & 0xFFFFFF;
  for (const KnownStar& star : kOrionStars) {
    SCOPED_TRACE(star.name);
    const double radec[2] = {angles::TWO_PI - star.ra_hours * 15.0 * angles::RADIANS_PER_DEGREE,
                             star.dec_degrees * angles::RADIANS_PER_DEGREE};
    double screen[2];
    ASSERT_EQ(sky_to_screen(chart(), screen, radec), 0);
    const int x = static_cast<int>(screen[0]), y = static_cast<int>(screen[1]);
    ASSERT_TRUE(x > 10 && y > 10 && x < back.width() - 10 && y < back.height() - 10) << x << "," << y;
    EXPECT_NE(back.pixel(x, y) & 0xFFFFFF, background) << "the star's disc covers its pixel";
    // A disc of a few pixels, with the dark sky round it.
    for (const auto& [dx, dy] : {std::pair{9, 0}, {-9, 0}, {0, 9}, {0, -9}})
      EXPECT_EQ(back.pixel(x + dx, y + dy) & 0xFFFFFF, background) << dx << "," << dy;
  }
  long lit = 0;
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) lit += (back.pixel(x, y) & 0xFFFFFF) != background;
  EXPECT_GT(lit, 50);
  EXPECT_LT(lit, back.width() * back.height() / 50) << "a night sky";
}

// ---------------------------------------------------------------- printing

class PrintTest : public ShellTest {
 protected:
  // Prints the chart with the margins into a PDF file of an A4 page; the
  // chart's size while printing is kept.
  std::string print(int margin) {
    int32_t* margins = static_cast<int32_t*>(chart_param_ptr(chart(), PARAM_PRINT_MARGINS));
    for (int i = 0; i < 4; ++i) margins[i] = margin;
    const std::string file = work_file("page" + std::to_string(margin) + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
    dpi_ = printer.resolution();
    page_width_ = printer.width();
    page_height_ = printer.height();
    view()->OnPrint(&printer);
    printed_width_ = chart_param_int(chart(), PARAM_WIDTH);
    printed_height_ = chart_param_int(chart(), PARAM_HEIGHT);
    return file;
  }
  // The first column from the left of a page rendered at `dpi` that holds
  // a dark pixel; -1 when there is none.
  static int first_dark_column(const std::string& pdf, const std::string& png, int dpi) {
    if (!testing_support::render_with_ghostscript(pdf, png, dpi, "pnggray")) return -2;
    const QImage page(QString::fromStdString(png));
    for (int x = 0; x < page.width(); ++x)
      for (int y = 0; y < page.height(); ++y)
        if (qGray(page.pixel(x, y)) < 128) return x;
    return -1;
  }
  int dpi_ = 0, page_width_ = 0, page_height_ = 0, printed_width_ = 0, printed_height_ = 0;
};

TEST_F(PrintTest, APrintedPageTakesThePageLessTheMarginsAndTheScreenComesBack) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  set_chart_param_int(chart(), PARAM_DISPLAY_FLAGS, chart_param_int(chart(), PARAM_DISPLAY_FLAGS) | MARKING_BORDER);
  static_cast<int32_t*>(chart_param_ptr(chart(), PARAM_ELEMENT_COLOURS))[ELEMENT_BORDER] = 15;
  const int32_t law_1 = chart_param_int(chart(), PARAM_STAR_SIZE_LAW_1);
  const int32_t law_2 = chart_param_int(chart(), PARAM_STAR_SIZE_LAW_2);

  const std::string whole = print(50);
  EXPECT_EQ(testing_support::read_file(whole).substr(0, 5), "%PDF-");
  EXPECT_EQ(printed_width_, page_width_);
  EXPECT_EQ(printed_height_, page_height_);
  EXPECT_EQ(chart_param_int(chart(), PARAM_PRINTER_DPI_X), dpi_);
  EXPECT_EQ(chart_param_int(chart(), PARAM_PRINTER_DPI_Y), dpi_);
  EXPECT_EQ(chart_param_int(chart(), PARAM_STAR_SIZE_LAW_1), law_1);
  EXPECT_EQ(chart_param_int(chart(), PARAM_STAR_SIZE_LAW_2), law_2);
  EXPECT_EQ(chart_param_int(chart(), PARAM_OUTPUT_KIND), OUTPUT_SCREEN);
  EXPECT_EQ(chart_param_int(chart(), PARAM_TRUE_COLOUR), 0);
  EXPECT_FALSE(view()->busy());

  // One inch more on each side.
  const std::string smaller = print(150);
  EXPECT_EQ(printed_width_, page_width_ - 2 * dpi_);
  EXPECT_EQ(printed_height_, page_height_ - 2 * dpi_);

  // The border on paper moves in by an inch.
  constexpr int kRenderDpi = 50;
  const int whole_left = first_dark_column(whole, work_file("whole.png"), kRenderDpi);
  const int smaller_left = first_dark_column(smaller, work_file("smaller.png"), kRenderDpi);
  ASSERT_GE(whole_left, 0);
  ASSERT_GE(smaller_left, 0);
  EXPECT_NEAR(smaller_left - whole_left, kRenderDpi, 2);

  // The next drawing is the screen's again.
  ASSERT_TRUE(wait_for_drawing());
  EXPECT_EQ(chart_param_int(chart(), PARAM_WIDTH), view()->width());
  EXPECT_EQ(chart_param_int(chart(), PARAM_HEIGHT), view()->height());
}

// The first chart of a new user, the zenith chart at night, printed: the
// names, the legend and the grid reach the page as text and lines, and the
// stars as a few shapes each, so the page is small.
TEST_F(PrintTest, TheZenithChartPrintsItsNamesAndLegendAsText) {
  ASSERT_TRUE(start("-a2134, -tJ2461394.45"));
  ASSERT_TRUE(wait_for_drawing());
  const std::string page = print(50);
  const std::string pdf = testing_support::read_file(page);
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_LT(pdf.size(), 5u << 20) << "a page of " << pdf.size() << " bytes";

  ASSERT_TRUE(testing_support::extract_text_with_ghostscript(page, work_file("page.txt")));
  const std::string text = testing_support::read_file(work_file("page.txt"));
  for (const char* word : {"Planetary", "J2000.0", "Level", "2026"}) EXPECT_NE(text.find(word), std::string::npos) << word;
  // The star names near the zenith (which of two close names gets its place
  // can turn on the last bit of a position, so most, not all, are asked for).
  int names = 0;
  for (const char* name : {"Capella", "Polaris", "Vega", "Deneb", "Castor", "Pollux", "Aldebaran", "Algol", "Mirfak"})
    names += text.find(name) != std::string::npos;
  EXPECT_GE(names, 7) << text;
  // The page as a picture in the build tree, to be looked at.
  std::filesystem::create_directories(ZORVA_PICTURE_DIR);
  EXPECT_TRUE(testing_support::render_with_ghostscript(page, std::string(ZORVA_PICTURE_DIR) + "/printed_zenith_chart.png", 150,
                                                       "pnggray"));
}

}  // namespace
