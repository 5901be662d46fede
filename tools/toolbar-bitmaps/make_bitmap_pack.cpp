// Makes the toolbar's bitmap pack from the toolbar pictures, PNG files of
// at most 256 colours:
//
//   make_bitmap_pack <pack file> <png file>...
//
// Each picture becomes an 8-bit BMP file in the pack, named after its file
// with ".bmp" in place of ".png"; the entries stand in the order of their
// names.
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "datagen/bitmap_pack_writer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_bitmap_pack <pack file> <png file>...\n");
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> files;
  for (int k = 2; k < argc; ++k) {
    QImage image(QString::fromLocal8Bit(argv[k]));
    if (image.isNull()) {
      std::fprintf(stderr, "make_bitmap_pack: %s is no picture\n", argv[k]);
      return 1;
    }
    if (image.format() != QImage::Format_Indexed8) image = image.convertToFormat(QImage::Format_Indexed8);
    if (image.colorCount() > 256) {
      std::fprintf(stderr, "make_bitmap_pack: %s has more than 256 colours\n", argv[k]);
      return 1;
    }
    std::vector<uint32_t> palette;
    for (QRgb c : image.colorTable()) palette.push_back(c & 0xFFFFFF);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < image.height(); ++y) {
      const uchar* row = image.constScanLine(y);
      pixels.insert(pixels.end(), row, row + image.width());
    }
    const std::string name = QFileInfo(QString::fromLocal8Bit(argv[k])).completeBaseName().toStdString() + ".bmp";
    if (name.size() > 14) {
      std::fprintf(stderr, "make_bitmap_pack: the name %s is longer than 14 characters\n", name.c_str());
      return 1;
    }
    files.emplace_back(name, datagen::bmp_file_bytes(image.width(), image.height(), palette, pixels));
  }
  std::sort(files.begin(), files.end());
  const std::string pack = datagen::bitmap_pack_bytes(files);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(pack.data(), static_cast<std::streamsize>(pack.size()));
  if (!out) {
    std::fprintf(stderr, "make_bitmap_pack: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
