#include "platform/files/gif_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace platform {

namespace {

constexpr size_t kScreenDescriptor = 13;
constexpr size_t kImageDescriptor = 10;

size_t colour_table_bytes(uint8_t flags) { return (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0u; }

// What the blocks up to the first image say: its minimum LZW code size
// (-1 when the layout ends before one) and the colour table it uses (its
// own, else the global one).
struct GifLayout {
  int code_size = -1;
  size_t table_at = 0;
  size_t table_bytes = 0;
};

GifLayout read_layout(const uint8_t* data, size_t size) {
  GifLayout g;
  g.table_at = kScreenDescriptor;
  g.table_bytes = colour_table_bytes(data[10]);
  size_t at = kScreenDescriptor + g.table_bytes;
  while (at < size) {
    const uint8_t block = data[at];
    if (block == 0x2C) {
      if (at + kImageDescriptor >= size) return g;
      const size_t local = colour_table_bytes(data[at + 9]);
      at += kImageDescriptor;
      if (local > 0) {
        g.table_at = at;
        g.table_bytes = local;
      }
      at += local;
      if (at < size) g.code_size = data[at];
      return g;
    }
    if (block != 0x21 || at + 2 > size) return g;
    at += 2;  // the introducer and the label, then sub-blocks up to an empty one
    while (at < size && data[at] != 0) at += size_t(data[at]) + 1;
    ++at;
  }
  return g;
}

}  // namespace

bool decode_gif(const uint8_t* data, size_t size, std::vector<uint8_t>& indexes, int* width, int* height,
                uint8_t palette[768]) {
  if (!data || size < kScreenDescriptor || std::memcmp(data, "GIF", 3) != 0) return false;
  const GifLayout layout = read_layout(data, size);
  if (layout.code_size < 2 || layout.code_size > 9) return false;
  if (layout.table_at + layout.table_bytes > size) return false;

  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  const QSize declared = reader.size();
  if (declared.isValid() && qint64(declared.width()) * declared.height() > GIF_MAX_PIXELS) return false;
  QImage image;
  if (!reader.read(&image) || image.isNull()) return false;
  if (qint64(image.width()) * image.height() > GIF_MAX_PIXELS) return false;
  // Qt hands out colours; each goes back to the first index of the colour
  // table that holds it (a colour the table lacks, such as a transparent
  // pixel, to index 0).
  image = image.convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return false;
  std::memset(palette, 0, 768);
  std::memcpy(palette, data + layout.table_at, std::min<size_t>(layout.table_bytes, 768));
  std::unordered_map<uint32_t, uint8_t> index_of;
  for (size_t i = layout.table_bytes / 3; i-- > 0;) {
    const uint32_t rgb = (uint32_t(palette[3 * i]) << 16) | (uint32_t(palette[3 * i + 1]) << 8) | palette[3 * i + 2];
    index_of[rgb] = uint8_t(i);
  }
  *width = image.width();
  *height = image.height();
  indexes.resize(size_t(*width) * size_t(*height));
  for (int y = 0; y < *height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uint8_t* out = indexes.data() + size_t(y) * size_t(*width);
    for (int x = 0; x < *width; ++x) {
      const auto found = index_of.find(uint32_t(row[x]) & 0xFFFFFFu);
      out[x] = found == index_of.end() ? 0 : found->second;
    }
  }
  return true;
}

}  // namespace platform
