/*
 * Writes a QImage as an uncompressed BMP file. The image is first brought to a format whose rows
 * are easy to fetch, then the header and colour table are built in memory, and the rows follow one
 * at a time through a single buffer. Everything goes to an AtomicFile, and an error return before
 * its commit leaves the target file as it was. Two depths travel through the code: that of the
 * image in memory and that of the file, which differ for 16-bit images.
 */
#include "ui/view/chart_bitmap_file.h"

#include <QImage>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/runtime/trace.h"
#include "platform/files/atomic_file.h"
#include "platform/files/bytes.h"

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;

// The bitmap in a format whose rows the file takes as they are, and its
// depth.
QImage fetchable(const QImage& bitmap, int* bits) {
  switch (bitmap.format()) {
    case QImage::Format_Mono: *bits = 1; return bitmap;
    // Format_Mono holds the leftmost pixel in the highest bit, as the file does; MonoLSB has the
    // bits of each byte the other way round.
    case QImage::Format_MonoLSB: *bits = 1; return bitmap.convertToFormat(QImage::Format_Mono);
    case QImage::Format_Indexed8: *bits = 8; return bitmap;
    case QImage::Format_RGB555: *bits = 16; return bitmap;
    case QImage::Format_RGB16: *bits = 16; return bitmap.convertToFormat(QImage::Format_RGB555);
    case QImage::Format_BGR888: *bits = 24; return bitmap;
    case QImage::Format_RGB888: *bits = 24; return bitmap.convertToFormat(QImage::Format_BGR888);
    case QImage::Format_RGB32: *bits = 32; return bitmap;
    default: *bits = 32; return bitmap.convertToFormat(QImage::Format_RGB32);
  }
}

// Rounds a row up to a multiple of 4 bytes. At 24 bits and width 5, (120 + 31) / 32 = 4 words give
// 16 bytes: 15 of pixels and 1 of padding.
uint32_t row_bytes(int bits, int width) { return ((static_cast<uint32_t>(bits) * width + 31) / 32) * 4; }

// One pixel row in the file's layout.
void fetch_row(const QImage& image, int bits, int y, std::vector<uint8_t>& row) {
  const uint8_t* line = image.constScanLine(y);
  const int width = image.width();
  // The buffer is reused from row to row; clearing it keeps the padding, and the fourth byte of
  // 32-bit pixels, at 0.
  std::fill(row.begin(), row.end(), 0);
  switch (bits) {
    case 1: std::memcpy(row.data(), line, (width + 7) / 8); break;
    case 8: std::memcpy(row.data(), line, width); break;
    case 16:
      // 5-5-5 widened to blue, green, red bytes.
      for (int x = 0; x < width; ++x) {
        uint16_t p;
        std::memcpy(&p, line + 2 * x, 2);
        // Each channel's five bits land in the top of its byte. For p = 0x7FFF all three come out
        // as 0xF8, so full white is stored as 248, not 255.
        row[3 * x] = static_cast<uint8_t>((p * 8) % 256);
        row[3 * x + 1] = static_cast<uint8_t>((p / 4) & 0xF8);
        row[3 * x + 2] = static_cast<uint8_t>((p / 128) & 0xF8);
      }
      break;
    case 24: std::memcpy(row.data(), line, 3 * static_cast<size_t>(width)); break;
    default:
      for (int x = 0; x < width; ++x) {
        uint32_t p;
        std::memcpy(&p, line + 4 * x, 4);
        row[4 * x] = static_cast<uint8_t>(p & 0xFF);
        row[4 * x + 1] = static_cast<uint8_t>((p >> 8) & 0xFF);
        row[4 * x + 2] = static_cast<uint8_t>((p >> 16) & 0xFF);
      }
      break;
  }
}

}  // namespace

int write_bmp(const QImage& bitmap, const char* file) {
  if (!file || bitmap.isNull()) return -1;
  int bits = 32;
  const QImage image = fetchable(bitmap, &bits);
  if (trace_flag) debug_trace("info allocated, ");
  // The header, row size and buffer follow file_bits, while fetch_row needs bits to know the
  // layout it reads.
  const int file_bits = bits == 16 ? 24 : bits;
  const int width = image.width();
  const int height = image.height();
  const uint32_t row_size = row_bytes(file_bits, width);
  const uint32_t image_size = row_size * static_cast<uint32_t>(height);
  const uint32_t palette_entries = bits <= 8 ? 1u << bits : 0;
  // 1 bit gives 54 + 8 = 62, 8 bits 54 + 1024 = 1078, and greater depths 54.
  const uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + 4 * palette_entries;
  if (trace_flag) {
    debug_trace("%d bits; %ldx%ld pixels;  size %ld\n", file_bits, static_cast<long>(width), static_cast<long>(height),
                static_cast<long>(kInfoHeaderBytes));
  }

  std::string head;
  head.reserve(offset);
  head += "BM";
  append_u32le(head, image_size + offset);
  append_u32le(head, 0);
  append_u32le(head, offset);
  append_u32le(head, kInfoHeaderBytes);
  append_u32le(head, static_cast<uint32_t>(width));
  append_u32le(head, static_cast<uint32_t>(height));
  append_u16le(head, 1);
  append_u16le(head, static_cast<uint32_t>(file_bits));
  append_u32le(head, 0);  // no compression
  append_u32le(head, image_size);
  append_u32le(head, 0);
  append_u32le(head, 0);
  append_u32le(head, 0);
  append_u32le(head, 0);
  const QList<QRgb> table = image.colorTable();
  for (uint32_t i = 0; i < palette_entries; ++i) {
    // The file needs the full 2 or 256 entries even when the image's table is shorter; the rest
    // are written as black.
    const QRgb c = i < static_cast<uint32_t>(table.size()) ? table[i] : 0;
    head.push_back(static_cast<char>(qBlue(c)));
    head.push_back(static_cast<char>(qGreen(c)));
    head.push_back(static_cast<char>(qRed(c)));
    head.push_back(0);
  }

  platform::AtomicFile out(file);
  if (!out.ok()) return -1;
  if (std::fwrite(head.data(), 1, head.size(), out.file()) != head.size()) return -1;
  if (trace_flag) debug_trace("header written, ");
  std::vector<uint8_t> row(row_size);
  // A positive height in the header means that the bottom row comes first.
  for (int y = height - 1; y >= 0; --y) {
    fetch_row(image, bits, y, row);
    if (std::fwrite(row.data(), 1, row.size(), out.file()) != row.size()) return -1;
  }
  if (trace_flag) debug_trace("BMP bits written, ");
  if (!out.commit()) return -1;
  if (trace_flag) debug_trace("done\n");
  return 0;
}
