#include "platform/files/png_file.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// A picture with what a chart has (long runs of one colour) and what it
// has not (a different colour in every pixel), of an odd width and with
// rows wider than the pixels.
QImage test_picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(0x000010);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x + y) % 7 == 0 || y == height / 2)
        image.setPixel(x, y, 0xFF000000u | (static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) & 0xFFFFFFu));
  return image;
}

// Every pixel of the file as the window system's PNG reader sees it.
void expect_same_pixels(const std::string& file, const QImage& image) {
  QImage read;
  ASSERT_TRUE(read.loadFromData(QByteArray(file.data(), static_cast<qsizetype>(file.size())), "PNG"));
  ASSERT_EQ(read.size(), image.size());
  EXPECT_FALSE(read.hasAlphaChannel());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ASSERT_EQ(read.pixel(x, y) & 0xFFFFFFu, image.pixel(x, y) & 0xFFFFFFu) << x << "," << y;
}

TEST(PngFileTest, TheReaderGetsBackEveryPixel) {
  for (const auto& [width, height] : {std::pair{1, 1}, {3, 2}, {257, 61}, {1920, 40}}) {
    const QImage image = test_picture(width, height);
    expect_same_pixels(platform::encode_png(image.constBits(), width, height, image.bytesPerLine()), image);
  }
  // A stride of more than the row: the bytes past the pixels are not taken.
  const QImage image = test_picture(100, 20);
  std::vector<uint8_t> wide(static_cast<size_t>(image.height()) * 512, 0xAB);
  for (int y = 0; y < image.height(); ++y) std::memcpy(wide.data() + 512 * y, image.scanLine(y), 400);
  expect_same_pixels(platform::encode_png(wide.data(), 100, 20, 512), image);
}

TEST(PngFileTest, AChartOfFlatColoursPacksSmall) {
  QImage image(1920, 1080, QImage::Format_RGB32);
  image.fill(0x000000);
  for (int k = 0; k < 3000; ++k) image.setPixel((k * 7919) % 1920, (k * 104729) % 1080, 0xFFFFFF);
  const std::string file = platform::encode_png(image.constBits(), 1920, 1080, image.bytesPerLine());
  expect_same_pixels(file, image);
  // 6 MB of pixels; measured: 76 KB.
  EXPECT_LT(file.size(), 200u * 1024);
}

TEST(PngFileTest, SizesAPngCannotHaveAreRefused) {
  const uint8_t pixel[4] = {};
  EXPECT_TRUE(platform::encode_png(pixel, 0, 1, 4).empty());
  EXPECT_TRUE(platform::encode_png(pixel, 1, -1, 4).empty());
  EXPECT_TRUE(platform::encode_png(nullptr, 1, 1, 4).empty());
  testing_support::TempDir dir;
  std::string error;
  EXPECT_FALSE(platform::write_png_file(dir.file("empty.png"), pixel, 0, 0, 0, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(platform::write_png_file(dir.file("one.png"), pixel, 1, 1, 4, &error)) << error;
  QImage one;
  ASSERT_TRUE(one.load(QString::fromStdString(dir.file("one.png")), "PNG"));
  EXPECT_EQ(one.size(), QSize(1, 1));
}

}  // namespace
