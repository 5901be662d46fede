#include "platform/drawing/printer_context.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/ghostscript.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::PrinterContext;

// Roughly the colour `want` (0xRRGGBB of a Qt pixel), allowing for the
// smoothing of the renderer.
bool near_colour(QRgb got, int r, int g, int b) {
  return std::abs(qRed(got) - r) < 40 && std::abs(qGreen(got) - g) < 40 && std::abs(qBlue(got) - b) < 40;
}

TEST(PrinterContext, WritesAPdfThatGhostscriptReads) {
  testing_support::TempDir dir;
  const std::string pdf = dir.file("page.pdf");
  std::string error;
  // 4 x 3 inches at 300 dots per inch: 1200 x 900 device pixels
  auto dc = PrinterContext::open_pdf(pdf, 101.6, 76.2, 300, &error);
  ASSERT_TRUE(dc) << error;
  platform::DeviceFacts f = dc->facts();
  EXPECT_TRUE(f.printing);
  EXPECT_EQ(f.dpi_x, 300);
  EXPECT_NEAR(f.width, 1200, 2);
  EXPECT_NEAR(f.height, 900, 2);

  dc->fill_rect({0, 0, 600, 450}, 0x0000FF);                  // red, top-left quadrant
  dc->select_pen({platform::PenStyle::Solid, 30, 0xFF0000});  // blue
  dc->move_to(600, 700);
  dc->line_to(1100, 700);
  dc->set_raster_op(platform::RasterOp::Xor);  // no XOR on paper: drawn as copy
  platform::Point tri[] = {{700, 100}, {1100, 100}, {900, 400}};
  dc->select_pen({platform::PenStyle::Null, 1, 0});
  dc->select_brush({true, 0x00FF00});
  dc->polygon(tri, 3);
  const uint8_t bits[] = {0x00, 0x00, 0x00, 0x00};  // 16 x 2 pixels of text colour
  dc->set_text_colour(0x000000);
  dc->blit_mono(100, 800, 16, 2, bits, 2, platform::BlitMode::Copy);
  dc->select_font({"", -60, 400, false, 0, false});
  EXPECT_GT(dc->font_metrics().height, 50);
  EXPECT_GT(dc->text_extent("Zorva").width, 100);
  dc->set_background_mode(platform::BackgroundMode::Transparent);
  dc->draw_text(100, 500, "Zorva");
  ASSERT_TRUE(dc->finish());

  const std::string png = dir.file("page.png");
  ASSERT_TRUE(testing_support::render_with_ghostscript(pdf, png, 50));
  QImage image(QString::fromStdString(png));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 200);
  EXPECT_EQ(image.height(), 150);
  EXPECT_TRUE(near_colour(image.pixel(50, 37), 255, 0, 0));       // inside the red quadrant
  EXPECT_TRUE(near_colour(image.pixel(115, 37), 255, 255, 255));  // between it and the triangle
  EXPECT_TRUE(near_colour(image.pixel(150, 30), 0, 255, 0));      // the triangle
  EXPECT_TRUE(near_colour(image.pixel(140, 116), 0, 0, 255));     // the wide line
  EXPECT_TRUE(near_colour(image.pixel(140, 125), 255, 255, 255));
  int dark = 0;
  for (int y = 83; y < 100; ++y)
    for (int x = 16; x < 60; ++x) dark += qGray(image.pixel(x, y)) < 128;
  EXPECT_GT(dark, 10) << "the text";
}

TEST(PrinterContext, AFileThatCannotBeWrittenIsAnError) {
  std::string error;
  auto dc = PrinterContext::open_pdf("/nonexistent-folder/x/page.pdf", 100, 100, 72, &error);
  EXPECT_FALSE(dc);
  EXPECT_NE(error.find("page.pdf"), std::string::npos);
}

}  // namespace
