// Writers of toolbar pictures: an uncompressed 8-bit BMP file and the
// bitmap pack that holds such files by name (ui/menus/menu_files.h describes the
// pack).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

// A BMP file of width x height pixels, 8 bits a pixel: pixels holds the
// colour-table indexes row by row from the top, palette the colours
// (0x00RRGGBB, at most 256).
std::string bmp_file_bytes(int width, int height, const std::vector<uint32_t>& palette,
                           const std::vector<uint8_t>& pixels);

// A bitmap pack of the named files, in the order given (names of at most 14
// characters).
std::string bitmap_pack_bytes(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace datagen
