/*
 * Decodes the first image of a GIF held in memory into one palette index per pixel and a 256-entry
 * RGB palette. A walk over the block layout first checks that image's LZW code size; only then
 * does Qt's reader decode the bytes. The caller's outputs stay untouched until the last check has
 * passed.
 */
#include "platform/gif_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstring>

namespace platform {

namespace {

constexpr size_t kScreenDescriptor = 13;
constexpr size_t kImageDescriptor = 10;

// The low three bits n stand for 2^(n+1) entries of three bytes: flags 0x87 give 3 * 256 = 768.
size_t colour_table_bytes(uint8_t flags) { return (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0u; }

// Walks the blocks up to the first image and returns its minimum LZW code
// size, or -1 when the layout ends before one.
int first_code_size(const uint8_t* data, size_t size) {
  size_t at = kScreenDescriptor + colour_table_bytes(data[10]);
  while (at < size) {
    const uint8_t block = data[at];
    if (block == 0x2C) {
      if (at + kImageDescriptor >= size) return -1;
      at += kImageDescriptor + colour_table_bytes(data[at + 9]);
      return at < size ? data[at] : -1;
    }
    if (block != 0x21 || at + 2 > size) return -1;
    at += 2;  // the introducer and the label, then sub-blocks up to an empty one
    while (at < size && data[at] != 0) at += size_t(data[at]) + 1;
    ++at;
  }
  return -1;
}

}  // namespace

bool decode_gif(const uint8_t* data, size_t size, std::vector<uint8_t>& indexes, int* width, int* height,
                uint8_t palette[768]) {
  if (!data || size < kScreenDescriptor || std::memcmp(data, "GIF", 3) != 0) return false;
  const int code_size = first_code_size(data, size);
  if (code_size < 2 || code_size > 9) return false;

  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  const QSize declared = reader.size();
  // Tested before decoding, so that an oversized picture is not decoded first; a header without a
  // valid size is left to the same test on the decoded image.
  if (declared.isValid() && qint64(declared.width()) * declared.height() > GIF_MAX_PIXELS) return false;
  QImage image;
  if (!reader.read(&image) || image.isNull()) return false;
  if (qint64(image.width()) * image.height() > GIF_MAX_PIXELS) return false;
  if (image.format() != QImage::Format_Indexed8) image = image.convertToFormat(QImage::Format_Indexed8);
  if (image.isNull()) return false;

  *width = image.width();
  *height = image.height();
  indexes.resize(size_t(*width) * size_t(*height));
  // Row by row, because QImage pads its scan lines to four bytes: a width of 5 takes 8 there and 5
  // here.
  for (int y = 0; y < *height; ++y)
    std::memcpy(indexes.data() + size_t(y) * size_t(*width), image.constScanLine(y), size_t(*width));
  // Entries past the end of the image's own table stay black.
  std::memset(palette, 0, 768);
  const QList<QRgb> table = image.colorTable();
  for (qsizetype i = 0; i < table.size() && i < 256; ++i) {
    palette[3 * i] = uint8_t(qRed(table[i]));
    palette[3 * i + 1] = uint8_t(qGreen(table[i]));
    palette[3 * i + 2] = uint8_t(qBlue(table[i]));
  }
  return true;
}

}  // namespace platform
