/*
 * Lays out two little-endian formats in memory: an 8-bit BMP picture and a pack of named files.
 * Both state positions and sizes ahead of the data, so these are computed first and must agree
 * with what is appended later. The pack writer copies the bytes of its files unchanged and does
 * not check that they are pictures.
 */
#include "datagen/bitmap_pack_writer.h"

namespace datagen {

namespace {

void put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::string bmp_file_bytes(int width, int height, const std::vector<uint32_t>& palette,
                           const std::vector<uint8_t>& pixels) {
  const auto w = static_cast<uint32_t>(width);
  const auto h = static_cast<uint32_t>(height);
  // A BMP row takes a multiple of four bytes: width 5 gives a stride of 8.
  const uint32_t stride = (w + 3) / 4 * 4;
  const auto colours = static_cast<uint32_t>(palette.size());
  // File header, info header and four bytes a colour come before the pixels; 256 colours put them
  // at 1078.
  const uint32_t offset = 14 + 40 + 4 * colours;
  const uint32_t size = offset + stride * h;
  std::string out;
  out += "BM";
  put32(out, size);
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, w);
  put32(out, h);
  put16(out, 1);  // planes
  put16(out, 8);  // bits a pixel
  put32(out, 0);  // no compression
  put32(out, stride * h);
  put32(out, 2835);  // 72 dots an inch
  put32(out, 2835);
  put32(out, colours);
  put32(out, 0);
  for (uint32_t c : palette) {
    out.push_back(static_cast<char>(c & 0xFF));          // blue
    out.push_back(static_cast<char>((c >> 8) & 0xFF));   // green
    out.push_back(static_cast<char>((c >> 16) & 0xFF));  // red
    out.push_back(0);
  }
  // Rows from the bottom up, each padded to four bytes.
  for (uint32_t row = h; row-- > 0;) {
    for (uint32_t x = 0; x < stride; ++x) {
      const size_t at = static_cast<size_t>(row) * w + x;
      // Padding and pixels beyond the end of the array become 0, so the file keeps the size its
      // header states.
      out.push_back(x < w && at < pixels.size() ? static_cast<char>(pixels[at]) : 0);
    }
  }
  return out;
}

std::string bitmap_pack_bytes(const std::vector<std::pair<std::string, std::string>>& files) {
  constexpr size_t kNameBytes = 14;
  constexpr size_t kEntryBytes = 22;
  std::string out;
  put16(out, static_cast<uint32_t>(files.size()));
  // With two files the first starts at 2 + 44 = 46, the second at 46 plus the first one's size.
  auto offset = static_cast<uint32_t>(2 + kEntryBytes * files.size());
  for (const auto& [name, bytes] : files) {
    // A name of exactly 14 characters fills the field and has no closing zero.
    std::string field = name.substr(0, kNameBytes);
    field.resize(kNameBytes, '\0');
    out += field;
    put32(out, offset);
    put32(out, static_cast<uint32_t>(bytes.size()));
    offset += static_cast<uint32_t>(bytes.size());
  }
  for (const auto& file : files) out += file.second;
  return out;
}

}  // namespace datagen
